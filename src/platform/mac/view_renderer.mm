#include "platform/mac/view_renderer.h"

#include "platform/mac/controls.h"
#include "platform/mac/ns_string.h"
#include "platform/mac/text_style.h"
#include "platform/workspace.h"
#include "ui/view_diff.h"

namespace tarvello::platform {

namespace {

// The spacer's least length when the tree gives none, as the declarative framework has it.
constexpr double kDefaultSpacerLength = 8;
constexpr double kLabelSpacing = 6;
constexpr double kDisclosureSpacing = 4;

NSLayoutConstraintOrientation orientation(Axis axis) {
    return axis == Axis::horizontal ? NSLayoutConstraintOrientationHorizontal
                                    : NSLayoutConstraintOrientationVertical;
}

bool expandsHorizontally(const ui::View& view);

// Whether the view itself, leaving its frame aside, takes all the width its parent offers.
bool contentExpandsHorizontally(const ui::View& view) {
    switch (view.kind) {
        case ui::ViewKind::spacer:
        case ui::ViewKind::divider:
        case ui::ViewKind::scrollView:
            return true;
        case ui::ViewKind::vstack:
        case ui::ViewKind::hstack:
            for (const ui::View& child : view.children)
                if (expandsHorizontally(child)) return true;
            return false;
        case ui::ViewKind::disclosureGroup:
            return view.children.size() > 1 && expandsHorizontally(view.children[1]);
        default:
            return false;
    }
}

bool expandsHorizontally(const ui::View& view) {
    const auto& frame = view.modifiers.frame;
    return (frame && frame->maxWidth == ui::kInfinity) || contentExpandsHorizontally(view);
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
void insertArranged(NSStackView* stack, NSView* child, bool expands, NSUInteger index) {
    [stack insertArrangedSubview:child atIndex:static_cast<NSInteger>(index)];
    if (stack.orientation == NSUserInterfaceLayoutOrientationHorizontal) {
        [child.heightAnchor constraintLessThanOrEqualToAnchor:stack.heightAnchor].active = YES;
    } else if (expands) {
        [child.widthAnchor constraintEqualToAnchor:stack.widthAnchor].active = YES;
    } else {
        [child.widthAnchor constraintLessThanOrEqualToAnchor:stack.widthAnchor].active = YES;
    }
}

void addArranged(NSStackView* stack, NSView* child, bool expands) {
    insertArranged(stack, child, expands, stack.arrangedSubviews.count);
}

// A text keeps its natural width, or it gives way: narrower than its text rather than wider than
// the window, so the text wraps.
void keepNaturalWidth(NSView* view, bool keeps) {
    [view setContentCompressionResistancePriority:keeps ? NSLayoutPriorityDefaultHigh
                                                        : NSLayoutPriorityDefaultLow - 1
                                   forOrientation:NSLayoutConstraintOrientationHorizontal];
    [view setContentHuggingPriority:keeps ? NSLayoutPriorityDefaultHigh : NSLayoutPriorityDefaultLow
                     forOrientation:NSLayoutConstraintOrientationHorizontal];
}

template <typename Label>
Label* wrappingLabel(NSAttributedString* text) {
    Label* label = [Label wrappingLabelWithString:@""];
    label.translatesAutoresizingMaskIntoConstraints = NO;
    label.selectable = NO;
    label.attributedStringValue = text;
    keepNaturalWidth(label, false);
    return label;
}

// In a row, every text before the last one (a step's number) keeps its natural width and the
// last text wraps. Whenever the row's children change, which text is last may change too.
void keepNaturalWidths(RenderedView& stack) {
    if (stack.kind != ui::ViewKind::hstack) return;
    std::size_t lastText = stack.children.size();
    for (std::size_t i = 0; i < stack.children.size(); ++i)
        if (stack.children[i].kind == ui::ViewKind::text) lastText = i;
    for (std::size_t i = 0; i < stack.children.size(); ++i)
        if (stack.children[i].kind == ui::ViewKind::text)
            keepNaturalWidth(stack.children[i].label, i != lastText);
}

// A mark (a symbol, a disclosure triangle) before a text that may wrap: the mark keeps its size
// and sits level with the text's first line, not the middle of the paragraph.
NSView* markedRow(NSView* mark, NSView* text, NSView* firstLine, NSFont* font, CGFloat spacing) {
    NSView* row = container();
    [row addSubview:mark];
    [row addSubview:text];
    keepNaturalWidth(mark, true);
    [mark setContentCompressionResistancePriority:NSLayoutPriorityRequired
                                   forOrientation:NSLayoutConstraintOrientationVertical];
    NSLayoutConstraint* level =
        [mark.centerYAnchor constraintEqualToAnchor:firstLine.firstBaselineAnchor
                                           constant:-font.capHeight / 2];
    level.priority = NSLayoutPriorityDefaultHigh;
    [NSLayoutConstraint activateConstraints:@[
        [mark.leadingAnchor constraintEqualToAnchor:row.leadingAnchor],
        [text.leadingAnchor constraintEqualToAnchor:mark.trailingAnchor constant:spacing],
        [text.trailingAnchor constraintEqualToAnchor:row.trailingAnchor],
        [text.topAnchor constraintEqualToAnchor:row.topAnchor],
        [text.bottomAnchor constraintEqualToAnchor:row.bottomAnchor],
        [mark.topAnchor constraintGreaterThanOrEqualToAnchor:row.topAnchor],
        [mark.bottomAnchor constraintLessThanOrEqualToAnchor:row.bottomAnchor], level
    ]];
    return row;
}

NSButton* disclosureTriangle(bool open) {
    NSButton* triangle = [[NSButton alloc] init];
    triangle.translatesAutoresizingMaskIntoConstraints = NO;
    triangle.bezelStyle = NSBezelStyleDisclosure;
    [triangle setButtonType:NSButtonTypePushOnPushOff];
    triangle.title = @"";
    triangle.state = open ? NSControlStateValueOn : NSControlStateValueOff;
    triangle.accessibilityRole = NSAccessibilityDisclosureTriangleRole;
    return triangle;
}

NSButton* borderlessButton(NSAttributedString* title, Class buttonClass) {
    NSButton* button = [[buttonClass alloc] init];
    button.translatesAutoresizingMaskIntoConstraints = NO;
    button.bordered = NO;
    button.attributedTitle = title;
    return button;
}

NSMutableAttributedString* linkTitle(const ui::Text& text, const TextAttributes& attributes) {
    NSMutableAttributedString* title = attributedText(text, attributes);
    [title addAttribute:NSForegroundColorAttributeName
                  value:NSColor.linkColor
                  range:NSMakeRange(0, title.length)];
    return title;
}

void showSymbol(NSImageView* symbol, const ui::View& view, const TextAttributes& attributes) {
    symbol.image = [NSImage imageWithSystemSymbolName:toNSStringOrEmpty(view.name)
                             accessibilityDescription:nil];
    symbol.symbolConfiguration =
        [NSImageSymbolConfiguration configurationWithPointSize:fontFor(attributes, false).pointSize
                                                        weight:NSFontWeightRegular];
    symbol.contentTintColor = colorFor(attributes.color);
}

void showImage(NSImageView* image, const ui::View& view) {
    image.image = view.imageSource == ui::ImageSource::applicationIcon
                      ? NSApp.applicationIconImage
                      : [NSImage imageNamed:toNSStringOrEmpty(view.name)];
}

std::function<void()> linkHandler(const ui::View& view) {
    return [url = view.url] { openURL(url); };
}

Axis stackAxis(const ui::View& view) {
    return view.kind == ui::ViewKind::hstack ? Axis::horizontal : Axis::vertical;
}

class Renderer {
  public:
    explicit Renderer(std::shared_ptr<OpenGroups> openGroups)
        : openGroups_(std::move(openGroups)) {}

    RenderedView render(const ui::View& view, const TextAttributes& inherited, Axis axis) const {
        RenderedView rendered;
        rendered.kind = view.kind;
        rendered.inherited = inherited;
        rendered.attributes = inherit(inherited, view.modifiers);
        content(rendered, view, axis);
        rendered.outer = withModifiers(rendered.view, view);
        return rendered;
    }

  private:
    void content(RenderedView& out, const ui::View& view, Axis axis) const {
        switch (view.kind) {
            case ui::ViewKind::vstack:
            case ui::ViewKind::hstack:
                return stack(out, view);
            case ui::ViewKind::text:
                out.view = out.label =
                    wrappingLabel<TarvelloWrappingLabel>(attributedText(view.text, out.attributes));
                return;
            case ui::ViewKind::label:
                return symbolLabel(out, view);
            case ui::ViewKind::image:
                out.view = out.image = image(view);
                return;
            case ui::ViewKind::button:
                return button(out, view);
            case ui::ViewKind::toggle:
                return checkbox(out, view);
            case ui::ViewKind::divider:
                out.view = divider();
                return;
            case ui::ViewKind::spacer:
                out.view = spacer(view, axis);
                return;
            case ui::ViewKind::scrollView:
                return scrollView(out, view);
            case ui::ViewKind::disclosureGroup:
                return disclosureGroup(out, view);
            case ui::ViewKind::link:
                return link(out, view);
        }
        out.view = container();
    }

    void stack(RenderedView& out, const ui::View& view) const {
        bool vertical = view.kind == ui::ViewKind::vstack;
        NSLayoutAttribute alignment =
            vertical ? (view.horizontalAlignment == ui::HorizontalAlignment::leading
                            ? NSLayoutAttributeLeading
                            : NSLayoutAttributeCenterX)
                     : (view.verticalAlignment == ui::VerticalAlignment::firstTextBaseline
                            ? NSLayoutAttributeFirstBaseline
                            : NSLayoutAttributeCenterY);
        Axis axis = stackAxis(view);
        NSStackView* result = stackView(axis, alignment, view.spacing);
        for (const ui::View& child : view.children) {
            out.children.push_back(render(child, out.attributes, axis));
            addArranged(result, out.children.back().outer, expandsHorizontally(child));
        }
        keepNaturalWidths(out);
        out.view = result;
    }

    static void symbolLabel(RenderedView& out, const ui::View& view) {
        NSImageView* symbol = decorativeImage();
        showSymbol(symbol, view, out.attributes);
        NSTextField* text =
            wrappingLabel<TarvelloWrappingLabel>(attributedText(view.text, out.attributes));
        out.image = symbol;
        out.label = text;
        out.view = markedRow(symbol, text, text, fontFor(out.attributes, false), kLabelSpacing);
    }

    // The symbols beside texts and the application's icon only decorate: VoiceOver reads the
    // texts and skips the images, which have nothing to say.
    static NSImageView* decorativeImage() {
        NSImageView* result = [[NSImageView alloc] init];
        result.translatesAutoresizingMaskIntoConstraints = NO;
        result.accessibilityElement = NO;
        return result;
    }

    static NSImageView* image(const ui::View& view) {
        NSImageView* result = decorativeImage();
        showImage(result, view);
        result.imageScaling =
            view.resizable ? NSImageScaleProportionallyUpOrDown : NSImageScaleProportionallyDown;
        return result;
    }

    // The accent-filled button has the accent colour only: no Return key equivalent, so Return
    // does not press it, and it keeps its look while the window is inactive.
    static void button(RenderedView& out, const ui::View& view) {
        NSButton* result = [NSButton buttonWithTitle:titleOf(view.text) target:nil action:nil];
        result.translatesAutoresizingMaskIntoConstraints = NO;
        if (view.buttonStyle == ui::ButtonStyle::borderedProminent)
            result.bezelColor = NSColor.controlAccentColor;
        out.action = setHandler(result, view.action);
        out.view = result;
    }

    static void checkbox(RenderedView& out, const ui::View& view) {
        NSButton* result = [NSButton checkboxWithTitle:titleOf(view.text) target:nil action:nil];
        result.translatesAutoresizingMaskIntoConstraints = NO;
        result.state = view.isOn ? NSControlStateValueOn : NSControlStateValueOff;
        out.action = setHandler(result, toggleHandler(view));
        out.view = result;
    }

    static NSView* divider() {
        NSBox* line = [[NSBox alloc] init];
        line.translatesAutoresizingMaskIntoConstraints = NO;
        line.boxType = NSBoxSeparator;
        return line;
    }

    static NSView* spacer(const ui::View& view, Axis axis) {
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

    void scrollView(RenderedView& out, const ui::View& view) const {
        NSScrollView* result = [[NSScrollView alloc] init];
        result.translatesAutoresizingMaskIntoConstraints = NO;
        result.hasVerticalScroller = YES;
        result.hasHorizontalScroller = NO;
        result.drawsBackground = NO;
        TarvelloFlippedView* document = [[TarvelloFlippedView alloc] init];
        document.translatesAutoresizingMaskIntoConstraints = NO;
        if (!view.children.empty()) {
            out.children.push_back(render(view.children[0], out.attributes, Axis::vertical));
            NSView* content = out.children.back().outer;
            [document addSubview:content];
            pinToEdges(content, document);
        }
        result.documentView = document;
        NSClipView* clip = result.contentView;
        [document.topAnchor constraintEqualToAnchor:clip.topAnchor].active = YES;
        [document.leadingAnchor constraintEqualToAnchor:clip.leadingAnchor].active = YES;
        // As wide as the visible area, so it only ever scrolls vertically.
        [document.widthAnchor constraintEqualToAnchor:clip.widthAnchor].active = YES;
        out.view = result;
    }

    // The title, a text, wraps beside a triangle; a click on either opens or closes the group.
    RenderedView disclosureTitle(const ui::View& title, const TextAttributes& inherited,
                                 bool open) const {
        RenderedView out;
        out.inherited = inherited;
        out.attributes = inherit(inherited, title.modifiers);
        TarvelloDisclosureTitle* label =
            wrappingLabel<TarvelloDisclosureTitle>(attributedText(title.text, out.attributes));
        label.accessibilityElement = NO;
        out.view = out.label = label;
        out.triangle = disclosureTriangle(open);
        out.triangle.accessibilityLabel = titleOf(title.text);
        out.outer = withModifiers(label, title);
        return out;
    }

    void disclosureGroup(RenderedView& out, const ui::View& view) const {
        if (view.children.size() < 2) {
            out.view = container();
            return;
        }
        const ui::View& title = view.children[0];
        std::string key = ui::groupKey(view);
        bool open = openGroups_->count(key) > 0;

        out.children.push_back(disclosureTitle(title, out.attributes, open));
        out.children.push_back(render(view.children[1], out.attributes, Axis::vertical));
        const RenderedView& header = out.children[0];
        NSView* body = out.children[1].outer;
        bool expands = expandsHorizontally(view.children[1]);

        NSStackView* group =
            stackView(Axis::vertical, NSLayoutAttributeLeading, kDisclosureSpacing);
        addArranged(group,
                    markedRow(header.triangle, header.outer, header.label,
                              fontFor(header.attributes, false), kDisclosureSpacing),
                    false);
        if (open) addArranged(group, body, expands);

        // A closed group's content is out of the hierarchy, not hidden: the stack would detach
        // a hidden view and drop the constraints that size it.
        __weak NSButton* weakTriangle = header.triangle;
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
        ((TarvelloDisclosureTitle*)header.label).clickAction =
            setHandler(header.triangle, std::move(toggle));
        out.view = group;
    }

    static void link(RenderedView& out, const ui::View& view) {
        NSButton* result =
            borderlessButton(linkTitle(view.text, out.attributes), [TarvelloLinkButton class]);
        out.action = setHandler(result, linkHandler(view));
        out.view = result;
    }

    static NSView* withModifiers(NSView* view, const ui::View& tree) {
        const ui::Modifiers& modifiers = tree.modifiers;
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

    static NSView* padded(NSView* view, const ui::EdgeInsets& insets) {
        NSView* result = container();
        [result addSubview:view];
        pinToEdges(view, result, insets);
        return result;
    }

    static NSView* framed(NSView* view, const ui::Frame& frame, const ui::View& tree) {
        NSView* result = container();
        [result addSubview:view];
        constrainSize(result, frame);
        bool fills = tree.kind == ui::ViewKind::image || tree.kind == ui::ViewKind::scrollView;
        placeHorizontally(view, result, frame, fills || contentExpandsHorizontally(tree));
        placeVertically(view, result, fills || !(frame.height || frame.minHeight));
        return result;
    }

    static void constrainSize(NSView* view, const ui::Frame& frame) {
        if (frame.width) [view.widthAnchor constraintEqualToConstant:*frame.width].active = YES;
        if (frame.height) [view.heightAnchor constraintEqualToConstant:*frame.height].active = YES;
        if (frame.minWidth)
            [view.widthAnchor constraintGreaterThanOrEqualToConstant:*frame.minWidth].active = YES;
        if (frame.minHeight)
            [view.heightAnchor constraintGreaterThanOrEqualToConstant:*frame.minHeight].active =
                YES;
        if (frame.maxWidth && *frame.maxWidth != ui::kInfinity)
            [view.widthAnchor constraintLessThanOrEqualToConstant:*frame.maxWidth].active = YES;
        if (frame.maxHeight && *frame.maxHeight != ui::kInfinity)
            [view.heightAnchor constraintLessThanOrEqualToConstant:*frame.maxHeight].active = YES;
    }

    static void placeHorizontally(NSView* inner, NSView* outer, const ui::Frame& frame,
                                  bool fills) {
        if (fills) {
            [inner.leadingAnchor constraintEqualToAnchor:outer.leadingAnchor].active = YES;
            [inner.trailingAnchor constraintEqualToAnchor:outer.trailingAnchor].active = YES;
        } else if (frame.alignment == ui::FrameAlignment::leading) {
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

    static NSView* backed(NSView* view, const ui::RoundedRectangleFill& fill) {
        TarvelloFill* shape = [[TarvelloFill alloc]
                initWithColor:[colorFor(fill.color) colorWithAlphaComponent:fill.opacity]
                 cornerRadius:fill.cornerRadius
            continuousCorners:fill.continuousCorners];
        NSView* result = container();
        [result addSubview:shape];
        [result addSubview:view];
        pinToEdges(shape, result);
        pinToEdges(view, result);
        return result;
    }

    std::shared_ptr<OpenGroups> openGroups_;
};

void showText(RenderedView& rendered, const ui::View& view) {
    switch (view.kind) {
        case ui::ViewKind::text:
        case ui::ViewKind::label:
            rendered.label.attributedStringValue = attributedText(view.text, rendered.attributes);
            rendered.triangle.accessibilityLabel = titleOf(view.text);
            return;
        case ui::ViewKind::button:
        case ui::ViewKind::toggle:
            ((NSButton*)rendered.view).title = titleOf(view.text);
            return;
        case ui::ViewKind::link:
            ((NSButton*)rendered.view).attributedTitle = linkTitle(view.text, rendered.attributes);
            return;
        default:
            return;
    }
}

}  // namespace

RenderedView renderView(const ui::View& view, const TextAttributes& inherited, Axis axis,
                        const std::shared_ptr<OpenGroups>& openGroups) {
    return Renderer(openGroups).render(view, inherited, axis);
}

void updateView(RenderedView& rendered, const ui::View& view, unsigned fields) {
    if (fields & ui::kViewStyleField)
        rendered.attributes = inherit(rendered.inherited, view.modifiers);
    if (fields & (ui::kViewTextField | ui::kViewStyleField)) showText(rendered, view);
    if (fields & (ui::kViewNameField | ui::kViewStyleField)) {
        if (view.kind == ui::ViewKind::label) showSymbol(rendered.image, view, rendered.attributes);
        if (view.kind == ui::ViewKind::image) showImage(rendered.image, view);
    }
    if ((fields & ui::kViewIsOnField) && view.kind == ui::ViewKind::toggle)
        ((NSButton*)rendered.view).state =
            view.isOn ? NSControlStateValueOn : NSControlStateValueOff;
    if (fields & ui::kViewOpacityField) rendered.outer.alphaValue = view.modifiers.opacity;
}

void bindActions(RenderedView& rendered, const ui::View& view) {
    switch (view.kind) {
        case ui::ViewKind::button:
            [rendered.action setHandler:view.action];
            break;
        case ui::ViewKind::toggle:
            [rendered.action setHandler:toggleHandler(view)];
            break;
        case ui::ViewKind::link:
            [rendered.action setHandler:linkHandler(view)];
            break;
        default:
            break;
    }
    for (std::size_t i = 0; i < rendered.children.size() && i < view.children.size(); ++i)
        bindActions(rendered.children[i], view.children[i]);
}

void insertChild(RenderedView& stack, const ui::View& stackView, std::size_t index,
                 const std::shared_ptr<OpenGroups>& openGroups) {
    const ui::View& childView = stackView.children.at(index);
    RenderedView child = renderView(childView, stack.attributes, stackAxis(stackView), openGroups);
    insertArranged((NSStackView*)stack.view, child.outer, expandsHorizontally(childView), index);
    stack.children.insert(stack.children.begin() + static_cast<std::ptrdiff_t>(index),
                          std::move(child));
    keepNaturalWidths(stack);
}

void removeChild(RenderedView& stack, std::size_t index) {
    NSView* outer = stack.children[index].outer;
    [(NSStackView*)stack.view removeArrangedSubview:outer];
    [outer removeFromSuperview];
    stack.children.erase(stack.children.begin() + static_cast<std::ptrdiff_t>(index));
    keepNaturalWidths(stack);
}

void pinToEdges(NSView* inner, NSView* outer, ui::EdgeInsets insets) {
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
