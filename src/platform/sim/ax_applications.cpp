// Simulated applications: their element trees, windows and sheets coming and going.

#include <fstream>

#include "platform/sim/ax_world.h"

namespace tarvello::sim {

namespace {

// Loads applications from JSON into the world and then changes them as windows and sheets open and
// close. New content is built first and linked in only if it loaded without error, and
// notifications go out after the linking. Removal marks elements destroyed and clears their
// attributes, so anyone still holding one sees that it is gone.
Application emptyApplication(Pid pid) {
    auto root = std::make_shared<Node>();
    root->pid = pid;
    root->name = "application";
    root->attributes["AXRole"] = std::string("AXApplication");
    root->attributes["AXWindows"] = NodeList{};
    return {root, {}};
}

// The element and everything it holds, through its element-valued attributes.
void collect(const NodePtr& node, std::set<const Node*>& found) {
    // Elements can refer to each other in cycles; stopping at one already found ends the
    // recursion.
    if (!found.insert(node.get()).second) return;
    for (const auto& [name, attribute] : node->attributes) {
        std::visit(Overloaded{
                       [&found](const NodePtr& element) { collect(element, found); },
                       [&found](const NodeList& list) {
                           for (const auto& element : list) collect(element, found);
                       },
                       [](const auto&) {},
                   },
                   attribute);
    }
}

void forget(Node& node, const std::set<const Node*>& gone) {
    for (auto& [name, attribute] : node.attributes) {
        if (auto* list = std::get_if<NodeList>(&attribute)) {
            std::erase_if(*list,
                          [&gone](const NodePtr& element) { return gone.count(element.get()); });
        }
    }
}

}  // namespace

void addApplication(Pid pid) {
    // Clears the unresponsive mark as well, so the new application starts out responsive.
    removeApplication(pid);
    world().applications[pid] = emptyApplication(pid);
}

LoadResult loadApplication(Pid pid, const nlohmann::json& application, const std::string& path) {
    Application app = emptyApplication(pid);
    bool unresponsive = false;
    std::string error = loadApplicationKeys(app, application, path, &unresponsive);
    if (!error.empty()) {
        // Elements built before the error may hold each other, so they are torn down rather than
        // just dropped. The application already running under the pid is untouched.
        tearDown(app);
        return {nullptr, error};
    }
    removeApplication(pid);
    world().applications[pid] = app;
    // Has to follow removeApplication, which erases the mark for this pid.
    setUnresponsive(pid, unresponsive);
    return {app.root, ""};
}

LoadResult loadApplicationFile(Pid pid, const std::string& file) {
    std::ifstream stream(file);
    if (!stream) return {nullptr, file + ": cannot be read"};
    nlohmann::json application;
    try {
        application = nlohmann::json::parse(stream);
    } catch (const nlohmann::json::exception& error) {
        return {nullptr, file + ": not valid JSON: " + error.what()};
    }
    LoadResult result = loadApplication(pid, application);
    // Puts the file name in front of the path inside it that the loader reported.
    if (!result) result.error = file + ": " + result.error;
    return result;
}

void removeApplication(Pid pid) {
    Application* app = findApplication(pid);
    if (!app) return;
    // Comes before the erase, which would only drop the map's references and leave element cycles
    // alive.
    tearDown(*app);
    world().applications.erase(pid);
    world().unresponsive.erase(pid);
}

void setUnresponsive(Pid pid, bool unresponsive) {
    if (unresponsive) {
        world().unresponsive.insert(pid);
    } else {
        world().unresponsive.erase(pid);
    }
}

LoadResult openWindow(Pid pid, const nlohmann::json& window, const std::string& path) {
    Application* app = findApplication(pid);
    if (!app) return {nullptr, path + ": no application with pid " + std::to_string(pid)};
    LoadResult result = loadTree(*app, window, path);
    if (!result) return result;
    // Linked before the notification is sent, so an observer that reads "AXWindows" in response
    // finds the window there.
    append(*app->root, "AXWindows", result.element);
    deliver(pid, result.element, "AXWindowCreated");
    return result;
}

LoadResult addSheet(const NodePtr& window, const nlohmann::json& sheet, bool alsoAsWindow,
                    const std::string& path) {
    Application* app = findApplication(window->pid);
    if (!app || window->destroyed) return {nullptr, path + ": the window is closed"};
    LoadResult result = loadTree(*app, sheet, path);
    if (!result) return result;
    append(*window, "AXChildren", result.element);
    // A sheet that is also a window is announced twice, first as a window and then as a sheet.
    if (alsoAsWindow) {
        append(*app->root, "AXWindows", result.element);
        deliver(window->pid, result.element, "AXWindowCreated");
    }
    deliver(window->pid, result.element, "AXSheetCreated");
    return result;
}

void closeWindow(const NodePtr& window) {
    Application* app = findApplication(window->pid);
    if (!app) return;
    std::set<const Node*> gone;
    // Has to come before any tearDown, which clears the attributes that lead to the window's
    // contents.
    collect(window, gone);
    forget(*app->root, gone);
    // Surviving elements lose their list entries for the closed ones first; app->nodes keeps those
    // alive until the erase below.
    for (const auto& node : app->nodes) forget(*node, gone);
    std::erase_if(app->nodes, [&gone](const NodePtr& node) {
        if (!gone.count(node.get())) return false;
        tearDown(*node);
        return true;
    });
}

}  // namespace tarvello::sim
