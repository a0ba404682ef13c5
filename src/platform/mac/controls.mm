#import "platform/mac/controls.h"

#import <QuartzCore/QuartzCore.h>

@implementation TarvelloAction {
    std::function<void()> _handler;
}

- (instancetype)initWithHandler:(std::function<void()>)handler {
    self = [super init];
    if (self) _handler = std::move(handler);
    return self;
}

- (void)setHandler:(std::function<void()>)handler {
    _handler = std::move(handler);
}

// Runs a copy, so that an action that replaces the view tree does not end its own function.
- (void)fire:(id)sender {
    (void)sender;
    std::function<void()> handler = _handler;
    if (handler) handler();
}

@end

@implementation TarvelloLinkButton

- (void)resetCursorRects {
    [self addCursorRect:self.bounds cursor:NSCursor.pointingHandCursor];
}

@end

@implementation TarvelloWrappingLabel

- (NSSize)intrinsicContentSize {
    NSSize natural = [self.cell cellSizeForBounds:NSMakeRect(0, 0, CGFLOAT_MAX, CGFLOAT_MAX)];
    CGFloat width = NSWidth(self.frame);
    if (width <= 0 || width >= natural.width) return natural;
    NSSize wrapped = [self.cell cellSizeForBounds:NSMakeRect(0, 0, width, CGFLOAT_MAX)];
    return NSMakeSize(natural.width, wrapped.height);
}

- (void)setFrameSize:(NSSize)size {
    BOOL widthChanged = size.width != NSWidth(self.frame);
    [super setFrameSize:size];
    if (widthChanged) [self invalidateIntrinsicContentSize];
}

@end

@implementation TarvelloDisclosureTitle

- (void)mouseDown:(NSEvent*)event {
    (void)event;
    [self.clickAction fire:self];
}

@end

@implementation TarvelloFill {
    NSColor* _color;
    CGFloat _cornerRadius;
    BOOL _continuous;
}

- (instancetype)initWithColor:(NSColor*)color
                 cornerRadius:(CGFloat)cornerRadius
            continuousCorners:(BOOL)continuous {
    self = [super initWithFrame:NSZeroRect];
    if (self) {
        _color = color;
        _cornerRadius = cornerRadius;
        _continuous = continuous;
        self.wantsLayer = YES;
        self.needsDisplay = YES;
    }
    return self;
}

- (BOOL)wantsUpdateLayer {
    return YES;
}

// Runs with the view's appearance current, so the dynamic colour resolves for it.
- (void)updateLayer {
    self.layer.backgroundColor = _color.CGColor;
    self.layer.cornerRadius = _cornerRadius;
    self.layer.cornerCurve = _continuous ? kCACornerCurveContinuous : kCACornerCurveCircular;
}

@end

@implementation TarvelloFlippedView

- (BOOL)isFlipped {
    return YES;
}

@end

namespace tarvello::platform {

TarvelloAction* setHandler(NSButton* button, std::function<void()> handler) {
    TarvelloAction* action = [[TarvelloAction alloc] initWithHandler:std::move(handler)];
    button.cell.representedObject = action;
    button.target = action;
    button.action = @selector(fire:);
    return action;
}

TarvelloAction* setHandler(NSMenuItem* item, std::function<void()> handler) {
    TarvelloAction* action = [[TarvelloAction alloc] initWithHandler:std::move(handler)];
    item.representedObject = action;
    item.target = action;
    item.action = @selector(fire:);
    return action;
}

std::function<void()> toggleHandler(const ui::View& view) {
    return [setOn = view.setOn, isOn = view.isOn] {
        if (setOn) setOn(!isOn);
    };
}

}  // namespace tarvello::platform
