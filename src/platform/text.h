#pragma once

// The application's default string table, and the interface's texts resolved through it.

#include <string>
#include <vector>

#include "ui/text.h"

namespace tarvello::platform {

// The key's translation in the default string table, or the key itself when it has none
// (Localizable.strings on the Mac).
std::string localizedString(const std::string& key);

inline std::vector<ui::TextRun> resolveText(const ui::Text& text) {
    return ui::resolveText(text, localizedString);
}

inline std::string plainText(const ui::Text& text) {
    return ui::plainText(text, localizedString);
}

}  // namespace tarvello::platform
