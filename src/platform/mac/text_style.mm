#include "platform/mac/text_style.h"

#include "platform/mac/ns_string.h"

namespace tarvello::platform {

namespace {

NSFontTextStyle fontTextStyle(TextStyle style) {
    switch (style) {
        case TextStyle::title2:
            return NSFontTextStyleTitle2;
        case TextStyle::headline:
            return NSFontTextStyleHeadline;
        case TextStyle::callout:
            return NSFontTextStyleCallout;
        case TextStyle::automatic:
            break;
    }
    return NSFontTextStyleBody;
}

// The weight a text style has by itself (headline is bold, body regular).
NSFontWeight naturalWeight(NSFont* font) {
    NSDictionary* traits = [font.fontDescriptor objectForKey:NSFontTraitsAttribute];
    id weight = traits[NSFontWeightTrait];
    return [weight isKindOfClass:[NSNumber class]] ? [weight doubleValue] : NSFontWeightRegular;
}

}  // namespace

TextAttributes inherit(TextAttributes outer, const Modifiers& modifiers) {
    if (modifiers.font != TextStyle::automatic) outer.font = modifiers.font;
    if (modifiers.weight != FontWeight::automatic) outer.weight = modifiers.weight;
    if (modifiers.monospacedDigit) outer.monospacedDigit = true;
    if (modifiers.foreground != Color::automatic) outer.color = modifiers.foreground;
    return outer;
}

NSFont* fontFor(const TextAttributes& attributes, bool bold) {
    NSFont* base = [NSFont preferredFontForTextStyle:fontTextStyle(attributes.font) options:@{}];
    NSFontWeight weight = naturalWeight(base);
    if (attributes.weight == FontWeight::medium) weight = NSFontWeightMedium;
    if (attributes.weight == FontWeight::bold || bold) weight = NSFontWeightBold;
    if (attributes.monospacedDigit)
        return [NSFont monospacedDigitSystemFontOfSize:base.pointSize weight:weight];
    return [NSFont systemFontOfSize:base.pointSize weight:weight];
}

NSColor* colorFor(Color color) {
    switch (color) {
        case Color::green:
            return NSColor.systemGreenColor;
        case Color::orange:
            return NSColor.systemOrangeColor;
        case Color::secondary:
            return NSColor.secondaryLabelColor;
        case Color::automatic:
            break;
    }
    return NSColor.labelColor;
}

NSMutableAttributedString* attributedText(const Text& text, const TextAttributes& attributes) {
    NSMutableAttributedString* result = [[NSMutableAttributedString alloc] init];
    for (const TextRun& run : resolveText(text)) {
        NSString* string = toNSString(run.text);
        if (!string) continue;
        NSDictionary* runAttributes = @{
            NSFontAttributeName : fontFor(attributes, run.bold),
            NSForegroundColorAttributeName : colorFor(attributes.color)
        };
        [result appendAttributedString:[[NSAttributedString alloc] initWithString:string
                                                                       attributes:runAttributes]];
    }
    return result;
}

NSString* titleOf(const Text& text) {
    return toNSStringOrEmpty(plainText(text));
}

}  // namespace tarvello::platform
