#include "platform/mac/text_style.h"

#include "platform/mac/ns_string.h"

namespace tarvello::platform {

namespace {

NSFontTextStyle fontTextStyle(ui::TextStyle style) {
    switch (style) {
        case ui::TextStyle::title2:
            return NSFontTextStyleTitle2;
        case ui::TextStyle::headline:
            return NSFontTextStyleHeadline;
        case ui::TextStyle::callout:
            return NSFontTextStyleCallout;
        case ui::TextStyle::automatic:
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

TextAttributes inherit(TextAttributes outer, const ui::Modifiers& modifiers) {
    if (modifiers.font != ui::TextStyle::automatic) outer.font = modifiers.font;
    if (modifiers.weight != ui::FontWeight::automatic) outer.weight = modifiers.weight;
    if (modifiers.monospacedDigit) outer.monospacedDigit = true;
    if (modifiers.foreground != ui::Color::automatic) outer.color = modifiers.foreground;
    return outer;
}

NSFont* fontFor(const TextAttributes& attributes, bool bold) {
    NSFont* base = [NSFont preferredFontForTextStyle:fontTextStyle(attributes.font) options:@{}];
    NSFontWeight weight = naturalWeight(base);
    if (attributes.weight == ui::FontWeight::medium) weight = NSFontWeightMedium;
    if (attributes.weight == ui::FontWeight::bold || bold) weight = NSFontWeightBold;
    if (attributes.monospacedDigit)
        return [NSFont monospacedDigitSystemFontOfSize:base.pointSize weight:weight];
    return [NSFont systemFontOfSize:base.pointSize weight:weight];
}

NSColor* colorFor(ui::Color color) {
    switch (color) {
        case ui::Color::green:
            return NSColor.systemGreenColor;
        case ui::Color::orange:
            return NSColor.systemOrangeColor;
        case ui::Color::secondary:
            return NSColor.secondaryLabelColor;
        case ui::Color::automatic:
            break;
    }
    return NSColor.labelColor;
}

NSMutableAttributedString* attributedText(const ui::Text& text, const TextAttributes& attributes) {
    NSMutableAttributedString* result = [[NSMutableAttributedString alloc] init];
    for (const ui::TextRun& run : resolveText(text)) {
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

NSString* titleOf(const ui::Text& text) {
    return toNSStringOrEmpty(plainText(text));
}

}  // namespace tarvello::platform
