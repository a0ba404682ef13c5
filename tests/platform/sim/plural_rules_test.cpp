#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/sim/plural_rules.h"

namespace tarvello::sim {
namespace {

// A .stringsdict with one key whose rule is `body`, which starts on line 4.
std::string document(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<plist version=\"1.0\">\n"
           "<dict><key>%lld files</key>\n" +
           body + "\n</dict>\n</plist>\n";
}

// A rule whose variable "files" has the given forms.
std::string filesRule(const std::string& format, const std::string& forms) {
    return "<dict><key>NSStringLocalizedFormatKey</key><string>" + format +
           "</string>\n<key>files</key><dict>\n"
           "<key>NSStringFormatSpecTypeKey</key><string>NSStringPluralRuleType</string>\n"
           "<key>NSStringFormatValueTypeKey</key><string>lld</string>\n" +
           forms + "</dict></dict>";
}

const std::string kForms =
    "<key>one</key><string>%lld file</string>\n<key>other</key><string>%lld files</string>\n";

std::string faultOf(const std::string& text) {
    try {
        readPluralRules(text);
    } catch (const std::runtime_error& fault) {
        return fault.what();
    }
    return "read without a fault";
}

TEST(PluralRules, ReadsTheFormatAndTheFormsOfEachVariable) {
    const PluralRules rules = readPluralRules(document(filesRule(
        "%#@files@ &amp; more", "<!-- English -->\n" + kForms + "<key>zero</key><string/>\n")));
    ASSERT_EQ(rules.size(), 1u);
    const PluralRule& rule = rules.at("%lld files");
    EXPECT_EQ(rule.format, "%#@files@ & more");
    EXPECT_EQ(rule.variables.at("files").forms,
              (std::map<std::string, std::string>{
                  {"one", "%lld file"}, {"other", "%lld files"}, {"zero", ""}}));
}

TEST(PluralRules, AFaultIsNamedWithItsLine) {
    struct Case {
        std::string text;
        const char* fault;
    };
    const Case cases[] = {
        {document("<integer>3</integer>"),
         "line 4: <integer> where a string or a dictionary belongs"},
        {document(filesRule("%#@files@", "<key>other</key><string>a&nbsp;b</string>\n")),
         "line 8: unknown entity &nbsp;"},
        {document(filesRule("%#@files@", "<key>one</key><string>%lld file</string>\n")),
         "line 5: the variable files has no other"},
        {document(filesRule("%#@files@", kForms + "<key>several</key><string>x</string>\n")),
         "line 10: no plural category: several"},
        {document(filesRule("%#@folders@", kForms)),
         "line 5: the variable files is not in the format"},
        {document(filesRule("%#@files@ %#@folders@", kForms)), "line 4: no variable folders"},
        {document("<dict><key>files</key><string>x</string></dict>"),
         "line 4: no NSStringLocalizedFormatKey"},
        {document("<string>x</string>"), "line 4: the key \"%lld files\" holds no dictionary"},
        {document(filesRule("%#@files@", kForms) + "\n<key>%lld files</key>" +
                  filesRule("%#@files@", kForms)),
         "line 11: the key \"%lld files\" is given twice"},
        {document("<string>a <b>bold</b></string>"), "line 4: markup inside <string>"},
        {"<plist><dict><key>x</key>", "line 1: the document ends early"},
        {"<plist><string>x</string></plist>\ntrailing", "line 2: text after </plist>"},
        {"<!-- never closed\n<plist/>", "line 1: no --> to end the markup"},
    };
    for (const Case& c : cases) EXPECT_EQ(faultOf(c.text), c.fault) << c.text;
}

TEST(PluralRules, EachVariableTakesTheFormOfItsOwnArgument) {
    const PluralRule rule{"%@: %#@files@ in %#@folders@, 100%%",
                          {{"files", {{{"one", "%lld file"}, {"other", "%lld files"}}}},
                           {"folders", {{{"zero", "no folder"}, {"other", "%lld folders"}}}}}};
    struct Case {
        std::int64_t files;
        std::int64_t folders;
        const char* pattern;
    };
    for (const Case& c : {Case{1, 0, "%@: %lld file in no folder, 100%%"},
                          Case{0, 1, "%@: %lld files in %lld folders, 100%%"},
                          Case{2, 2, "%@: %lld files in %lld folders, 100%%"},
                          Case{-1, 21, "%@: %lld files in %lld folders, 100%%"}}) {
        EXPECT_EQ(pluralPattern(rule, {std::string("Home"), c.files, c.folders}), c.pattern)
            << c.files << " " << c.folders;
    }
}

TEST(PluralRules, AVariableWithoutAnIntegerArgumentHasNoPattern) {
    const PluralRule rule{"%#@files@", {{"files", {{{"other", "%lld files"}}}}}};
    EXPECT_EQ(pluralPattern(rule, {}), std::nullopt);
    EXPECT_EQ(pluralPattern(rule, {std::string("3")}), std::nullopt);
}

}  // namespace
}  // namespace tarvello::sim
