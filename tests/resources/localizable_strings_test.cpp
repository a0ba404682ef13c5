#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "../main/program_fixture.h"
#include "platform/sim/plural_rules.h"
#include "platform/sim/world.h"

namespace tarvello {
namespace {

using Keys = std::set<std::string>;

const std::string kTables = std::string(TARVELLO_SOURCE_DIR) + "/resources/en.lproj/";

std::string readFile(const std::string& path) {
    std::ifstream file(path);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

// The entries of a strings file: "key" = "value"; comments and blank lines between them.
std::vector<std::pair<std::string, std::string>> readStrings(const std::string& path) {
    const std::string text = readFile(path);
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
    for (const State& state :
         {State{false, true, {}}, State{true, true, {"--just-granted"}}, State{true, false, {}}}) {
        world_.restart();
        sim::setDefault("enabled", {platform::DefaultsObjectKind::boolean, state.enabled});
        startRendered(state.trusted, state.arguments);
        collectShown(used);
        endProgramInstance();
    }

    const auto entries = readStrings(kTables + "Localizable.strings");
    Keys listed;
    for (const auto& [key, value] : entries) {
        EXPECT_TRUE(listed.insert(key).second) << "listed twice: " << key;
        EXPECT_EQ(value, key);
    }
    EXPECT_EQ(listed, used);
}

TEST_F(LocalizableStrings, EveryEllipsisIsOneCharacter) {
    const auto entries = readStrings(kTables + "Localizable.strings");
    ASSERT_FALSE(entries.empty());
    for (const auto& entry : entries) {
        EXPECT_EQ(entry.first.find("..."), std::string::npos) << entry.first;
    }
}

// The placeholders of a text in order, "%%" left out.
std::vector<std::string> placeholders(const std::string& text) {
    static const std::regex placeholder("%%|%lld|%@");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder);
         it != std::sregex_iterator(); ++it) {
        if (it->str() != "%%") found.push_back(it->str());
    }
    return found;
}

// The Mac formats a plural text with the arguments of its key, integers only, so every form
// must take them as the key does; the key, the English text, is what 2 reads as.
TEST(LocalizableStringsdict, EachRuleIsAKeyOfTheTableWhoseFormsTakeTheKeysArguments) {
    const sim::PluralRules rules =
        sim::readPluralRules(readFile(kTables + "Localizable.stringsdict"));
    ASSERT_FALSE(rules.empty());
    Keys listed;
    for (const auto& entry : readStrings(kTables + "Localizable.strings")) {
        listed.insert(entry.first);
    }
    for (const auto& [key, rule] : rules) {
        EXPECT_TRUE(listed.contains(key)) << "not in Localizable.strings: " << key;
        EXPECT_EQ(key.find("%@"), std::string::npos) << "a string argument: " << key;
        for (const std::int64_t count : {0, 1, 2}) {
            const std::vector<ui::TextArgument> arguments(placeholders(key).size(), count);
            const auto pattern = sim::pluralPattern(rule, arguments);
            ASSERT_TRUE(pattern) << key;
            EXPECT_EQ(placeholders(*pattern), placeholders(key)) << key << " at " << count;
            if (count == 2) {
                EXPECT_EQ(*pattern, key);
            }
        }
    }
}

}  // namespace
}  // namespace tarvello
