/*
 * Checks how a localized or verbatim text becomes the plain and bold runs that are shown. A
 * localized text is first looked up in the translations, then split at its ** marks, and its
 * arguments are filled in so that asterisks in them stay plain characters. resolveText gives the
 * runs with their bold flag, and plainText gives the bare string.
 */
#include <gtest/gtest.h>

#include <climits>

#include "platform/sim/ui_control.h"
#include "platform/sim/world.h"
#include "platform/text.h"

namespace tarvello {
namespace {

using platform::resolveText;
using ui::localized;
using ui::TextRun;

// gtest builds the fixture anew for every test, so each one starts with its own world.
class TextResolution : public ::testing::Test {
  protected:
    sim::World world_;
};

TEST_F(TextResolution, IntegersHavePlainDigitsWithoutGrouping) {
    struct Case {
        std::int64_t value;
        const char* shown;
    };
    for (const Case& c :
         {Case{0, "Windows fixed: 0"}, Case{1234, "Windows fixed: 1234"},
          Case{-7, "Windows fixed: -7"}, Case{LLONG_MAX, "Windows fixed: 9223372036854775807"}}) {
        EXPECT_EQ(platform::plainText(localized("Windows fixed: %lld", {c.value})), c.shown);
    }
}

TEST_F(TextResolution, StringsAndIntegersFillTheirOwnPlaceholdersInOrder) {
    EXPECT_EQ(platform::plainText(localized("Version %@", {std::string("2.1 (57)")})),
              "Version 2.1 (57)");
    EXPECT_EQ(platform::plainText(localized("%lld of %@, 100%%", {std::int64_t{3}, "five"})),
              "3 of five, 100%");
}

TEST_F(TextResolution, APlaceholderWithoutAFittingArgumentIsShownAsWritten) {
    EXPECT_EQ(platform::plainText(localized("Windows fixed: %lld")), "Windows fixed: %lld");
    // An argument goes to the next placeholder of its kind: the string passes over %lld, which
    // stays as written, and fills %@.
    EXPECT_EQ(platform::plainText(localized("%lld and %@", {std::string("x")})), "%lld and x");
}

TEST_F(TextResolution, BoldSpansLoseTheirAsterisks) {
    EXPECT_EQ(resolveText(localized("remove it with **−**. Then click **+** and")),
              (std::vector<TextRun>{{"remove it with ", false},
                                    {"−", true},
                                    {". Then click ", false},
                                    {"+", true},
                                    {" and", false}}));
    EXPECT_EQ(resolveText(localized("**−**")), (std::vector<TextRun>{{"−", true}}));
}

TEST_F(TextResolution, UnpairedOrEmptyMarksStayAsWritten) {
    EXPECT_EQ(resolveText(localized("a ** b")), (std::vector<TextRun>{{"a ** b", false}}));
    EXPECT_EQ(resolveText(localized("****")), (std::vector<TextRun>{{"****", false}}));
    // The marks pair up from the left, so the third one finds no partner.
    EXPECT_EQ(resolveText(localized("**a** **b")),
              (std::vector<TextRun>{{"a", true}, {" **b", false}}));
}

TEST_F(TextResolution, ArgumentsAreFilledInsideBoldSpansButNeverMadeBold) {
    EXPECT_EQ(resolveText(localized("**%lld.** %@", {std::int64_t{2}, "**x**"})),
              (std::vector<TextRun>{{"2.", true}, {" **x**", false}}));
}

TEST_F(TextResolution, TheTranslationIsLookedUpBeforeFormattingAndEmphasis) {
    // The key is the text with its placeholder, not the finished "Windows fixed: 4", and the
    // translation brings its own bold marks.
    sim::setTranslations({{"Windows fixed: %lld", "**Fenster** repariert: %lld"}});
    EXPECT_EQ(resolveText(localized("Windows fixed: %lld", {std::int64_t{4}})),
              (std::vector<TextRun>{{"Fenster", true}, {" repariert: 4", false}}));
    EXPECT_EQ(platform::plainText(localized("Help…")), "Help…");
}

TEST_F(TextResolution, VerbatimTextsAreShownExactlyAsWritten) {
    sim::setTranslations({{"Setup", "Einrichtung"}});
    EXPECT_EQ(resolveText(ui::verbatim("Setup")), (std::vector<TextRun>{{"Setup", false}}));
    EXPECT_EQ(resolveText(ui::verbatim("**a** %lld")),
              (std::vector<TextRun>{{"**a** %lld", false}}));
    // An empty text gives no run at all, not one empty run.
    EXPECT_TRUE(resolveText(ui::verbatim("")).empty());
}

}  // namespace
}  // namespace tarvello
