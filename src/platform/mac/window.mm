#include "platform/ui.h"

#import <AppKit/AppKit.h>

#include <optional>

#include "platform/mac/ns_string.h"
#include "platform/mac/view_renderer.h"
#include "ui/view_diff.h"

namespace tarvello::platform {

namespace {

NSScrollView* firstScrollView(NSView* view) {
    if ([view isKindOfClass:[NSScrollView class]]) return (NSScrollView*)view;
    for (NSView* subview in view.subviews)
        if (NSScrollView* found = firstScrollView(subview)) return found;
    return nil;
}

// A new render must not throw the reader back to the top of the window.
void keepScrollPosition(NSView* before, NSView* after) {
    NSScrollView* old = firstScrollView(before);
    NSScrollView* replacement = firstScrollView(after);
    if (!old || !replacement) return;
    [after layoutSubtreeIfNeeded];
    [replacement.contentView scrollToPoint:old.contentView.bounds.origin];
    [replacement reflectScrolledClipView:replacement.contentView];
}

const ui::View& viewAt(const ui::View& root, const ui::ViewPath& path, std::size_t depth) {
    const ui::View* view = &root;
    for (std::size_t i = 0; i < depth; ++i) view = &view->children.at(path[i]);
    return *view;
}

RenderedView& renderedAt(RenderedView& root, const ui::ViewPath& path, std::size_t depth) {
    RenderedView* rendered = &root;
    for (std::size_t i = 0; i < depth; ++i) rendered = &rendered->children.at(path[i]);
    return *rendered;
}

}  // namespace

// The window and the live views of the tree it shows. Whoever holds it holds the NSWindow and
// the observation, so it is never copied.
struct Window::Impl {
    NSWindow* window = nil;
    std::function<ui::View()> root;
    ui::Observation observation;
    std::shared_ptr<OpenGroups> openGroups = std::make_shared<OpenGroups>();
    std::optional<ui::View> shown;
    RenderedView rendered;

    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // Changes only the views whose part of the tree changed, so that keyboard focus and the
    // VoiceOver cursor stay where they are.
    void render() {
        ui::View next = root();
        const std::vector<ui::ViewChange> changes =
            shown ? diffViews(*shown, next)
                  : std::vector<ui::ViewChange>{{ui::ViewChangeKind::replace, {}, 0}};
        for (const ui::ViewChange& change : changes) apply(change, next);
        bindActions(rendered, next);
        shown = std::move(next);
    }

    void apply(const ui::ViewChange& change, const ui::View& next) {
        const ui::ViewPath& path = change.path;
        if (change.kind == ui::ViewChangeKind::update) {
            updateView(renderedAt(rendered, path, path.size()), viewAt(next, path, path.size()),
                       change.fields);
            return;
        }
        if (path.empty()) return replaceRoot(next);
        // Everything else happens to a stack's child.
        RenderedView& stack = renderedAt(rendered, path, path.size() - 1);
        const ui::View& stackView = viewAt(next, path, path.size() - 1);
        const std::size_t index = path.back();
        if (change.kind != ui::ViewChangeKind::insert) removeChild(stack, index);
        if (change.kind == ui::ViewChangeKind::remove) return;
        insertChild(stack, stackView, index, openGroups);
    }

    void replaceRoot(const ui::View& next) {
        NSView* before = rendered.outer;
        rendered = renderView(next, TextAttributes{}, Axis::vertical, openGroups);
        NSView* content = [[NSView alloc] init];
        [content addSubview:rendered.outer];
        pinToEdges(rendered.outer, content);
        window.contentView = content;
        keepScrollPosition(before, content);
    }
};

Window::Window(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::shared_ptr<Window> Window::create(Rect contentRect, unsigned styleMask, int backing,
                                       bool defer) {
    auto impl = std::make_shared<Impl>();
    impl->window = [[NSWindow alloc]
        initWithContentRect:NSMakeRect(contentRect.origin.x, contentRect.origin.y,
                                       contentRect.size.width, contentRect.size.height)
                  styleMask:static_cast<NSWindowStyleMask>(styleMask)
                    backing:static_cast<NSBackingStoreType>(backing)
                      defer:defer];
    return std::make_shared<Window>(std::move(impl));
}

void Window::setTitle(const std::string& title) {
    impl_->window.title = toNSStringOrEmpty(title);
}

void Window::setReleasedWhenClosed(bool released) {
    impl_->window.releasedWhenClosed = released;
}

void Window::setContentMinSize(Size size) {
    impl_->window.contentMinSize = NSMakeSize(size.width, size.height);
}

void Window::setContentView(std::function<ui::View()> root, ui::Observe observe) {
    impl_->root = std::move(root);
    impl_->shown.reset();
    impl_->render();
    std::weak_ptr<Impl> weak = impl_;
    impl_->observation = renderAfterChanges(observe, [weak] {
        if (auto alive = weak.lock()) alive->render();
    });
}

void Window::center() {
    [impl_->window center];
}

void Window::makeKeyAndOrderFront() {
    [impl_->window makeKeyAndOrderFront:nil];
}

void Window::orderFrontRegardless() {
    [impl_->window orderFrontRegardless];
}

bool Window::isVisible() const {
    return impl_->window.visible;
}

}  // namespace tarvello::platform
