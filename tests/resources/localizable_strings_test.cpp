/*
 * Starts the program in several states, gathers the localisable keys its menus and help window
 * present, and compares them with the English strings file. The two sets must be equal, so a key
 * missing from the file and a leftover entry both fail.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "../main/program_fixture.h"
#include "platform/sim/world.h"

namespace tarvello {
namespace {

using Keys = std::set<std::string>;

// The entries of a strings file: "key" = "value"; comments and blank lines between them.
std::vector<std::pair<std::string, std::string>> readStrings(const std::string& path) {
    std::ifstream file(path);
    std::stringstream content;
    content << file.rdbuf();
    const std::string text = content.str();
    // Two quoted strings joined by "=" and closed by ";". A backslash takes the next character
    // with it, so an escaped quote does not end a string; escapes are returned as written, not
    // decoded.
    const std::regex entry(R"re("((?:[^"\\]|\\.)*)"\s*=\s*"((?:[^"\\]|\\.)*)"\s*;)re");
    std::vector<std::pair<std::string, std::string>> entries;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), entry);
         it != std::sregex_iterator(); ++it) {
        entries.emplace_back((*it)[1], (*it)[2]);
    }
    return entries;
}

// Every localisable key in a tree, the content of closed groups included.
void collectKeys(const ui::View& view, Keys& keys) {
    // Verbatim text is shown as it stands and is not looked up, so it needs no entry.
    if (!view.text.key.empty() && !view.text.verbatim) keys.insert(view.text.key);
    for (const ui::View& child : view.children) collectKeys(child, keys);
}

class LocalizableStrings : public ProgramTest {
  protected:
    // The keys of the menus and the help window in the state the program is in.
    static void collectShown(Keys& keys) {
        collectKeys(sim::menuContent(), keys);
        keys.insert(sim::menuBarAccessibilityLabel().key);
        collectKeys(*helpWindow().content, keys);
        for (const platform::MainMenu& menu : sim::mainMenu()) {
            keys.insert(menu.title.key);
            for (const platform::MainMenuItem& item : menu.items) keys.insert(item.title.key);
        }
    }
};

TEST_F(LocalizableStrings, ListsExactlyTheKeysTheViewsUseEachWithItselfAsValue) {
    Keys used;
    struct State {
        bool trusted;
        bool enabled;
        std::vector<std::string> arguments;
    };
    // Between them the states cover permission missing, permission just granted and the switch
    // turned off, since no single state need show every key.
    for (const State& state :
         {State{false, true, {}}, State{true, true, {"--just-granted"}}, State{true, false, {}}}) {
        world_.restart();
        // Written before the start, so that the program comes up with the switch already in this
        // position.
        sim::setDefault("enabled", {platform::DefaultsObjectKind::boolean, state.enabled});
        startRendered(state.trusted, state.arguments);
        collectShown(used);
        endProgramInstance();
    }

    const auto entries =
        readStrings(std::string(TARVELLO_SOURCE_DIR) + "/resources/en.lproj/Localizable.strings");
    Keys listed;
    for (const auto& [key, value] : entries) {
        // insert() reports false for a key already present, which a set alone would hide.
        EXPECT_TRUE(listed.insert(key).second) << "listed twice: " << key;
        EXPECT_EQ(value, key);
    }
    EXPECT_EQ(listed, used);
}

TEST_F(LocalizableStrings, EveryEllipsisIsOneCharacter) {
    const auto entries =
        readStrings(std::string(TARVELLO_SOURCE_DIR) + "/resources/en.lproj/Localizable.strings");
    // An unreadable file yields no entries, and the loop would then pass without checking
    // anything.
    ASSERT_FALSE(entries.empty());
    for (const auto& entry : entries) {
        // Looking at keys is enough, as the test above holds each value equal to its key.
        EXPECT_EQ(entry.first.find("..."), std::string::npos) << entry.first;
    }
}

}  // namespace
}  // namespace tarvello
