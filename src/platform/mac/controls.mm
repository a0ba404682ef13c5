#import "platform/mac/controls.h"

@implementation TarvelloAction {
    std::function<void()> _handler;
}

- (instancetype)initWithHandler:(std::function<void()>)handler {
    self = [super init];
    if (self) _handler = std::move(handler);
    return self;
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

@implementation TarvelloFlippedView

- (BOOL)isFlipped {
    return YES;
}

@end

namespace tarvello::platform {

void setHandler(NSButton* button, std::function<void()> handler) {
    TarvelloAction* action = [[TarvelloAction alloc] initWithHandler:std::move(handler)];
    button.cell.representedObject = action;
    button.target = action;
    button.action = @selector(fire:);
}

void setHandler(NSMenuItem* item, std::function<void()> handler) {
    TarvelloAction* action = [[TarvelloAction alloc] initWithHandler:std::move(handler)];
    item.representedObject = action;
    item.target = action;
    item.action = @selector(fire:);
}

}  // namespace tarvello::platform
