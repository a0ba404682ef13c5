#include "platform/mac/view_renderer.h"

#include "platform/mac/controls.h"
#include "platform/mac/ns_string.h"
#include "platform/mac/text_style.h"
#include "platform/workspace.h"

namespace tarvello::platform {

namespace {

// The spacer's least length when the tree gives none, as the declarative framework has it.
constexpr double kDefaultSpacerLength = 8;
constexpr double kLabelSpacing = 6;
constexpr double kDisclosureSpacing = 4;

enum class Axis { vertical, horizontal };

NSLayoutConstraintOrientation orientation(Axis axis) {
    return axis == Axis::horizontal ? NSLayoutConstraintOrientationHorizontal
                                    : NSLayoutConstraintOrientationVertical;
}

bool expandsHorizontally(const View& view);

// Whether the view itself, leaving its frame aside, takes all the width its parent offers.
bool contentExpandsHorizontally(const View& view) {
    switch (view.kind) {
        case ViewKind::spacer:
        case ViewKind::divider:
        case ViewKind::scrollView:
            return true;
        case ViewKind::vstack:
        case ViewKind::hstack:
            for (const View& child : view.children)
                if (expandsHorizontally(child)) return true;
            return false;
        case ViewKind::disclosureGroup:
            return view.children.size() > 1 && expandsHorizontally(view.children[1]);
        default:
            return false;
    }
}

bool expandsHorizontally(const View& view) {
    const auto& frame = view.modifiers.frame;
    return (frame && frame->maxWidth == kInfinity) || contentExpandsHorizontally(view);
}

NSString* titleOf(const Text& text) {
    return toNSStringOrEmpty(plainText(text));
}

NSView* container() {
    NSView* view = [[NSView alloc] init];
    view.translatesAutoresizingMaskIntoConstraints = NO;
    return view;
}

NSStackView* stackView(Axis axis, NSLayoutAttribute alignment, std::optional<double> spacing) {
    NSStackView* stack = [[NSStackView alloc] init];
    stack.translatesAutoresizingMaskIntoConstraints = NO;
    stack.orientation = axis == Axis::vertical ? NSUserInterfaceLayoutOrientationVertical
                                               : NSUserInterfaceLayoutOrientationHorizontal;
    stack.alignment = alignment;
    stack.distribution = NSStackViewDistributionFill;
    if (spacing) stack.spacing = *spacing;
    return stack;
}

// Across the stack, a child never reaches past it; in a column an expanding child spans it.
void addArranged(NSStackView* stack, NSView* child, bool expands) {
    [stack addArrangedSubview:child];
    if (stack.orientation == NSUserInterfaceLayoutOrientationHorizontal) {
        [child.heightAnchor constraintLessThanOrEqualToAnchor:stack.heightAnchor].active = YES;
    } else if (expands) {
        [child.widthAnchor constraintEqualToAnchor:stack.widthAnchor].active = YES;
    } else {
        [child.widthAnchor constraintLessThanOrEqualToAnchor:stack.widthAnchor].active = YES;
    }
}

NSTextField* wrappingLabel(NSAttributedString* text) {
    TarvelloWrappingLabel* label = [TarvelloWrappingLabel wrappingLabelWithString:@""];
    label.translatesAutoresizingMaskIntoConstraints = NO;
    label.selectable = NO;
    label.attributedStringValue = text;
    // Narrower than its text rather than wider than the window: the text wraps instead.
    [label setContentCompressionResistancePriority:NSLayoutPriorityDefaultLow - 1
                                    forOrientation:NSLayoutConstraintOrientationHorizontal];
    return label;
}

NSButton* disclosureTriangle(bool open) {
    NSButton* triangle = [[NSButton alloc] init];
    triangle.translatesAutoresizingMaskIntoConstraints = NO;
    triangle.bezelStyle = NSBezelStyleDisclosure;
    [triangle setButtonType:NSButtonTypePushOnPushOff];
    triangle.title = @"";
    triangle.state = open ? NSControlStateValueOn : NSControlStateValueOff;
    return triangle;
}

NSButton* borderlessButton(NSAttributedString* title, Class buttonClass) {
    NSButton* button = [[buttonClass alloc] init];
    button.translatesAutoresizingMaskIntoConstraints = NO;
    button.bordered = NO;
    button.attributedTitle = title;
    return button;
}

class Renderer {
  public:
    explicit Renderer(std::shared_ptr<OpenGroups> openGroups)
        : openGroups_(std::move(openGroups)) {}

    NSView* render(const View& view, const TextAttributes& outer, Axis axis) const {
        TextAttributes attributes = inherit(outer, view.modifiers);
        return withModifiers(content(view, attributes, axis), view);
    }

