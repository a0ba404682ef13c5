#include "platform/text.h"

#import <Foundation/Foundation.h>

#include <array>
#include <optional>
#include <variant>

#include "platform/mac/ns_string.h"

namespace tarvello::platform {

namespace {

// The integers handed to a plural format, padded with zeros: a variadic call that gives fewer
// values than the format reads is undefined, one that gives more leaves the rest unread.
constexpr std::size_t kPluralArguments = 4;
using PluralArguments = std::array<long long, kPluralArguments>;

std::optional<PluralArguments> pluralArguments(const std::vector<ui::TextArgument>& arguments) {
    if (arguments.empty() || arguments.size() > kPluralArguments) return std::nullopt;
    PluralArguments values{};
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::int64_t* value = std::get_if<std::int64_t>(&arguments[i]);
        if (!value) return std::nullopt;
        values[i] = *value;
    }
    return values;
}

// The bundle's plural rules by key, read once. For such a key the bundle gives a format that
// only the localized formatting resolves; every other key keeps the portable formatting with
// its plain digits.
NSDictionary* pluralRules() {
    static NSDictionary* const rules = [] {
        NSURL* url = [NSBundle.mainBundle URLForResource:@"Localizable"
                                           withExtension:@"stringsdict"];
        NSDictionary* read = url ? [NSDictionary dictionaryWithContentsOfURL:url] : nil;
        return read ? read : @{};
    }();
    return rules;
}

}  // namespace

std::string localizedString(const std::string& key) {
    NSString* nsKey = toNSString(key);
    if (!nsKey) return key;
    return toStdString([NSBundle.mainBundle localizedStringForKey:nsKey value:nsKey table:nil]);
}

ui::Translation localizedText(const ui::Text& text) {
    NSString* key = toNSString(text.key);
    if (!key) return {text.key};
    NSString* format = [NSBundle.mainBundle localizedStringForKey:key value:key table:nil];
    const std::optional<PluralArguments> values = pluralArguments(text.arguments);
    if (!values || !pluralRules()[key]) return {toStdString(format)};
    // The current locale chooses each variable's form by its plural rules.
    NSString* formatted = [NSString
        localizedStringWithFormat:format, (*values)[0], (*values)[1], (*values)[2], (*values)[3]];
    return {toStdString(formatted), true};
}

}  // namespace tarvello::platform
