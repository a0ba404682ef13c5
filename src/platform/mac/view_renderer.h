#pragma once

// Turns a view tree into an AppKit view hierarchy laid out with Auto Layout (stack views,
// wrapping labels, buttons, a checkbox, a vertical scroll view and disclosure groups), and
// changes that hierarchy in place as the tree's diff says.

#import <AppKit/AppKit.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/mac/controls.h"
#include "platform/mac/text_style.h"
#include "platform/ui.h"

namespace tarvello::platform {

// The disclosure groups that are open, by their title's key, which is also what the diff matches
// them by. The window keeps it while it lives, so a group stays open across renders.
using OpenGroups = std::set<std::string>;

enum class Axis { vertical, horizontal };

// The live views of one view of the tree, with its children's in the same order. It is moved,
// never copied: a copy would be a second owner of views that only one place may change.
struct RenderedView {
    ui::ViewKind kind = ui::ViewKind::vstack;
    NSView* outer = nil;           // with its padding, frame and background: what holds it
    NSView* view = nil;            // the view itself: a stack, a label, a control...
    NSTextField* label = nil;      // the text of a text or a symbol label
    NSImageView* image = nil;      // a label's symbol, or an image
    NSButton* triangle = nil;      // a disclosure title's triangle, which VoiceOver reads
    TarvelloAction* action = nil;  // a control's click
    TextAttributes inherited;      // what the views around it pass down
    TextAttributes attributes;     // the same with its own modifiers
    std::vector<RenderedView> children;

    RenderedView() = default;
    RenderedView(RenderedView&&) = default;
    RenderedView& operator=(RenderedView&&) = default;
    RenderedView(const RenderedView&) = delete;
    RenderedView& operator=(const RenderedView&) = delete;
};

// A new hierarchy for the tree, inside views that pass down `inherited` along `axis`.
RenderedView renderView(const ui::View& view, const TextAttributes& inherited, Axis axis,
                        const std::shared_ptr<OpenGroups>& openGroups);

// Sets the fields an update names (kViewTextField...) from the tree's view on its live views.
void updateView(RenderedView& rendered, const ui::View& view, unsigned fields);

// Gives every control in the hierarchy its action from the tree, whose shape it has.
void bindActions(RenderedView& rendered, const ui::View& view);

// A stack's children. The inserted one is rendered from `stackView`'s child at `index`, inside
// what the stack passes down.
void insertChild(RenderedView& stack, const ui::View& stackView, std::size_t index,
                 const std::shared_ptr<OpenGroups>& openGroups);
void removeChild(RenderedView& stack, std::size_t index);

// Constrains inner to fill outer, less the insets.
void pinToEdges(NSView* inner, NSView* outer, ui::EdgeInsets insets = {});

}  // namespace tarvello::platform
