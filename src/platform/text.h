#pragma once

// The application's default string table, and the interface's texts resolved through it.

#include <string>
#include <vector>

#include "ui/text.h"

namespace tarvello::platform {

// The key's translation in the default string table, or the key itself when it has none
// (Localizable.strings on the Mac).
std::string localizedString(const std::string& key);

// A text's translation for its arguments: where the table gives its key plural rules
// (Localizable.stringsdict on the Mac), the form its numbers choose; otherwise as
// localizedString, with the arguments still to fill in.
ui::Translation localizedText(const ui::Text& text);

inline std::vector<ui::TextRun> resolveText(const ui::Text& text) {
    return ui::resolveText(text, localizedText);
}

inline std::string plainText(const ui::Text& text) {
    return ui::plainText(text, localizedText);
}

}  // namespace tarvello::platform
