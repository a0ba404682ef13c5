#include "desktop.h"

#include <algorithm>
#include <fstream>

#include "platform/process.h"
#include "platform/sim/applications_control.h"
#include "platform/sim/bundle_control.h"
#include "platform/sim/scheduler.h"
#include "platform/sim/workspace_control.h"

namespace tarvello::soak {

namespace {

using nlohmann::json;
using platform::AXError;

constexpr std::size_t kMostRunning = 16;
constexpr std::size_t kMostUnresponsive = 3;
constexpr std::size_t kMostWindows = 4;
constexpr const char* kWindowCreated = "AXWindowCreated";
constexpr const char* kSheetCreated = "AXSheetCreated";

json fixture(const std::string& name) {
    std::ifstream in(std::string(TARVELLO_SOURCE_DIR) + "/tests/data/dialogs/" + name + ".json");
    return json::parse(in);
}

bool isSheet(const json& element) {
    return element.is_object() && element.value("role", "") == "AXSheet";
}

// The recorded dialogs, cut into what opens one at a time: the Save fixtures' document window
// without its sheet and the sheet itself, and the Open panels.
struct Templates {
    json document;
    json openColumn;
    json openList;
    json sheetColumn;
    json sheetList;
};

json sheetOf(const json& application) {
    for (const json& child : application["windows"][0]["children"]) {
        if (isSheet(child)) return child;
    }
    return json();
}

Templates load() {
    const json saveColumn = fixture("save-sheet-column");
    json document = saveColumn["windows"][0];
    auto& children = document["children"];
    children.erase(std::remove_if(children.begin(), children.end(), isSheet), children.end());
    return {document, fixture("open-panel-column")["windows"][0],
            fixture("open-panel-list")["windows"][0], sheetOf(saveColumn),
            sheetOf(fixture("save-sheet-list"))};
}

const Templates& templates() {
    static const Templates loaded = load();
    return loaded;
}

// The same tree with every id and "#id" reference made unique by the suffix.
json renamed(const json& element, const std::string& suffix) {
    if (element.is_string()) return element.get<std::string>() + suffix;
    json copy = json::object();
    for (const auto& [key, value] : element.items()) {
        if (key == "id") {
            copy[key] = value.get<std::string>() + suffix;
        } else if (key == "children") {
            json& children = copy[key] = json::array();
            for (const json& child : value) children.push_back(renamed(child, suffix));
        } else {
            const bool isElement = key == "horizontalScrollBar" && !value.is_number();
            copy[key] = isElement ? renamed(value, suffix) : value;
        }
    }
    return copy;
}

std::size_t windowCount(const SoakApp& app) {
    const auto panels = std::count_if(app.dialogs.begin(), app.dialogs.end(),
                                      [](const Dialog& dialog) { return !dialog.document; });
    return app.documents.size() + static_cast<std::size_t>(panels);
}

bool hasRoom(const SoakApp& app) {
    return windowCount(app) < kMostWindows;
}

bool hasBareDocument(const SoakApp& app) {
    return std::any_of(app.documents.begin(), app.documents.end(), [&app](const auto& document) {
        return std::none_of(
            app.dialogs.begin(), app.dialogs.end(),
            [&document](const Dialog& dialog) { return dialog.document == document; });
    });
}

bool hasWindow(const SoakApp& app) {
    return windowCount(app) > 0;
}

bool hasColumnDialog(const SoakApp& app) {
    return std::any_of(app.dialogs.begin(), app.dialogs.end(),
                       [](const Dialog& dialog) { return dialog.bar != nullptr; });
}

bool anyApp(const SoakApp&) {
    return true;
}

bool hasLateContent(const SoakApp& app) {
    return std::any_of(app.dialogs.begin(), app.dialogs.end(),
                       [](const Dialog& dialog) { return !dialog.lateBrowser.is_null(); });
}

// Takes the browser out of the element tree, from the element that holds it; that element.
json* removeBrowser(json& element, json& browser) {
    if (!element.is_object() || !element.contains("children")) return nullptr;
    json& children = element["children"];
    for (auto child = children.begin(); child != children.end(); ++child) {
        if (child->is_object() && child->value("role", "") == "AXBrowser") {
            browser = *child;
            children.erase(child);
            return &element;
        }
        if (json* holder = removeBrowser(*child, browser)) return holder;
    }
    return nullptr;
}

}  // namespace

Desktop::Desktop(Random& random) : random_(random) {}

void Desktop::begin() {
    templates();
    sim::setRunningApplications({{platform::currentPid(), sim::bundlePath(), 1, "Tarvello"},
                                 {-1, "/Applications/Ghost.app", 0, "Ghost"}});
}

std::optional<Desktop::Quit> Desktop::quitOf(Pid pid) const {
    const auto found = quit_.find(pid);
    return found == quit_.end() ? std::nullopt : std::optional<Quit>(found->second);
}

SoakApp* Desktop::pickApp(bool (*fits)(const SoakApp&)) {
    std::vector<SoakApp*> candidates;
    for (auto& [pid, app] : running_) {
        if (fits(app)) candidates.push_back(&app);
    }
    return candidates.empty() ? nullptr : random_.pick(candidates);
}

std::string Desktop::nextSuffix() {
    return "-" + std::to_string(++serial_);
}

// Failing registrations answer as an unresponsive or unwilling application does.
Desktop::Results Desktop::registrationResults(Registration registration) {
    const AXError refused = platform::kAXErrorCannotComplete;
    const AXError unsupported = platform::kAXErrorNotificationUnsupported;
    switch (registration) {
        case Registration::accepts: {
            std::vector<AXError> first;
            if (random_.chance(0.3))
                first.push_back(platform::kAXErrorNotificationAlreadyRegistered);
            return {{kWindowCreated, {first, platform::kAXErrorSuccess}},
                    {kSheetCreated, {{}, platform::kAXErrorSuccess}}};
        }
        case Registration::refuses:
            return {{kWindowCreated, {{}, refused}}, {kSheetCreated, {{}, unsupported}}};
        case Registration::flaky: {
            const std::vector<AXError> failing(1 + random_.below(5), refused);
            return {{kWindowCreated, {failing, platform::kAXErrorSuccess}},
                    {kSheetCreated, {failing, platform::kAXErrorSuccess}}};
        }
        case Registration::windowOnly:
            return {{kWindowCreated, {{}, platform::kAXErrorSuccess}},
                    {kSheetCreated, {{}, unsupported}}};
    }
    return {};
}

void Desktop::noteRegistration(SoakApp& app, Registration registration) {
    app.registration = registration;
    app.everRegisters = app.everRegisters || registration != Registration::refuses;
    app.alwaysRegisters = app.alwaysRegisters && (registration == Registration::accepts ||
                                                  registration == Registration::windowOnly);
}

// Now and then the pid of an application that vanished, as the system may give it to a new
// process; else one never used, and never the program's own.
Pid Desktop::nextLaunchPid(bool& reused) {
    std::vector<Pid> vanished;
    for (const auto& [pid, quit] : quit_) {
        if (!quit.notified && !running_.contains(pid)) vanished.push_back(pid);
    }
    if (!vanished.empty() && random_.chance(0.3)) {
        const Pid pid = random_.pick(vanished);
        quit_.erase(pid);
        reused = true;
        return pid;
    }
    if (nextPid_ == platform::currentPid()) ++nextPid_;
    return nextPid_++;
}

// Slow applications, busy spells after each window or sheet and registrations refused just
// after the launch, as real applications were measured; the last two make registrations fail.
sim::Pace Desktop::pace(SoakApp& app) {
    sim::Pace pace;
    if (random_.chance(0.2)) pace.latency = random_.between(0.001, 0.02);
    if (random_.chance(0.1)) pace.busyAfterEvent = random_.between(0.1, 0.5);
    if (random_.chance(0.1)) pace.refuseUntil = random_.between(0.1, 1.0);
    if (pace.busyAfterEvent > 0 || pace.refuseUntil > 0) app.alwaysRegisters = false;
    return pace;
}

sim::Notifications Desktop::announcement(std::vector<std::string> usual) {
    if (random_.chance(0.05)) return std::vector<std::string>{};
    return usual;
}

// The dialog opens without its browser, which comes later with lateContent.
Dialog Desktop::withLateContent(json& dialog, const std::string& suffix, const std::string& bar) {
    Dialog late;
    json* holder = removeBrowser(dialog, late.lateBrowser);
    if (!holder) return late;
    late.lateInto = "late" + suffix;
    (*holder)["id"] = late.lateInto;
    late.lateBar = bar;
    return late;
}

bool Desktop::launch() {
    if (running_.size() >= kMostRunning) return false;
    bool reused = false;
    const Pid pid = nextLaunchPid(reused);
    const std::string name = "App " + std::to_string(pid);
    SoakApp app;
    app.reusedPid = reused;
    app.launchedAt = sim::now();
    app.record = {pid, "/Applications/" + name + ".app", 0, name};
    app.bundleIsApp = true;
    switch (random_.below(20)) {
        case 0:
            app.record.bundleURLPath.reset();
            app.bundleIsApp = false;
            break;
        case 1:
            app.record.bundleURLPath = "/usr/local/libexec/tool-" + std::to_string(pid);
            app.bundleIsApp = false;
            break;
        case 2:
            app.record.bundleURLPath = "/Applications/" + name + ".APP";
            app.bundleIsApp = false;
            break;
        case 3:
            *app.record.bundleURLPath += "/";
            break;
        case 4:
        case 5:
            app.record.activationPolicy = 1 + static_cast<int>(random_.below(2));
            break;
    }
    if (random_.chance(0.1)) app.record.localizedName.reset();
    app.everRegisters = false;
    sim::DesktopApplication launched;
    launched.record = app.record;
    launched.pace = pace(app);
    app.observerFails = random_.chance(0.05);
    launched.observerCreate =
        app.observerFails ? platform::kAXErrorFailure : platform::kAXErrorSuccess;
    const std::size_t kind = random_.below(10);
    const Registration registration = kind < 7    ? Registration::accepts
                                      : kind == 7 ? Registration::refuses
                                      : kind == 8 ? Registration::flaky
                                                  : Registration::windowOnly;
    launched.notifications = registrationResults(registration);
    noteRegistration(app, registration);
    // Some applications come up with a window already open.
    if (random_.chance(0.5)) {
        launched.accessibility =
            json{{"windows", json::array({renamed(templates().document, nextSuffix())})}};
    }
    sim::startApplication(launched);
    app.documents = sim::windowsOf(pid);
    running_[pid] = app;
    return true;
}

bool Desktop::quit(bool withNotification) {
    SoakApp* app = pickApp(anyApp);
    if (!app) return false;
    const Pid pid = app->record.processIdentifier;
    sim::stopApplication(pid, withNotification ? sim::Departure::quits : sim::Departure::vanishes);
    quit_[pid] = {sim::now(), withNotification};
    running_.erase(pid);
    return true;
}

// Now and then the program itself or the record without a pid comes to the front.
bool Desktop::activate() {
    if (random_.chance(0.1)) {
        sim::activateRunningApplication(random_.chance(0.5) ? platform::currentPid() : -1);
        return true;
    }
    SoakApp* app = pickApp(anyApp);
    if (!app) return false;
    app->activated = true;
    sim::activateRunningApplication(app->record.processIdentifier);
    return true;
}

bool Desktop::toggleUnresponsive() {
    SoakApp* app = pickApp(anyApp);
    if (!app) return false;
    const auto unresponsive =
        std::count_if(running_.begin(), running_.end(),
                      [](const auto& entry) { return entry.second.unresponsive; });
    if (!app->unresponsive && static_cast<std::size_t>(unresponsive) >= kMostUnresponsive) {
        return false;
    }
    app->unresponsive = !app->unresponsive;
    if (app->unresponsive) app->alwaysRegisters = false;
    sim::setUnresponsive(app->record.processIdentifier, app->unresponsive);
    return true;
}

bool Desktop::changeRegistration() {
    SoakApp* app = pickApp(anyApp);
    if (!app) return false;
    const Registration next = static_cast<Registration>(random_.below(4));
    for (const auto& [name, results] : registrationResults(next)) {
        sim::setNotificationResults(app->record.processIdentifier, name, results.first,
                                    results.then);
    }
    noteRegistration(*app, next);
    return true;
}

bool Desktop::openDocument() {
    SoakApp* app = pickApp(hasRoom);
    if (!app) return false;
    const sim::LoadResult opened =
        sim::openWindow(app->record.processIdentifier, renamed(templates().document, nextSuffix()));
    app->documents.push_back(opened.element);
    return true;
}

bool Desktop::openPanel(bool columnView) {
    SoakApp* app = pickApp(hasRoom);
    if (!app) return false;
    const Pid pid = app->record.processIdentifier;
    const std::string suffix = nextSuffix();
    json panel = renamed(columnView ? templates().openColumn : templates().openList, suffix);
    const std::string bar = "open-browser-bar" + suffix;
    Dialog dialog =
        columnView && random_.chance(0.1) ? withLateContent(panel, suffix, bar) : Dialog{};
    dialog.node = sim::openWindow(pid, panel, "window", announcement({kWindowCreated})).element;
    if (columnView && dialog.lateBrowser.is_null()) dialog.bar = sim::findElement(pid, bar);
    app->dialogs.push_back(std::move(dialog));
    return true;
}

bool Desktop::openSheet(bool columnView) {
    SoakApp* app = pickApp(hasBareDocument);
    if (!app) return false;
    const Pid pid = app->record.processIdentifier;
    sim::NodePtr document;
    for (const auto& candidate : app->documents) {
        if (std::none_of(app->dialogs.begin(), app->dialogs.end(),
                         [&](const Dialog& dialog) { return dialog.document == candidate; })) {
            document = candidate;
        }
    }
    const std::string suffix = nextSuffix();
    json sheet = renamed(columnView ? templates().sheetColumn : templates().sheetList, suffix);
    const std::string bar = "save-browser-bar" + suffix;
    Dialog dialog =
        columnView && random_.chance(0.1) ? withLateContent(sheet, suffix, bar) : Dialog{};
    const bool alsoAsWindow = random_.chance(0.5);
    const auto usual = alsoAsWindow ? std::vector<std::string>{kWindowCreated, kSheetCreated}
                                    : std::vector<std::string>{kSheetCreated};
    dialog.node =
        sim::addSheet(document, sheet, alsoAsWindow, "sheet", announcement(usual)).element;
    dialog.document = document;
    if (columnView && dialog.lateBrowser.is_null()) dialog.bar = sim::findElement(pid, bar);
    app->dialogs.push_back(std::move(dialog));
    return true;
}

bool Desktop::lateContent() {
    SoakApp* app = pickApp(hasLateContent);
    if (!app) return false;
    const Pid pid = app->record.processIdentifier;
    for (Dialog& dialog : app->dialogs) {
        if (dialog.lateBrowser.is_null()) continue;
        sim::appendChildren(sim::findElement(pid, dialog.lateInto),
                            json::array({dialog.lateBrowser}));
        dialog.lateBrowser = nullptr;
        dialog.bar = sim::findElement(pid, dialog.lateBar);
        return true;
    }
    return false;
}

// A document goes with its sheet; a panel or sheet goes alone.
bool Desktop::closeWindow() {
    SoakApp* app = pickApp(hasWindow);
    if (!app) return false;
    const std::size_t choice = random_.below(app->documents.size() + app->dialogs.size());
    if (choice < app->documents.size()) {
        const sim::NodePtr document = app->documents[choice];
        sim::closeWindow(document);
        app->documents.erase(app->documents.begin() + static_cast<long>(choice));
        std::erase_if(app->dialogs,
                      [&document](const Dialog& dialog) { return dialog.document == document; });
        return true;
    }
    const auto dialog = app->dialogs.begin() + static_cast<long>(choice - app->documents.size());
    sim::closeWindow(dialog->node);
    app->dialogs.erase(dialog);
    return true;
}

// The user scrolls a dialog's browser back to the left, or part of the way.
bool Desktop::scrollBack() {
    SoakApp* app = pickApp(hasColumnDialog);
    if (!app) return false;
    std::vector<sim::NodePtr> bars;
    for (const Dialog& dialog : app->dialogs) {
        if (dialog.bar) bars.push_back(dialog.bar);
    }
    sim::setValue(random_.pick(bars), random_.chance(0.5) ? 0.0 : random_.between(0.0, 0.998));
    return true;
}

}  // namespace tarvello::soak
