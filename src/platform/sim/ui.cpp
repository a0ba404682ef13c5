// The simulated hosts: the menu-bar extra, windows and activation. Each records what the
// program asked of it and keeps its rendered tree up to date as the Mac hosts do.

#include "platform/sim/journal.h"
#include "platform/sim/ui_control.h"
#include "platform/sim/ui_live.h"
#include "platform/sim/world.h"
#include "platform/workspace.h"

namespace tarvello {

using platform::Window;
using ui::View;

namespace {

// The menu-bar extra's host: it holds the observation that re-renders it, so it is never
// copied.
struct Scene {
    platform::Application application;
    platform::MenuBarExtra shown;
    std::optional<sim::MenuShown> recorded;  // what the journal last heard it shows
    ui::Observation observation;

    Scene() = default;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
};

// One per world, through sim::current. The two counters only rise: ending an application resets
// neither, so window numbers stay unique for the world.
struct UiState {
    // After runApplication returns this is the one lasting strong reference, so resetting it
    // destroys the scene together with the observation it holds.
    std::shared_ptr<Scene> scene;
    // Weak, because the program owns its windows through platform::Window. An entry expires when
    // the last owner lets go, and readers must lock it and skip the expired ones.
    std::vector<std::weak_ptr<Window::Impl>> windows;
    int windowsMade = 0;
    int activations = 0;
};

UiState& state() {
    return sim::current<UiState>();
}

void record(sim::UiCall::Name name, double width = 0.0, double height = 0.0, unsigned styleMask = 0,
            int backing = 0, bool flag = false, std::string title = {}) {
    sim::addToJournal(sim::UiCall{name, width, height, styleMask, backing, flag, std::move(title)});
}

std::string sizeText(const sim::UiCall& call) {
    // The casts cut toward zero: a width of 520.9 reads as 520.
    return std::to_string(static_cast<int>(call.width)) + "x" +
           std::to_string(static_cast<int>(call.height));
}

// The host records what it shows each time that changes.
void renderScene(Scene& scene) {
    // Replaces the whole tree, so pointers and references into the previous content are invalid
    // after this.
    scene.shown = scene.application.body();
    // Only the rows and the icon's opacity decide whether there is something new to record. A
    // change of the accessibility label alone updates the shown state but adds no journal entry.
    sim::MenuShown now{sim::renderMenu(scene.shown.content), scene.shown.label.modifiers.opacity};
    if (scene.recorded && scene.recorded->rows == now.rows &&
        scene.recorded->iconOpacity == now.iconOpacity) {
        return;
    }
    scene.recorded = now;
    sim::addToJournal(std::move(now));
}

// The same for a window: whether it is visible, and what it shows.
void recordShown(Window::Impl& window) {
    std::pair<bool, std::string> now{window.visible, sim::windowText(window)};
    // An empty optional differs from every value, so the first call for a window always records,
    // even while it is still hidden.
    if (now == window.shown) return;
    window.shown = now;
    sim::addToJournal(sim::WindowShown{window.number, now.first, std::move(now.second)});
}

void renderWindow(Window::Impl& window) {
    // The live views and the content must be updated first, since recordShown builds its text from
    // the tree as last rendered. The root must already be set.
    sim::renderLive(window, window.root());
    recordShown(window);
}

void run(const ui::View& control, std::set<std::string>& openGroups) {
    switch (control.kind) {
        case ui::ViewKind::button:
            if (control.action) control.action();
            break;
        case ui::ViewKind::toggle:
            // Asks for the opposite of what the tree showed at the click; the tree itself changes
            // only when a render follows.
            if (control.setOn) control.setOn(!control.isOn);
            break;
        case ui::ViewKind::link:
            // The result is dropped: a link whose text does not parse as a URL does nothing and
            // leaves no journal entry.
            platform::openURL(control.url);
            break;
        default: {
            const std::string key = ui::groupKey(control);
            // erase gives 0 when the group was not open, and only then is the key inserted. One
            // statement thus both closes an open group and opens a closed one.
            if (!openGroups.erase(key)) openGroups.insert(key);
            break;
        }
    }
}

// A click runs the control's action, which may replace the tree the control lives in.
void runCopy(const ui::View* control, std::set<std::string>& openGroups) {
    const ui::View copy = *control;
    run(copy, openGroups);
}

// The accessors below return references, so they need an object that outlives the call when no
// application is installed.
const ui::View kEmptyView;

}  // namespace

namespace platform {

// Returns at once instead of running an event loop; the application lives on in the world's state
// and is driven by tasks and the simulated user.
int runApplication(Application application) {
    auto scene = std::make_shared<Scene>();
    scene->application = std::move(application);
    // Installed before the first render, so code called from body() already finds the application
    // in place.
    state().scene = scene;
    renderScene(*scene);
    // The scene owns the observation and the observation owns this callback. A strong pointer here
    // would close a cycle, and endApplication could no longer free the scene.
    std::weak_ptr<Scene> weak = scene;
    scene->observation = renderAfterChanges(scene->application.observe, [weak] {
        if (auto alive = weak.lock()) renderScene(*alive);
    });
    return 0;
}

void activateApplication() {
    ++state().activations;
    record(sim::UiCall::Name::activate);
}

Window::Window(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::shared_ptr<Window> Window::create(Rect contentRect, unsigned styleMask, int backing,
                                       bool defer) {
    auto impl = std::make_shared<Impl>();
    impl->contentRect = contentRect;
    impl->styleMask = styleMask;
    impl->backing = backing;
    impl->defer = defer;
    impl->number = ++state().windowsMade;
    state().windows.push_back(impl);
    record(sim::UiCall::Name::create, contentRect.size.width, contentRect.size.height, styleMask,
           backing, defer);
    // Once the local pointer is gone, the returned Window holds the only strong reference to the
    // Impl.
    return std::make_shared<Window>(impl);
}

void Window::setTitle(const std::string& title) {
    impl_->title = title;
    record(sim::UiCall::Name::setTitle, 0.0, 0.0, 0, 0, false, title);
}

void Window::setReleasedWhenClosed(bool released) {
    impl_->releasedWhenClosed = released;
    record(sim::UiCall::Name::setReleasedWhenClosed, 0.0, 0.0, 0, 0, released);
}

void Window::setContentMinSize(Size size) {
    impl_->contentMinSize = size;
    record(sim::UiCall::Name::setContentMinSize, size.width, size.height);
}

void Window::setContentView(std::function<ui::View()> root, ui::Observe observe) {
    // Stored before rendering because renderWindow calls it, and again on every later change. The
    // journal therefore gets any WindowShown entry before the setContentView request.
    impl_->root = std::move(root);
    renderWindow(*impl_);
    std::weak_ptr<Impl> weak = impl_;
    impl_->observation = renderAfterChanges(observe, [weak] {
        if (auto alive = weak.lock()) renderWindow(*alive);
    });
    record(sim::UiCall::Name::setContentView);
}

void Window::center() {
    ++impl_->centerCount;
    record(sim::UiCall::Name::center);
}

void Window::makeKeyAndOrderFront() {
    ++impl_->orderFrontCount;
    impl_->visible = true;
    impl_->key = true;
    // Adds an entry only if the window was hidden or its text differs, while the request below is
    // recorded on every call.
    recordShown(*impl_);
    record(sim::UiCall::Name::makeKeyAndOrderFront);
}

void Window::orderFrontRegardless() {
    impl_->visible = true;
    record(sim::UiCall::Name::orderFrontRegardless);
}

bool Window::isVisible() const {
    return impl_->visible;
}

}  // namespace platform

bool sim::applicationInstalled() {
    return state().scene != nullptr;
}

const ui::View& sim::menuBarLabel() {
    return state().scene ? state().scene->shown.label : kEmptyView;
}

const ui::Text& sim::menuBarAccessibilityLabel() {
    static const ui::Text none;
    return state().scene ? state().scene->shown.accessibilityLabel : none;
}

const ui::View& sim::menuContent() {
    return state().scene ? state().scene->shown.content : kEmptyView;
}

std::vector<platform::MainMenu> sim::mainMenu() {
    return state().scene ? state().scene->application.mainMenu : std::vector<platform::MainMenu>{};
}

std::vector<std::string> sim::menuRows() {
    return renderMenu(menuContent());
}

bool sim::chooseMenuItem(const std::string& title) {
    // With no group open, findControl does not look inside disclosure groups of the menu.
    std::set<std::string> noGroups;
    const ui::View* item = findControl(menuContent(), title, noGroups);
    if (!item) return false;
    runCopy(item, noGroups);
    return true;
}

namespace {

// Searches depth first, a view before its children, and the first match wins. The modifiers must
// be equal as a whole: a shortcut with modifiers 3 is not found by pressing 1.
const ui::View* withKeyEquivalent(const ui::View& view, const std::string& key,
                                  unsigned modifiers) {
    const auto& shortcut = view.modifiers.keyEquivalent;
    if (shortcut && shortcut->key == key && shortcut->modifiers == modifiers) return &view;
    for (const ui::View& child : view.children) {
        if (const ui::View* found = withKeyEquivalent(child, key, modifiers)) return found;
    }
    return nullptr;
}

}  // namespace

bool sim::pressMenuKeyEquivalent(const std::string& key, unsigned modifiers) {
    const ui::View* item = withKeyEquivalent(menuContent(), key, modifiers);
    if (!item) return false;
    std::set<std::string> noGroups;
    runCopy(item, noGroups);
    return true;
}

void sim::reopenApplication() {
    if (state().scene && state().scene->application.reopen) state().scene->application.reopen();
}

void sim::endApplication() {
    state().scene.reset();
}

std::vector<std::shared_ptr<platform::Window::Impl>> sim::windows() {
    std::vector<std::shared_ptr<platform::Window::Impl>> live;
    // Creation order makes the result oldest first. The returned pointers keep their windows alive
    // for as long as the caller holds them.
    for (const auto& weak : state().windows) {
        if (auto window = weak.lock()) live.push_back(window);
    }
    return live;
}

std::string sim::windowText(const platform::Window::Impl& window) {
    // Inside a sim function this name means sim::renderWindow, which turns a tree into text, not
    // the file-local function that re-renders a window.
    return window.content ? renderWindow(*window.content, window.openGroups) : "";
}

// The caller must hold the window's shared pointer for the whole call: the action may release the
// program's own Window, and the steps after it still use the Impl.
bool sim::click(platform::Window::Impl& window, const std::string& title, int skip) {
    if (!window.visible || !window.content) return false;
    const ui::View* control = findControl(*window.content, title, window.openGroups, skip);
    if (!control) return false;
    runCopy(control, window.openGroups);
    // Opening or closing a group changes the text without a render, so focus and the journal are
    // brought up to date here.
    dropFocusOffScreen(window);
    recordShown(window);
    return true;
}

bool sim::focus(platform::Window::Impl& window, const std::string& title, int skip) {
    if (!window.visible || !window.content) return false;
    const ui::View* control = findControl(*window.content, title, window.openGroups, skip);
    if (!control) return false;
    // Keeps the number rather than the pointer, because a render replaces the tree while a view
    // the diff keeps retains its number.
    window.focused = liveId(window, control);
    return true;
}

const ui::View* sim::focusedControl(const platform::Window::Impl& window) {
    return window.focused ? viewWithLiveId(window, window.focused) : nullptr;
}

void sim::closeOwnWindow(platform::Window::Impl& window) {
    // Closing only hides the window: its content and open groups stay, and makeKeyAndOrderFront
    // can show it again.
    window.visible = false;
    window.key = false;
    recordShown(window);
    record(sim::UiCall::Name::close);
}

int sim::activationCount() {
    return state().activations;
}

std::string sim::uiCallText(const UiCall& call) {
    using Name = UiCall::Name;
    switch (call.name) {
        case Name::activate:
            return "activate";
        case Name::create:
            // A width of 520, height 640, style mask 15, backing 2 and a false flag give "create
            // 520x640 style 15 backing 2 nodefer".
            return "create " + sizeText(call) + " style " + std::to_string(call.styleMask) +
                   " backing " + std::to_string(call.backing) + (call.flag ? " defer" : " nodefer");
        case Name::setTitle:
            return "setTitle " + call.title;
        case Name::setReleasedWhenClosed:
            return std::string("setReleasedWhenClosed ") + (call.flag ? "yes" : "no");
        case Name::setContentMinSize:
            return "setContentMinSize " + sizeText(call);
        case Name::setContentView:
            return "setContentView";
        case Name::center:
            return "center";
        case Name::makeKeyAndOrderFront:
            return "makeKeyAndOrderFront";
        case Name::orderFrontRegardless:
            return "orderFrontRegardless";
        case Name::close:
            return "close";
    }
    return "";
}

std::vector<std::string> sim::uiCalls() {
    std::vector<std::string> calls;
    // Takes only the UiCall entries, so the MenuShown and WindowShown entries between them do not
    // appear.
    for (const UiCall& call : journalOf<UiCall>()) calls.push_back(uiCallText(call));
    return calls;
}

}  // namespace tarvello