  private:
    NSView* content(const View& view, const TextAttributes& attributes, Axis axis) const {
        switch (view.kind) {
            case ViewKind::vstack:
            case ViewKind::hstack:
                return stack(view, attributes);
            case ViewKind::text:
                return wrappingLabel(attributedText(view.text, attributes));
            case ViewKind::label:
                return symbolLabel(view, attributes);
            case ViewKind::image:
                return image(view);
            case ViewKind::button:
                return button(view);
            case ViewKind::toggle:
                return checkbox(view);
            case ViewKind::divider:
                return divider();
            case ViewKind::spacer:
                return spacer(view, axis);
            case ViewKind::scrollView:
                return scrollView(view, attributes);
            case ViewKind::disclosureGroup:
                return disclosureGroup(view, attributes);
            case ViewKind::link:
                return link(view, attributes);
        }
        return container();
    }

    NSView* stack(const View& view, const TextAttributes& attributes) const {
        bool vertical = view.kind == ViewKind::vstack;
        NSLayoutAttribute alignment =
            vertical ? (view.horizontalAlignment == HorizontalAlignment::leading
                            ? NSLayoutAttributeLeading
                            : NSLayoutAttributeCenterX)
                     : (view.verticalAlignment == VerticalAlignment::firstTextBaseline
                            ? NSLayoutAttributeFirstBaseline
                            : NSLayoutAttributeCenterY);
        Axis axis = vertical ? Axis::vertical : Axis::horizontal;
        NSStackView* result = stackView(axis, alignment, view.spacing);
        for (const View& child : view.children)
            addArranged(result, render(child, attributes, axis), expandsHorizontally(child));
        return result;
    }

    static NSView* symbolLabel(const View& view, const TextAttributes& attributes) {
        NSImageView* symbol = [[NSImageView alloc] init];
        symbol.translatesAutoresizingMaskIntoConstraints = NO;
        symbol.image = [NSImage imageWithSystemSymbolName:toNSStringOrEmpty(view.name)
                                 accessibilityDescription:nil];
        symbol.symbolConfiguration = [NSImageSymbolConfiguration
            configurationWithPointSize:fontFor(attributes, false).pointSize
                                weight:NSFontWeightRegular];
        symbol.contentTintColor = colorFor(attributes.color);
        NSStackView* row = stackView(Axis::horizontal, NSLayoutAttributeCenterY, kLabelSpacing);
        addArranged(row, symbol, false);
        addArranged(row, wrappingLabel(attributedText(view.text, attributes)), false);
        return row;
    }

    static NSView* image(const View& view) {
        NSImageView* result = [[NSImageView alloc] init];
        result.translatesAutoresizingMaskIntoConstraints = NO;
        result.image = view.imageSource == ImageSource::applicationIcon
                           ? NSApp.applicationIconImage
                           : [NSImage imageNamed:toNSStringOrEmpty(view.name)];
        result.imageScaling =
            view.resizable ? NSImageScaleProportionallyUpOrDown : NSImageScaleProportionallyDown;
        return result;
    }

    static NSView* button(const View& view) {
        NSButton* result = [NSButton buttonWithTitle:titleOf(view.text) target:nil action:nil];
        result.translatesAutoresizingMaskIntoConstraints = NO;
        // The default button is the accent-filled one.
        if (view.buttonStyle == ButtonStyle::borderedProminent) result.keyEquivalent = @"\r";
        setHandler(result, view.action);
        return result;
    }

    static NSView* checkbox(const View& view) {
        NSButton* result = [NSButton checkboxWithTitle:titleOf(view.text) target:nil action:nil];
        result.translatesAutoresizingMaskIntoConstraints = NO;
        result.state = view.isOn ? NSControlStateValueOn : NSControlStateValueOff;
        setHandler(result, [setOn = view.setOn, isOn = view.isOn] {
            if (setOn) setOn(!isOn);
        });
        return result;
    }

    static NSView* divider() {
        NSBox* line = [[NSBox alloc] init];
        line.translatesAutoresizingMaskIntoConstraints = NO;
        line.boxType = NSBoxSeparator;
        return line;
    }

    static NSView* spacer(const View& view, Axis axis) {
        NSView* result = container();
        [result setContentHuggingPriority:1 forOrientation:orientation(axis)];
        NSLayoutDimension* along =
            axis == Axis::horizontal ? result.widthAnchor : result.heightAnchor;
        NSLayoutDimension* across =
            axis == Axis::horizontal ? result.heightAnchor : result.widthAnchor;
        [along constraintGreaterThanOrEqualToConstant:view.minLength.value_or(kDefaultSpacerLength)]
            .active = YES;
        NSLayoutConstraint* thin = [across constraintEqualToConstant:0];
        thin.priority = NSLayoutPriorityDefaultLow;
        thin.active = YES;
        return result;
    }

