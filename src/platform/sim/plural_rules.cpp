#include "platform/sim/plural_rules.h"

#include <algorithm>
#include <set>
#include <variant>

#include "platform/sim/plist_reader.h"

namespace tarvello::sim {

namespace {

constexpr std::string_view kVariableStart = "%#@";
const std::set<std::string> kCategories{"zero", "one", "two", "few", "many", "other"};

const std::string& stringEntry(const PlistValue& dictionary, const std::string& key) {
    for (const auto& [name, value] : dictionary.entries) {
        if (name != key) continue;
        if (value.isDictionary) plistFault(value.line, key + " is a dictionary, not a string");
        return value.text;
    }
    plistFault(dictionary.line, "no " + key);
}

// The variables a format names, in order: "%#@files@ (%#@bytes@)" names files and bytes.
std::vector<std::string> variableNames(const std::string& format, int line) {
    std::vector<std::string> names;
    for (std::size_t at = format.find(kVariableStart); at != std::string::npos;
         at = format.find(kVariableStart, at)) {
        const std::size_t start = at + kVariableStart.size();
        const std::size_t end = format.find('@', start);
        if (end == std::string::npos || end == start) {
            plistFault(line, "an unnamed variable in " + format);
        }
        names.push_back(format.substr(start, end - start));
        at = end + 1;
    }
    return names;
}

PluralVariable readVariable(const std::string& name, const PlistValue& value) {
    if (!value.isDictionary) plistFault(value.line, "the variable " + name + " is no dictionary");
    if (stringEntry(value, "NSStringFormatSpecTypeKey") != "NSStringPluralRuleType") {
        plistFault(value.line, "the variable " + name + " is no NSStringPluralRuleType");
    }
    stringEntry(value, "NSStringFormatValueTypeKey");
    PluralVariable variable;
    for (const auto& [key, form] : value.entries) {
        if (key == "NSStringFormatSpecTypeKey" || key == "NSStringFormatValueTypeKey") continue;
        if (!kCategories.contains(key)) plistFault(form.line, "no plural category: " + key);
        if (form.isDictionary) plistFault(form.line, "the form " + key + " is no string");
        variable.forms[key] = form.text;
    }
    if (!variable.forms.contains("other")) {
        plistFault(value.line, "the variable " + name + " has no other");
    }
    return variable;
}

PluralRule readRule(const std::string& key, const PlistValue& value) {
    if (!value.isDictionary) plistFault(value.line, "the key \"" + key + "\" holds no dictionary");
    PluralRule rule;
    rule.format = stringEntry(value, "NSStringLocalizedFormatKey");
    const std::vector<std::string> names = variableNames(rule.format, value.line);
    for (const auto& [name, entry] : value.entries) {
        if (name == "NSStringLocalizedFormatKey") continue;
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            plistFault(entry.line, "the variable " + name + " is not in the format");
        }
        rule.variables[name] = readVariable(name, entry);
    }
    for (const std::string& name : names) {
        if (!rule.variables.contains(name)) plistFault(value.line, "no variable " + name);
    }
    return rule;
}

// Every placeholder but "%%" stands for an argument of its own.
std::size_t placeholderLength(std::string_view rest) {
    for (std::string_view placeholder : {"%%", "%lld", "%@"}) {
        if (rest.starts_with(placeholder)) return placeholder.size();
    }
    return 0;
}

const std::string& form(const PluralVariable& variable, std::int64_t value) {
    const char* category = value == 1 ? "one" : value == 0 ? "zero" : "other";
    const auto found = variable.forms.find(category);
    return found == variable.forms.end() ? variable.forms.at("other") : found->second;
}

}  // namespace

PluralRules readPluralRules(std::string_view text) {
    const PlistValue top = readPlist(text);
    if (!top.isDictionary) plistFault(top.line, "the top value is no dictionary");
    PluralRules rules;
    for (const auto& [key, value] : top.entries) {
        if (!rules.emplace(key, readRule(key, value)).second) {
            plistFault(value.line, "the key \"" + key + "\" is given twice");
        }
    }
    return rules;
}

std::optional<std::string> pluralPattern(const PluralRule& rule,
                                         const std::vector<ui::TextArgument>& arguments) {
    const std::string_view format = rule.format;
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size();) {
        const std::string_view rest = format.substr(i);
        if (rest.starts_with(kVariableStart)) {
            const std::size_t end = format.find('@', i + kVariableStart.size());
            const std::string name(
                format.substr(i + kVariableStart.size(), end - i - kVariableStart.size()));
            const std::int64_t* value =
                next < arguments.size() ? std::get_if<std::int64_t>(&arguments[next]) : nullptr;
            if (!value) return std::nullopt;
            out += form(rule.variables.at(name), *value);
            ++next;
            i = end + 1;
            continue;
        }
        const std::size_t length = placeholderLength(rest);
        if (length == 0) {
            out += format[i++];
            continue;
        }
        if (rest[1] != '%') ++next;
        out += rest.substr(0, length);
        i += length;
    }
    return out;
}

}  // namespace tarvello::sim
