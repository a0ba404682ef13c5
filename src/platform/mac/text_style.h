#pragma once

// Fonts, colours and attributed strings for the texts of the view tree.

#import <AppKit/AppKit.h>

#include "platform/ui.h"

namespace tarvello::platform {

// What a view passes down to the texts inside it, unless they set their own.
struct TextAttributes {
    TextStyle font = TextStyle::automatic;
    FontWeight weight = FontWeight::automatic;
    bool monospacedDigit = false;
    Color color = Color::automatic;
};

TextAttributes inherit(TextAttributes outer, const Modifiers& modifiers);

NSFont* fontFor(const TextAttributes& attributes, bool bold);
NSColor* colorFor(Color color);
// The text looked up and formatted, its **bold** runs in the bold font.
NSMutableAttributedString* attributedText(const Text& text, const TextAttributes& attributes);
// The text without emphasis, never nil: for titles AppKit draws in one font.
NSString* titleOf(const Text& text);

}  // namespace tarvello::platform