    NSView* scrollView(const View& view, const TextAttributes& attributes) const {
        NSScrollView* result = [[NSScrollView alloc] init];
        result.translatesAutoresizingMaskIntoConstraints = NO;
        result.hasVerticalScroller = YES;
        result.hasHorizontalScroller = NO;
        result.drawsBackground = NO;
        TarvelloFlippedView* document = [[TarvelloFlippedView alloc] init];
        document.translatesAutoresizingMaskIntoConstraints = NO;
        if (!view.children.empty()) {
            NSView* content = render(view.children[0], attributes, Axis::vertical);
            [document addSubview:content];
            pinToEdges(content, document);
        }
        result.documentView = document;
        NSClipView* clip = result.contentView;
        [document.topAnchor constraintEqualToAnchor:clip.topAnchor].active = YES;
        [document.leadingAnchor constraintEqualToAnchor:clip.leadingAnchor].active = YES;
        // As wide as the visible area, so it only ever scrolls vertically.
        [document.widthAnchor constraintEqualToAnchor:clip.widthAnchor].active = YES;
        return result;
    }

    NSView* disclosureGroup(const View& view, const TextAttributes& attributes) const {
        if (view.children.size() < 2) return container();
        const View& title = view.children[0];
        std::string key = plainText(title.text);
        bool open = openGroups_->count(key) > 0;

        NSButton* triangle = disclosureTriangle(open);
        NSButton* titleButton = borderlessButton(
            attributedText(title.text, inherit(attributes, title.modifiers)), [NSButton class]);
        NSView* body = render(view.children[1], attributes, Axis::vertical);
        bool expands = expandsHorizontally(view.children[1]);

        NSStackView* header =
            stackView(Axis::horizontal, NSLayoutAttributeCenterY, kDisclosureSpacing);
        addArranged(header, triangle, false);
        addArranged(header, titleButton, false);
        NSStackView* group =
            stackView(Axis::vertical, NSLayoutAttributeLeading, kDisclosureSpacing);
        addArranged(group, header, false);
        if (open) addArranged(group, body, expands);

        // A closed group's content is out of the hierarchy, not hidden: the stack would detach
        // a hidden view and drop the constraints that size it.
        __weak NSButton* weakTriangle = triangle;
        __weak NSStackView* weakGroup = group;
        auto toggle = [openGroups = openGroups_, key, weakTriangle, weakGroup, body, expands] {
            NSStackView* column = weakGroup;
            if (!column) return;
            bool nowOpen = openGroups->erase(key) == 0;
            if (nowOpen) openGroups->insert(key);
            weakTriangle.state = nowOpen ? NSControlStateValueOn : NSControlStateValueOff;
            if (nowOpen) {
                addArranged(column, body, expands);
            } else {
                [column removeArrangedSubview:body];
                [body removeFromSuperview];
            }
        };
        setHandler(triangle, toggle);
        setHandler(titleButton, toggle);
        return group;
    }

    static NSView* link(const View& view, const TextAttributes& attributes) {
        NSMutableAttributedString* title = attributedText(view.text, attributes);
        [title addAttribute:NSForegroundColorAttributeName
                      value:NSColor.linkColor
                      range:NSMakeRange(0, title.length)];
        NSButton* result = borderlessButton(title, [TarvelloLinkButton class]);
        setHandler(result, [url = view.url] { openURL(url); });
        return result;
    }

    static NSView* withModifiers(NSView* view, const View& tree) {
        const Modifiers& modifiers = tree.modifiers;
        if (modifiers.fixedVerticalSize) fixVerticalSize(view);
        if (modifiers.padding) view = padded(view, *modifiers.padding);
        if (modifiers.frame) view = framed(view, *modifiers.frame, tree);
        if (modifiers.background) view = backed(view, *modifiers.background);
        if (modifiers.opacity != 1.0) view.alphaValue = modifiers.opacity;
        return view;
    }

    static void fixVerticalSize(NSView* view) {
        if ([view isKindOfClass:[NSStackView class]]) {
            [(NSStackView*)view setHuggingPriority:NSLayoutPriorityRequired
                                    forOrientation:NSLayoutConstraintOrientationVertical];
        }
        [view setContentHuggingPriority:NSLayoutPriorityRequired
                         forOrientation:NSLayoutConstraintOrientationVertical];
        [view setContentCompressionResistancePriority:NSLayoutPriorityRequired
                                       forOrientation:NSLayoutConstraintOrientationVertical];
    }

