// The simulated string table: the plural rules of resources/en.lproj/Localizable.stringsdict,
// built in, and the translations a test installs (none unless it does).

#include <map>
#include <string>

#include "localizable_stringsdict.h"
#include "platform/sim/plural_rules.h"
#include "platform/sim/ui_control.h"
#include "platform/sim/world.h"
#include "platform/text.h"

namespace tarvello {

namespace {

struct Translations {
    std::map<std::string, std::string> table;
};

// The rules are parsed on the first call and that one copy is kept for the rest of the process,
// whatever world is current. Installed translations belong to the current world instead.
const sim::PluralRules& pluralRules() {
    static const sim::PluralRules rules = sim::readPluralRules(sim::kLocalizableStringsdict);
    return rules;
}

}  // namespace

void sim::setTranslations(std::map<std::string, std::string> table) {
    sim::current<Translations>().table = std::move(table);
}

// A key without a translation comes back unchanged, so with an empty table the program shows its
// keys as its text.
std::string platform::localizedString(const std::string& key) {
    const auto& translations = sim::current<Translations>().table;
    const auto found = translations.find(key);
    return found == translations.end() ? key : found->second;
}

ui::Translation platform::localizedText(const ui::Text& text) {
    const auto& translations = sim::current<Translations>().table;
    const auto rule = pluralRules().find(text.key);
    // An installed translation wins over the built-in plural rule for the same key. When the rule
    // gives no pattern for these arguments, the lookup falls through to the plain string, and the
    // key itself is the last resort.
    if (!translations.contains(text.key) && rule != pluralRules().end()) {
        if (auto pattern = sim::pluralPattern(rule->second, text.arguments)) return {*pattern};
    }
    return {localizedString(text.key)};
}

}  // namespace tarvello
