#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "contract_support.h"
#include "platform/bundle.h"
#include "platform/process.h"
#include "platform/text.h"

namespace tarvello::contract {
namespace {

using ui::TextRun;

using Process = ContractTest;

TEST_F(Process, ArgumentsStartWithTheProgramPathInsideTheBundle) {
    const std::vector<std::string> arguments = platform::processArguments();
    ASSERT_FALSE(arguments.empty());
    EXPECT_TRUE(arguments[0].starts_with(platform::mainBundlePath() + "/Contents/MacOS/"))
        << arguments[0];
    EXPECT_TRUE(platform::hasProcessArgument(arguments[0]));
    EXPECT_FALSE(platform::hasProcessArgument("--no-such-argument"));
}

TEST_F(Process, TheOwnPidIsAPositiveNumber) {
    EXPECT_GT(platform::currentPid(), 0);
}

TEST_F(Process, AFlushedLineIsOutAtOnce) {
    EXPECT_EQ(flushedOutputOf([] {
                  platform::writeStandardOutput("attach Contract (1): true\n");
                  platform::flushStandardOutput();
              }),
              "attach Contract (1): true\n");
}

using Bundle = ContractTest;

TEST_F(Bundle, TheInformationDictionaryHoldsTheBundleKeysWithTextsAsTexts) {
    const auto info = platform::mainBundleInfoDictionary();
    ASSERT_TRUE(info);
    for (const char* key : {"CFBundleIdentifier", "CFBundleExecutable",
                            "CFBundleShortVersionString", "CFBundleVersion", "CFBundleName"}) {
        ASSERT_TRUE(info->contains(key)) << key;
        EXPECT_TRUE(info->at(key).has_value()) << key << " is no text";
    }
    // A boolean is listed without a text.
    ASSERT_TRUE(info->contains("LSUIElement"));
    EXPECT_FALSE(info->at("LSUIElement").has_value());
}

TEST_F(Bundle, PathAndURLNameTheSameApplicationBundle) {
    EXPECT_EQ(platform::mainBundleURLPath(), platform::mainBundlePath());
    EXPECT_TRUE(platform::mainBundlePath().ends_with(".app")) << platform::mainBundlePath();
}

using Text = ContractTest;

TEST_F(Text, KeysAreLookedUpInTheStringTable) {
    EXPECT_EQ(platform::localizedString(kTranslatedKey), kTranslation);
    EXPECT_EQ(platform::localizedString("Quit Tarvello"), "Quit Tarvello");
    EXPECT_EQ(platform::localizedString("no such key in the table"), "no such key in the table");
}

TEST_F(Text, IntegersHavePlainDigitsAndBoldSpansBecomeRuns) {
    const std::int64_t big = 1234567;
    EXPECT_EQ(platform::plainText(ui::localized("Windows fixed: %lld", {big})),
              "Windows fixed: 1234567");
    // The working text keeps its words whatever the number.
    for (const auto& [count, shown] :
         {std::pair<std::int64_t, const char*>{1, "Working \u00B7 1 dialogs fixed"},
          {12345, "Working \u00B7 12345 dialogs fixed"}}) {
        EXPECT_EQ(platform::plainText(ui::localized("Working \u00B7 %lld dialogs fixed", {count})),
                  shown);
    }
    EXPECT_EQ(platform::resolveText(ui::localized(
                  "Turn on **Launch at Login** in the menu bar menu so it is always ready.")),
              (std::vector<TextRun>{{"Turn on ", false},
                                    {"Launch at Login", true},
                                    {" in the menu bar menu so it is always ready.", false}}));
}

}  // namespace
}  // namespace tarvello::contract
