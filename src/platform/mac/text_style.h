#pragma once

// Fonts, colours and attributed strings for the texts of the view tree.

#import <AppKit/AppKit.h>

#include "platform/ui.h"

namespace tarvello::platform {

// What a view passes down to the texts inside it, unless they set their own.
struct TextAttributes {
    ui::TextStyle font = ui::TextStyle::automatic;
    ui::FontWeight weight = ui::FontWeight::automatic;
    bool monospacedDigit = false;
    ui::Color color = ui::Color::automatic;
};

TextAttributes inherit(TextAttributes outer, const ui::Modifiers& modifiers);

NSFont* fontFor(const TextAttributes& attributes, bool bold);
NSColor* colorFor(ui::Color color);
// The text looked up and formatted, its **bold** runs in the bold font.
NSMutableAttributedString* attributedText(const ui::Text& text, const TextAttributes& attributes);
// The text without emphasis, never nil: for titles AppKit draws in one font.
NSString* titleOf(const ui::Text& text);

}  // namespace tarvello::platform
