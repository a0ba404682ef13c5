// The simulated string table: empty unless a test installs translations.

#include <map>
#include <string>

#include "platform/sim/ui_control.h"
#include "platform/sim/world.h"
#include "platform/text.h"

namespace tarvello {

namespace {

struct Translations {
    std::map<std::string, std::string> table;
};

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

}  // namespace tarvello
