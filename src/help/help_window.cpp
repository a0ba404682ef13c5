#include "help/help_window.h"

#include "app/model_observation.h"
#include "help/help_view.h"
#include "platform/dispatch.h"
#include "platform/process.h"

namespace tarvello {

namespace {

constexpr platform::Rect kContentRect{{0, 0}, {520, 700}};
constexpr unsigned kStyleMask =
    platform::kWindowStyleMaskTitled | platform::kWindowStyleMaskClosable |
    platform::kWindowStyleMaskMiniaturizable | platform::kWindowStyleMaskResizable;
constexpr platform::Size kMinimumContentSize{440, 400};

}  // namespace

// Never destroyed: the window outlives every caller, up to the end of the process.
HelpWindow& HelpWindow::shared() {
    static HelpWindow* instance = new HelpWindow;
    return *instance;
}

void HelpWindow::show(const std::shared_ptr<Model>& model) {
    platform::expectMainQueue();
    if (!window) {
        auto created = platform::Window::create(kContentRect, kStyleMask,
                                                platform::kBackingStoreBuffered, false);
        created->setTitle("Tarvello Help");
        created->setReleasedWhenClosed(false);
        created->setContentMinSize(kMinimumContentSize);
        created->setContentView([view = HelpView(model)] { return view.body(); },
                                observeModel(model));
        created->center();
        window = std::move(created);
        platform::atProcessEnd([] { shared().window.reset(); });
    }
    // A menu-bar application has no window of its own in front: activate first, so the window
    // comes up in front of the other applications' windows, and order it front regardless as
    // well, for when the system lets no activation through.
    platform::activateApplication();
    window->makeKeyAndOrderFront();
    window->orderFrontRegardless();
}

}  // namespace tarvello
