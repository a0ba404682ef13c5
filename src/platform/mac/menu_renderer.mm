#include "platform/mac/menu_renderer.h"

#include <string>
#include <vector>

#include "platform/mac/controls.h"
#include "platform/mac/ns_string.h"
#include "platform/mac/text_style.h"

namespace tarvello::platform {

namespace {

NSEventModifierFlags modifierFlags(unsigned modifiers) {
    NSEventModifierFlags flags = 0;
    if (modifiers & ui::kCommandModifier) flags |= NSEventModifierFlagCommand;
    if (modifiers & ui::kShiftModifier) flags |= NSEventModifierFlagShift;
    if (modifiers & ui::kOptionModifier) flags |= NSEventModifierFlagOption;
    if (modifiers & ui::kControlModifier) flags |= NSEventModifierFlagControl;
    return flags;
}

// The menu's rows in order: nested stacks flattened.
void addRows(const ui::View& view, std::vector<const ui::View*>& rows) {
    if (view.kind == ui::ViewKind::vstack || view.kind == ui::ViewKind::hstack) {
        for (const ui::View& child : view.children) addRows(child, rows);
    } else {
        rows.push_back(&view);
    }
}

// What keeps an item the same item across renders: its kind and its title's key.
NSString* identity(const ui::View& row) {
    return toNSStringOrEmpty(std::to_string(static_cast<int>(row.kind)) + ":" + row.text.key);
}

NSMenuItem* newItem(const ui::View& row) {
    if (row.kind == ui::ViewKind::divider) return NSMenuItem.separatorItem;
    NSMenuItem* item = [[NSMenuItem alloc] initWithTitle:@"" action:nil keyEquivalent:@""];
    if (row.kind != ui::ViewKind::button && row.kind != ui::ViewKind::toggle) item.enabled = NO;
    return item;
}

// Sets what the row shows on its item, which stays in the menu.
void show(NSMenuItem* item, const ui::View& row) {
    item.identifier = identity(row);
    if (row.kind == ui::ViewKind::divider) return;
    item.title = titleOf(row.text);
    const auto& shortcut = row.modifiers.keyEquivalent;
    item.keyEquivalent = shortcut ? toNSStringOrEmpty(shortcut->key) : @"";
    item.keyEquivalentModifierMask = shortcut ? modifierFlags(shortcut->modifiers) : 0;
    if (row.kind == ui::ViewKind::button) {
        setHandler(item, row.action);
    } else if (row.kind == ui::ViewKind::toggle) {
        setHandler(item, toggleHandler(row));
        item.state = row.isOn ? NSControlStateValueOn : NSControlStateValueOff;
    }
}

bool sameItems(NSMenu* menu, const std::vector<const ui::View*>& rows) {
    if (static_cast<std::size_t>(menu.numberOfItems) != rows.size()) return false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        NSMenuItem* item = [menu itemAtIndex:static_cast<NSInteger>(i)];
        if (![item.identifier isEqualToString:identity(*rows[i])]) return false;
    }
    return true;
}

}  // namespace

void fillMenu(NSMenu* menu, const ui::View& content) {
    std::vector<const ui::View*> rows;
    addRows(content, rows);
    // The same items in the same order are updated where they are, so an open menu stays
    // as it is and keeps its highlighted item.
    if (!sameItems(menu, rows)) {
        [menu removeAllItems];
        for (const ui::View* row : rows) [menu addItem:newItem(*row)];
    }
    for (std::size_t i = 0; i < rows.size(); ++i)
        show([menu itemAtIndex:static_cast<NSInteger>(i)], *rows[i]);
}

}  // namespace tarvello::platform