    static NSView* padded(NSView* view, const EdgeInsets& insets) {
        NSView* result = container();
        [result addSubview:view];
        pinToEdges(view, result, insets);
        return result;
    }

    static NSView* framed(NSView* view, const Frame& frame, const View& tree) {
        NSView* result = container();
        [result addSubview:view];
        constrainSize(result, frame);
        bool fills = tree.kind == ViewKind::image || tree.kind == ViewKind::scrollView;
        placeHorizontally(view, result, frame, fills || contentExpandsHorizontally(tree));
        placeVertically(view, result, fills || !(frame.height || frame.minHeight));
        return result;
    }

    static void constrainSize(NSView* view, const Frame& frame) {
        if (frame.width) [view.widthAnchor constraintEqualToConstant:*frame.width].active = YES;
        if (frame.height) [view.heightAnchor constraintEqualToConstant:*frame.height].active = YES;
        if (frame.minWidth)
            [view.widthAnchor constraintGreaterThanOrEqualToConstant:*frame.minWidth].active = YES;
        if (frame.minHeight)
            [view.heightAnchor constraintGreaterThanOrEqualToConstant:*frame.minHeight].active =
                YES;
        if (frame.maxWidth && *frame.maxWidth != kInfinity)
            [view.widthAnchor constraintLessThanOrEqualToConstant:*frame.maxWidth].active = YES;
        if (frame.maxHeight && *frame.maxHeight != kInfinity)
            [view.heightAnchor constraintLessThanOrEqualToConstant:*frame.maxHeight].active = YES;
    }

    static void placeHorizontally(NSView* inner, NSView* outer, const Frame& frame, bool fills) {
        if (fills) {
            [inner.leadingAnchor constraintEqualToAnchor:outer.leadingAnchor].active = YES;
            [inner.trailingAnchor constraintEqualToAnchor:outer.trailingAnchor].active = YES;
        } else if (frame.alignment == FrameAlignment::leading) {
            [inner.leadingAnchor constraintEqualToAnchor:outer.leadingAnchor].active = YES;
            [inner.trailingAnchor constraintLessThanOrEqualToAnchor:outer.trailingAnchor].active =
                YES;
        } else {
            [inner.centerXAnchor constraintEqualToAnchor:outer.centerXAnchor].active = YES;
            [inner.leadingAnchor constraintGreaterThanOrEqualToAnchor:outer.leadingAnchor].active =
                YES;
        }
    }

    static void placeVertically(NSView* inner, NSView* outer, bool fills) {
        if (fills) {
            [inner.topAnchor constraintEqualToAnchor:outer.topAnchor].active = YES;
            [inner.bottomAnchor constraintEqualToAnchor:outer.bottomAnchor].active = YES;
        } else {
            [inner.centerYAnchor constraintEqualToAnchor:outer.centerYAnchor].active = YES;
            [inner.topAnchor constraintGreaterThanOrEqualToAnchor:outer.topAnchor].active = YES;
        }
    }

    static NSView* backed(NSView* view, const RoundedRectangleFill& fill) {
        NSBox* box = [[NSBox alloc] init];
        box.translatesAutoresizingMaskIntoConstraints = NO;
        box.boxType = NSBoxCustom;
        box.titlePosition = NSNoTitle;
        box.borderWidth = 0;
        box.cornerRadius = fill.cornerRadius;
        box.fillColor = [colorFor(fill.color) colorWithAlphaComponent:fill.opacity];
        NSView* result = container();
        [result addSubview:box];
        [result addSubview:view];
        pinToEdges(box, result);
        pinToEdges(view, result);
        return result;
    }

    std::shared_ptr<OpenGroups> openGroups_;
};

}  // namespace

NSView* renderView(const View& root, const std::shared_ptr<OpenGroups>& openGroups) {
    return Renderer(openGroups).render(root, TextAttributes{}, Axis::vertical);
}

void pinToEdges(NSView* inner, NSView* outer, EdgeInsets insets) {
    inner.translatesAutoresizingMaskIntoConstraints = NO;
    [NSLayoutConstraint activateConstraints:@[
        [inner.topAnchor constraintEqualToAnchor:outer.topAnchor constant:insets.top],
        [inner.leadingAnchor constraintEqualToAnchor:outer.leadingAnchor constant:insets.leading],
        [outer.bottomAnchor constraintEqualToAnchor:inner.bottomAnchor constant:insets.bottom],
        [outer.trailingAnchor constraintEqualToAnchor:inner.trailingAnchor
                                             constant:insets.trailing],
    ]];
}

}  // namespace tarvello::platform
