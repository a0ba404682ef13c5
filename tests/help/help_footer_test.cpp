#include <gtest/gtest.h>

#include "../main/program_fixture.h"
#include "help/help_view.h"
#include "platform/sim/bundle_control.h"

namespace tarvello {
namespace {

using Info = platform::InfoDictionary;

class HelpFooterTest : public ProgramTest {};

TEST_F(HelpFooterTest, VersionTextLooksUpBothValuesIndependently) {
    struct Case {
        std::optional<Info> info;
        const char* text;
    };
    const Case cases[] = {
        {Info{{"CFBundleShortVersionString", "2.1"}, {"CFBundleVersion", "57"}}, "2.1 (57)"},
        {Info{{"CFBundleShortVersionString", "2.1"}}, "2.1 (?)"},
        {Info{{"CFBundleShortVersionString", "2.1"}, {"CFBundleVersion", std::nullopt}}, "2.1 (?)"},
        {Info{{"CFBundleVersion", "57"}}, "? (57)"},
        {Info{}, "? (?)"},
        {std::nullopt, "? (?)"},
    };
    for (const Case& c : cases) {
        sim::setInfoDictionary(c.info);
        EXPECT_EQ(versionText(), c.text);
    }
}

TEST_F(HelpFooterTest, TheQueryValueEncodesOnlyWhatTheMailSubjectCannotHoldAsWritten) {
    struct Case {
        const char* text;
        const char* encoded;
    };
    for (const Case& c : {
             Case{"2.1 (57)", "2.1%20(57)"},
             Case{"? (?)", "?%20(?)"},
             // Characters a query allows stay as they are.
             Case{"2.1-rc_1~x (a/b:c@d!$'*,;)", "2.1-rc_1~x%20(a/b:c@d!$'*,;)"},
             // Those that would end the subject, add a field or turn into a space do not.
             Case{"1.0&cc=x+y", "1.0%26cc%3Dx%2By"},
             Case{"%#\"<>[]\\^`{|}\té", "%25%23%22%3C%3E%5B%5D%5C%5E%60%7B%7C%7D%09%C3%A9"},
         }) {
        EXPECT_EQ(percentEncodeQueryValue(c.text), c.encoded) << c.text;
    }
}

TEST_F(HelpFooterTest, TheFooterLinksCarryTheVersionInTheMailSubject) {
    sim::setInfoDictionary(
        Info{{"CFBundleShortVersionString", "2.1 beta"}, {"CFBundleVersion", "57"}});
    startRendered(true);
    const std::string kMail =
        std::string("mailto:") + TARVELLO_SUPPORT_EMAIL + "?subject=Tarvello%202.1%20beta%20(57)";
    EXPECT_EQ(supportMailURL(), kMail);
    const ui::View& footer = helpWindow().content->children.at(0).children.back();
    EXPECT_EQ(sim::renderWindow(footer, {}), "<Contact support → " + kMail +
                                                 "> "
                                                 "<Website → " TARVELLO_WEBSITE
                                                 "> Version 2.1 beta (57)\n");
    EXPECT_EQ(footer.spacing, 16);
    EXPECT_EQ(footer.verticalAlignment, ui::VerticalAlignment::center);
    EXPECT_EQ(footer.modifiers.font, ui::TextStyle::callout);
    EXPECT_EQ(footer.children.at(2).kind, ui::ViewKind::spacer);
    EXPECT_EQ(footer.children.at(3).modifiers.foreground, ui::Color::secondary);

    ASSERT_TRUE(sim::click(helpWindow(), "Contact support"));
    ASSERT_TRUE(sim::click(helpWindow(), "Website"));
    EXPECT_EQ(sim::openedURLs(), (std::vector<std::string>{kMail, TARVELLO_WEBSITE}));
}

TEST_F(HelpFooterTest, WithoutADictionaryTheLineAndTheSubjectShowQuestionMarks) {
    sim::setInfoDictionary(std::nullopt);
    startRendered(true);
    EXPECT_TRUE(shows("Version ? (?)"));
    EXPECT_TRUE(shows("subject=Tarvello%20?%20(?)>"));
}

}  // namespace
}  // namespace tarvello
