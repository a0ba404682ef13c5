#pragma once

// The plural rules of a string table: a .stringsdict property list, read the way Foundation
// reads Localizable.stringsdict, so the simulated desktop shows the forms the Mac shows.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/text.h"

namespace tarvello::sim {

// One %#@name@ variable: its text for each plural category ("one", "other", ...).
struct PluralVariable {
    std::map<std::string, std::string> forms;
};

// A key's NSStringLocalizedFormatKey and the variables it names.
struct PluralRule {
    std::string format;
    std::map<std::string, PluralVariable> variables;
};

using PluralRules = std::map<std::string, PluralRule>;

// The rules of a .stringsdict file in XML form: a dictionary of keys, each with its format and
// NSStringPluralRuleType variables. Anything else is refused with std::runtime_error naming the
// fault and its line ("line 7: <integer> where a string or a dictionary belongs").
PluralRules readPluralRules(std::string_view text);

// The rule's format with each variable replaced by its form for the argument it stands for;
// the forms' own placeholders are left for the formatting. English categories: "one" for 1,
// and "zero" for 0 where the variable has it (Foundation uses it for 0 in every language);
// everything else, and a category without a form, takes "other". nullopt when a variable's
// argument is missing or no integer.
std::optional<std::string> pluralPattern(const PluralRule& rule,
                                         const std::vector<ui::TextArgument>& arguments);

}  // namespace tarvello::sim
