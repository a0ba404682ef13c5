#include "platform/ui.h"

#import <AppKit/AppKit.h>

#include "platform/mac/ns_string.h"
#include "platform/mac/view_renderer.h"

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

}  // namespace

struct Window::Impl {
    NSWindow* window = nil;
    std::function<View()> root;
    Observation observation;
    std::shared_ptr<OpenGroups> openGroups = std::make_shared<OpenGroups>();

    void render() {
        NSView* content = [[NSView alloc] init];
        NSView* tree = renderView(root(), openGroups);
        [content addSubview:tree];
        pinToEdges(tree, content);
        NSView* before = window.contentView;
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

void Window::setContentView(std::function<View()> root, Observe observe) {
    impl_->root = std::move(root);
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

bool Window::isVisible() const {
    return impl_->window.visible;
}

}  // namespace tarvello::platform
