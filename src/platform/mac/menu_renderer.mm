#include "platform/mac/menu_renderer.h"

#include "platform/mac/controls.h"
#include "platform/mac/ns_string.h"

namespace tarvello::platform {

namespace {

NSEventModifierFlags modifierFlags(unsigned modifiers) {
    NSEventModifierFlags flags = 0;
    if (modifiers & kCommandModifier) flags |= NSEventModifierFlagCommand;
    if (modifiers & kShiftModifier) flags |= NSEventModifierFlagShift;
    if (modifiers & kOptionModifier) flags |= NSEventModifierFlagOption;
    if (modifiers & kControlModifier) flags |= NSEventModifierFlagControl;
    return flags;
}

NSMenuItem* actionItem(const View& view, std::function<void()> handler) {
    const auto& shortcut = view.modifiers.keyEquivalent;
    NSMenuItem* item =
        [[NSMenuItem alloc] initWithTitle:toNSStringOrEmpty(plainText(view.text))
                                   action:nil
                            keyEquivalent:shortcut ? toNSStringOrEmpty(shortcut->key) : @""];
    if (shortcut) item.keyEquivalentModifierMask = modifierFlags(shortcut->modifiers);
    setHandler(item, std::move(handler));
    return item;
}

NSMenuItem* inertItem(const View& view) {
    NSMenuItem* item = [[NSMenuItem alloc] initWithTitle:toNSStringOrEmpty(plainText(view.text))
                                                  action:nil
                                           keyEquivalent:@""];
    item.enabled = NO;
    return item;
}

void addItems(NSMenu* menu, const View& view) {
    switch (view.kind) {
        case ViewKind::vstack:
        case ViewKind::hstack:
            for (const View& child : view.children) addItems(menu, child);
            return;
        case ViewKind::divider:
            [menu addItem:NSMenuItem.separatorItem];
            return;
        case ViewKind::button:
            [menu addItem:actionItem(view, view.action)];
            return;
        case ViewKind::toggle: {
            NSMenuItem* item = actionItem(view, [setOn = view.setOn, isOn = view.isOn] {
                if (setOn) setOn(!isOn);
            });
            item.state = view.isOn ? NSControlStateValueOn : NSControlStateValueOff;
            [menu addItem:item];
            return;
        }
        default:
            [menu addItem:inertItem(view)];
            return;
    }
}

}  // namespace

void fillMenu(NSMenu* menu, const View& content) {
    [menu removeAllItems];
    addItems(menu, content);
}

}  // namespace tarvello::platform
