// The simulated string table: empty unless a test installs translations.

#include <map>
#include <string>

#include "platform/sim/ui_control.h"
#include "platform/text.h"

namespace tarvello {

namespace {
std::map<std::string, std::string> translations;
}

void sim::setTranslations(std::map<std::string, std::string> table) {
    translations = std::move(table);
}

std::string platform::localizedString(const std::string& key) {
    const auto found = translations.find(key);
    return found == translations.end() ? key : found->second;
}

}  // namespace tarvello
