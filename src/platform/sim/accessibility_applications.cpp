// Simulated applications: their element trees, windows and sheets coming and going.

#include "platform/sim/accessibility_state.h"
#include "platform/sim/scheduler.h"

namespace tarvello::sim {

using platform::AXError;
using platform::Pid;

namespace {

// Keeps the simulated applications, by pid, in the shared accessibility state. Windows, sheets and
// late children go through loadTree first and are linked into a parent's list only once they
// loaded without an error; a window or sheet then starts the busy spell and is announced. Closing
// collects the elements that go, takes them out of the lists that name them, and then drops them
// from the application's nodes. A new application begins as a bare application element with an
// empty "AXWindows" and the next process number, so a reused pid still gets a number of its own.
Application emptyApplication(Pid pid) {
    auto root = std::make_shared<Node>();
    root->pid = pid;
    root->name = "application";
    root->attributes["AXRole"] = std::string("AXApplication");
    root->attributes["AXWindows"] = NodeList{};
    Application app;
    app.root = root;
    app.process = ++accessibility().processesStarted;
    app.startedAt = now();
    return app;
}

// The element and everything written inside it, through its element-valued attributes; an
// element it only lists by "#id" belongs elsewhere and stays. Iterative, as the depth of a
// tree is the scenario's to choose.
void collect(const NodePtr& start, std::set<const Node*>& found) {
    std::vector<Node*> pending{start.get()};
    found.insert(start.get());
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        // The owner test keeps the walk from following a reference out of the subtree. The insert
        // succeeds once per element, so one listed twice is walked once.
        auto visit = [&](const NodePtr& element) {
            if (element->owner == node && found.insert(element.get()).second) {
                pending.push_back(element.get());
            }
        };
        node->attributes.forEach([&visit](const Attribute& attribute) {
            std::visit(Overloaded{
                           [&visit](const NodePtr& element) { visit(element); },
                           [&visit](const NodeList& list) {
                               for (const auto& element : list) visit(element);
                           },
                           [](const auto&) {},
                       },
                       attribute);
        });
    }
}

// Compares addresses only, and only lists lose entries: an attribute that holds a single element
// keeps it.
void forget(Node& node, const std::set<const Node*>& gone) {
    node.attributes.forEach([&gone](Attribute& attribute) {
        if (auto* list = std::get_if<NodeList>(&attribute)) {
            std::erase_if(*list,
                          [&gone](const NodePtr& element) { return gone.count(element.get()); });
        }
    });
}

}  // namespace

void addApplication(Pid pid) {
    removeApplication(pid);
    accessibility().applications[pid] = emptyApplication(pid);
}

LoadResult loadApplication(Pid pid, const ApplicationTree& application) {
    // Built aside from the shared state, so a tree that fails to load leaves a running application
    // with this pid as it was.
    Application app = emptyApplication(pid);
    std::string error = loadApplicationKeys(app, application);
    if (!error.empty()) {
        tearDown(app);
        return {nullptr, error};
    }
    // The flag is set last because removeApplication clears it for the pid.
    removeApplication(pid);
    accessibility().applications[pid] = app;
    setUnresponsive(pid, application.unresponsive);
    return {app.root, ""};
}

void removeApplication(Pid pid) {
    Application* app = findApplication(pid);
    if (!app) return;
    // Torn down while its entry still exists; app must not be used once eraseApplication has run.
    tearDown(*app);
    eraseApplication(pid);
    accessibility().unresponsive.erase(pid);
}

void setUnresponsive(Pid pid, bool unresponsive) {
    if (unresponsive) {
        accessibility().unresponsive.insert(pid);
    } else {
        accessibility().unresponsive.erase(pid);
    }
}

void setPace(Pid pid, Pace pace) {
    if (Application* app = findApplication(pid)) app->pace = pace;
}

void startBusySpell(Pid pid) {
    if (Application* app = findApplication(pid)) app->busyUntil = now() + app->pace.busyAfterEvent;
}

LoadResult openWindow(Pid pid, const ElementTree& window, const Notifications& notifications) {
    Application* app = findApplication(pid);
    if (!app) return {nullptr, window.path + ": no application with pid " + std::to_string(pid)};
    LoadResult result = loadTree(*app, window, *app->root);
    if (!result) return result;
    append(*app->root, "AXWindows", result.element);
    // Starts before the announcement, so the spell is already set when observers are told.
    startBusySpell(pid);
    announce(pid, result.element, notifications, {"AXWindowCreated"});
    return result;
}

LoadResult addSheet(const NodePtr& window, const ElementTree& sheet, bool alsoAsWindow,
                    const Notifications& notifications) {
    Application* app = findApplication(window->pid);
    // A handle can outlive its application and the pid may have passed to another one, so finding
    // an application is not enough.
    if (!app || window->destroyed) return {nullptr, sheet.path + ": the window is closed"};
    LoadResult result = loadTree(*app, sheet, *window);
    if (!result) return result;
    append(*window, "AXChildren", result.element);
    if (alsoAsWindow) append(*app->root, "AXWindows", result.element);
    startBusySpell(window->pid);
    announce(window->pid, result.element, notifications,
             alsoAsWindow ? std::vector<std::string>{"AXWindowCreated", "AXSheetCreated"}
                          : std::vector<std::string>{"AXSheetCreated"});
    return result;
}

LoadResult appendChildren(const NodePtr& parent, const std::vector<ElementTree>& children,
                          const std::string& path) {
    Application* app = findApplication(parent->pid);
    if (!app || parent->destroyed) return {nullptr, path + ": the element is gone"};
    // Every child loads before any is appended, so a fault adds nothing.
    const std::size_t before = app->nodes.size();
    NodeList loaded;
    for (const ElementTree& child : children) {
        const LoadResult result = loadTree(*app, child, *parent);
        if (!result) {
            // Undoes the children loaded so far. With 12 nodes before and 18 at the fault, nodes
            // 12 to 17 are dropped, then the list shrinks back to 12; dropping has to come first,
            // while they are still in it.
            for (std::size_t n = before; n < app->nodes.size(); ++n) drop(*app, *app->nodes[n]);
            app->nodes.resize(before);
            return result;
        }
        loaded.push_back(result.element);
    }
    for (const NodePtr& child : loaded) append(*parent, "AXChildren", child);
    return {parent, ""};
}

void closeWindow(const NodePtr& window) {
    Application* app = findApplication(window->pid);
    if (!app) return;
    std::set<const Node*> gone;
    // Collected before forget runs, because the walk follows the very lists that forget shortens.
    collect(window, gone);
    forget(*app->root, gone);
    for (const auto& node : app->nodes) forget(*node, gone);
    // The predicate runs once per node, so each closed one is dropped exactly once, just before
    // the list lets go of it.
    std::erase_if(app->nodes, [app, &gone](const NodePtr& node) {
        if (!gone.count(node.get())) return false;
        drop(*app, *node);
        return true;
    });
}

}  // namespace tarvello::sim
