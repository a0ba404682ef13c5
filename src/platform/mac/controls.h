#pragma once

// The AppKit pieces the renderers build on: actions that are C++ functions, link buttons, a
// label that wraps at whatever width the layout gives it, and a top-down scroll document.

#import <AppKit/AppKit.h>

#include <functional>

#include "platform/ui.h"

// The target of a control or menu item whose action is a C++ function. A render that keeps the
// control gives it the new tree's function.
@interface TarvelloAction : NSObject
- (instancetype)initWithHandler:(std::function<void()>)handler;
- (void)setHandler:(std::function<void()>)handler;
- (void)fire:(id)sender;
@end

// A borderless button drawn as link text, with the pointing-hand cursor.
@interface TarvelloLinkButton : NSButton
@end

// A multi-line label: as wide as its text on one line, or narrower if the layout says so, and
// then as tall as the text wrapped at that width.
@interface TarvelloWrappingLabel : NSTextField
@end

// A disclosure group's title: a wrapping label (a button's title never wraps) that opens and
// closes the group when clicked. VoiceOver reads the group's triangle instead, by this title.
@interface TarvelloDisclosureTitle : TarvelloWrappingLabel
@property(nonatomic, strong) TarvelloAction* clickAction;
@end

// A rounded rectangle of one colour, with continuous corners on request. Its layer takes the
// colour when it is drawn, so the colour follows the light or dark appearance.
@interface TarvelloFill : NSView
- (instancetype)initWithColor:(NSColor*)color
                 cornerRadius:(CGFloat)cornerRadius
            continuousCorners:(BOOL)continuous;
@end

// Lays its content out from the top, as a scroll view's document should.
@interface TarvelloFlippedView : NSView
@end

namespace tarvello::platform {

// Makes the handler the click action; the button's cell or the item keeps it alive, since
// targets are held weakly. Returns the target, whose handler a later render may replace.
TarvelloAction* setHandler(NSButton* button, std::function<void()> handler);
TarvelloAction* setHandler(NSMenuItem* item, std::function<void()> handler);

// A toggle's click: asks for the opposite of the state the tree shows.
std::function<void()> toggleHandler(const ui::View& view);

}  // namespace tarvello::platform
