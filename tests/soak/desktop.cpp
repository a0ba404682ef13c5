/*
 * Plays a random user and a changing set of applications on the simulated desktop, keeping its own
 * record of both beside the scenario's. begin() sets up the first applications and has to come
 * before the other actions, which change that scenario. An action such as openPanel() picks an
 * application that fits, builds a JSON event, sends it through apply() and then updates running_
 * or quit_; it returns false when nothing fits. Elements are looked up only after apply(), since
 * they do not exist earlier. Every event applied is also handed to record_, in the form the
 * scenario parser reads.
 */
#include "desktop.h"

#include <algorithm>
#include <fstream>

#include "desktop/user_actions.h"
#include "platform/process.h"
#include "platform/sim/scheduler.h"
#include "read/scenario.h"

namespace tarvello::soak {

using platform::Pid;

namespace {

using nlohmann::json;
using platform::AXError;

// Only launch() checks this limit; begin() takes the count it is given.
constexpr std::size_t kMostRunning = 16;
constexpr std::size_t kMostUnresponsive = 3;
// Documents and panels count towards this, sheets do not; see windowCount().
constexpr std::size_t kMostWindows = 4;
constexpr const char* kWindowCreated = "AXWindowCreated";
constexpr const char* kSheetCreated = "AXSheetCreated";

// A file that cannot be opened makes json::parse() throw, so it does not pass for an empty
// template.
json fixture(const std::string& name) {
    std::ifstream in(std::string(TARVELLO_SOURCE_DIR) + "/tests/data/dialogs/" + name + ".json");
    return json::parse(in);
}

bool isSheet(const json& element) {
    // Children may also be plain strings that refer to elements, and value() throws on anything
    // but an object.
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

// Looks only in the first window and gives null when that has no sheet.
json sheetOf(const json& application) {
    for (const json& child : application["windows"][0]["children"]) {
        if (isSheet(child)) return child;
    }
    return json();
}

Templates load() {
    const json saveColumn = fixture("save-sheet-column");
    // A copy, so erasing the sheet from it leaves saveColumn whole for sheetOf() below.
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
    // A bare string is a reference. With the suffix "-7", "#list" becomes "#list-7" and still
    // meets the id "list" that became "list-7".
    if (element.is_string()) return element.get<std::string>() + suffix;
    json copy = json::object();
    for (const auto& [key, value] : element.items()) {
        if (key == "id") {
            copy[key] = value.get<std::string>() + suffix;
        } else if (key == "children") {
            json& children = copy[key] = json::array();
            for (const json& child : value) children.push_back(renamed(child, suffix));
        } else {
            // The scroll bar may be a number, which is copied, or an element or reference, which
            // is renamed. Other keys are copied unchanged, so a new key that refers to an element
            // has to be handled here too.
            const bool isElement = key == "horizontalScrollBar" && !value.is_number();
            copy[key] = isElement ? renamed(value, suffix) : value;
        }
    }
    return copy;
}

// A dialog without a document is a panel, a window of its own; a sheet belongs to its document's
// window. Two documents, one of them with a sheet, and one panel make 3.
std::size_t windowCount(const SoakApp& app) {
    const auto panels = std::count_if(app.dialogs.begin(), app.dialogs.end(),
                                      [](const Dialog& dialog) { return !dialog.document; });
    return app.documents.size() + static_cast<std::size_t>(panels);
}

bool hasRoom(const SoakApp& app) {
    return windowCount(app) < kMostWindows;
}

// A document is bare while no dialog names it as its own, which limits each document to one sheet
// at a time.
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

// The bar is set only once the browser is in the tree, so a column dialog still waiting for its
// content does not count.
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
    // Searches depth first and takes out only the first browser found. Null means there was none,
    // and then neither argument has changed; otherwise the result points into the given tree.
    if (!element.is_object() || !element.contains("children")) return nullptr;
    json& children = element["children"];
    for (auto child = children.begin(); child != children.end(); ++child) {
        if (child->is_object() && child->value("role", "") == "AXBrowser") {
            // Copied before the erase destroys it. The erase also invalidates the loop's iterator,
            // so the function returns at once.
            browser = *child;
            children.erase(child);
            return &element;
        }
        if (json* holder = removeBrowser(*child, browser)) return holder;
    }
    return nullptr;
}

// A change the soak makes is one it made sound: a fault means the soak and the scenario
// desktop disagree, and what follows would judge a desktop other than the soak's record.
void expectApplied(const std::string& error, const json& event) {
    if (error.empty()) return;
    std::fprintf(stderr, "the soak's event %s cannot be applied: %s\n", event.dump().c_str(),
                 error.c_str());
    std::abort();
}

}  // namespace

Desktop::Desktop(Random& random, Record record) : random_(random), record_(std::move(record)) {}

json Desktop::begin(int count, bool permission) {
    // Loads the fixtures up front, so a missing one shows at the start and not at some random
    // later event.
    templates();
    json start = {{"permission", permission}, {"apps", json::array()}};
    std::vector<SoakApp> apps;
    for (int i = 0; i < count; ++i) {
        SoakApp app;
        start["apps"].push_back(newApp(app));
        apps.push_back(std::move(app));
    }
    const simtool::ParsedScenario parsed = simtool::parseScenario(start);
    expectApplied(parsed.error, start);
    expectApplied(scenario_.setUp(parsed.scenario), start);
    // The window nodes exist only after setUp(), so the applications wait in a list of their own
    // until then. The pid is read before the record is moved from.
    for (SoakApp& app : apps) {
        const Pid pid = app.record.processIdentifier;
        app.documents = sim::windowsOf(pid);
        running_[pid] = std::move(app);
    }
    record_(start);
    return start;
}

// Returns an empty string when the event was applied, "left out" when the condition did not hold,
// and otherwise what the user action reported.
std::string Desktop::apply(const std::string& action, const json& value,
                           const std::function<bool()>& when) {
    // The event takes the same way through the parser as a written scenario would, so whatever is
    // recorded can also be read back.
    const json event = {{"at", sim::now()}, {action, value}};
    sim::FieldReader reader;
    const simtool::Event parsed = simtool::parseEvent(reader, event, "event");
    expectApplied(reader.error(), event);
    std::optional<std::string> outcome;
    // The closure refers to this function's locals, so the function must stay until it has run.
    // The condition is asked when the event's turn comes, not at submission, because other tasks
    // may run in between.
    sim::submitDesktop(sim::now(), [&] {
        if (when && !when()) {
            outcome = "left out";
            return;
        }
        // No value means the action is not the user's, and the scenario applies it. An action of
        // the user's may fail without ending the run: its message is returned and nothing is
        // recorded.
        const auto user = simtool::performUserAction(parsed.action);
        if (!user) expectApplied(scenario_.apply(parsed), event);
        outcome = user.value_or("");
        if (outcome->empty()) record_(event);
    });
    while (!outcome && sim::runNextTask()) {
    }
    return *outcome;
}

// The position in the scenario's current list, which shifts when a window closes, so it is worked
// out anew for each event. A window that is not listed gives the list's size.
int Desktop::windowNumber(Pid pid, const sim::NodePtr& window) const {
    const auto& windows = scenario_.apps().at(pid).windows;
    return static_cast<int>(std::find(windows.begin(), windows.end(), window) - windows.begin());
}

std::optional<Desktop::Quit> Desktop::quitOf(Pid pid) const {
    const auto found = quit_.find(pid);
    return found == quit_.end() ? std::nullopt : std::optional<Quit>(found->second);
}

// The pointer leads into running_ and must not be used once that entry is erased. Null means no
// application fits.
SoakApp* Desktop::pickApp(bool (*fits)(const SoakApp&)) {
    std::vector<SoakApp*> candidates;
    for (auto& [pid, app] : running_) {
        if (fits(app)) candidates.push_back(&app);
    }
    return candidates.empty() ? nullptr : random_.pick(candidates);
}

// The number runs on across all applications, so no two copies of a template get the same ids.
std::string Desktop::nextSuffix() {
    return "-" + std::to_string(++serial_);
}

// Failing registrations answer as an unresponsive or unwilling application does: each
// notification's codes for successive registrations, the last one for every later one.
json Desktop::registrationResults(Registration registration) {
    const AXError refused = platform::kAXErrorCannotComplete;
    const AXError unsupported = platform::kAXErrorNotificationUnsupported;
    switch (registration) {
        case Registration::accepts: {
            json window = json::array();
            // An answer of "already registered" still counts as accepting: noteRegistration()
            // leaves alwaysRegisters alone for this kind.
            if (random_.chance(0.3))
                window.push_back(platform::kAXErrorNotificationAlreadyRegistered);
            window.push_back(platform::kAXErrorSuccess);
            return {{kWindowCreated, window}, {kSheetCreated, {platform::kAXErrorSuccess}}};
        }
        case Registration::refuses:
            return {{kWindowCreated, {refused}}, {kSheetCreated, {unsupported}}};
        case Registration::flaky: {
            // One to five refusals and then success: a draw of 1 gives refused, refused, success.
            // The parentheses matter, as braces would wrap the vector in a further array.
            json failing(std::vector<AXError>(1 + random_.below(5), refused));
            failing.push_back(platform::kAXErrorSuccess);
            return {{kWindowCreated, failing}, {kSheetCreated, failing}};
        }
        case Registration::windowOnly:
            return {{kWindowCreated, {platform::kAXErrorSuccess}}, {kSheetCreated, {unsupported}}};
    }
    return json::object();
}

void Desktop::noteRegistration(SoakApp& app, Registration registration) {
    app.registration = registration;
    // Both flags only ever move one way here: one success possible sets everRegisters for good,
    // one refusal possible clears alwaysRegisters for good. An application that accepts and later
    // refuses ends with true and false.
    app.everRegisters = app.everRegisters || registration != Registration::refuses;
    app.alwaysRegisters = app.alwaysRegisters && (registration == Registration::accepts ||
                                                  registration == Registration::windowOnly);
}

// Now and then the pid of an application that vanished, as the system may give it to a new
// process; else one never used, and never the program's own.
Pid Desktop::nextLaunchPid(bool& reused) {
    std::vector<Pid> vanished;
    for (const auto& [pid, quit] : quit_) {
        // Only pids whose end was not announced are candidates, and not while an application is
        // running on them.
        if (!quit.notified && !running_.contains(pid)) vanished.push_back(pid);
    }
    if (!vanished.empty() && random_.chance(0.3)) {
        const Pid pid = random_.pick(vanished);
        // The pid belongs to a live application again, and a leftover entry would make quitOf()
        // report it as gone.
        quit_.erase(pid);
        reused = true;
        return pid;
    }
    if (nextPid_ == platform::currentPid()) ++nextPid_;
    return nextPid_++;
}

// Slow applications, busy spells after each window or sheet and registrations refused just
// after the launch, as real applications were measured; the last two make registrations fail.
void Desktop::pace(SoakApp& app, json& written) {
    if (random_.chance(0.2)) written["latency"] = random_.between(0.001, 0.02);
    if (random_.chance(0.1)) written["busyAfterEvent"] = random_.between(0.1, 0.5);
    if (random_.chance(0.1)) written["refuseUntil"] = random_.between(0.1, 1.0);
    // Latency alone does not make a registration fail, so it leaves the flag as it is. Two
    // independent chances of 0.1 touch about 19 in 100 applications (1 - 0.9 × 0.9).
    if (written.contains("busyAfterEvent") || written.contains("refuseUntil")) {
        app.alwaysRegisters = false;
    }
}

sim::Notifications Desktop::announcement(std::vector<std::string> usual) {
    // One time in twenty the list is empty: the window or sheet opens and no notification is named
    // for it.
    if (random_.chance(0.05)) return std::vector<std::string>{};
    return usual;
}

// The dialog opens without its browser, which comes later with lateContent.
Dialog Desktop::withLateContent(json& dialog, const std::string& suffix, const std::string& bar) {
    Dialog late;
    // The dialog has been renamed by now, so the holder gets its new id last and nothing adds a
    // second suffix.
    json* holder = removeBrowser(dialog, late.lateBrowser);
    // Without a browser there is nothing to delay: lateBrowser stays null and the callers treat
    // the dialog as complete.
    if (!holder) return late;
    // A known id, replacing one the holder may have had, lets the later "grow" event name the
    // place where the browser belongs.
    late.lateInto = "late" + suffix;
    (*holder)["id"] = late.lateInto;
    late.lateBar = bar;
    return late;
}

// Fills the soak's record and returns the event's description of the same application. The two
// must agree, because the record is what the program is judged by.
json Desktop::newApp(SoakApp& app) {
    bool reused = false;
    const Pid pid = nextLaunchPid(reused);
    const std::string name = "App " + std::to_string(pid);
    app.reusedPid = reused;
    app.launchedAt = sim::now();
    app.record = {pid, "/Applications/" + name + ".app", 0, name};
    app.bundleIsApp = true;
    // One draw decides, so an application has at most one of these oddities; 6 to 19, 14 draws in
    // 20, leave it ordinary. A bundle ending in ".APP" is recorded as no application, while one
    // with a trailing slash still is.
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
    // Starts at false so that noteRegistration() below decides it from the kind drawn.
    app.everRegisters = false;
    const auto orNull = [](const std::optional<std::string>& text) {
        return text ? json(*text) : json(nullptr);
    };
    json written = {{"pid", pid},
                    {"name", orNull(app.record.localizedName)},
                    {"bundle", orNull(app.record.bundleURLPath)},
                    {"policy", app.record.activationPolicy}};
    pace(app, written);
    app.observerFails = random_.chance(0.05);
    written["observer"] = app.observerFails ? "fail" : "ok";
    const std::size_t kind = random_.below(10);
    // Seven in ten accept, and the other three kinds get one in ten each.
    const Registration registration = kind < 7    ? Registration::accepts
                                      : kind == 7 ? Registration::refuses
                                      : kind == 8 ? Registration::flaky
                                                  : Registration::windowOnly;
    written["notifications"] = registrationResults(registration);
    noteRegistration(app, registration);
    // Some applications come up with a window already open.
    written["windows"] = json::array();
    if (random_.chance(0.5))
        written["windows"].push_back(renamed(templates().document, nextSuffix()));
    return written;
}

bool Desktop::launch() {
    if (running_.size() >= kMostRunning) return false;
    SoakApp app;
    apply("launch", newApp(app));
    const Pid pid = app.record.processIdentifier;
    // Asked after the event, when the window the application may have come up with exists as a
    // node.
    app.documents = sim::windowsOf(pid);
    running_[pid] = std::move(app);
    return true;
}

bool Desktop::quit(bool withNotification) {
    SoakApp* app = pickApp(anyApp);
    if (!app) return false;
    // Copied, because app points into the entry erased below. The quit is stamped after apply(),
    // so its time is that of the event itself.
    const Pid pid = app->record.processIdentifier;
    apply(withNotification ? "terminate" : "vanish", pid);
    quit_[pid] = {sim::now(), withNotification};
    running_.erase(pid);
    return true;
}

bool Desktop::activate() {
    SoakApp* app = pickApp(anyApp);
    if (!app) return false;
    // Nothing here resets this: once activated, an application stays eligible for observation
    // whatever its activation policy.
    app->activated = true;
    apply("activate", app->record.processIdentifier);
    return true;
}

bool Desktop::toggleUnresponsive() {
    SoakApp* app = pickApp(anyApp);
    if (!app) return false;
    const auto unresponsive =
        std::count_if(running_.begin(), running_.end(),
                      [](const auto& entry) { return entry.second.unresponsive; });
    // The limit holds only for turning one more unresponsive; at the limit an unresponsive
    // application can still be turned back.
    if (!app->unresponsive && static_cast<std::size_t>(unresponsive) >= kMostUnresponsive) {
        return false;
    }
    app->unresponsive = !app->unresponsive;
    // Not restored when the application answers again, as a registration may have failed
    // meanwhile.
    if (app->unresponsive) app->alwaysRegisters = false;
    apply("unresponsive", {{"pid", app->record.processIdentifier}, {"value", app->unresponsive}});
    return true;
}

bool Desktop::changeRegistration() {
    SoakApp* app = pickApp(anyApp);
    if (!app) return false;
    // The 4 has to match the number of Registration kinds.
    const Registration next = static_cast<Registration>(random_.below(4));
    apply("registrations",
          {{"pid", app->record.processIdentifier}, {"notifications", registrationResults(next)}});
    noteRegistration(*app, next);
    return true;
}

bool Desktop::openDocument() {
    SoakApp* app = pickApp(hasRoom);
    if (!app) return false;
    const Pid pid = app->record.processIdentifier;
    apply("open", {{"pid", pid}, {"window", renamed(templates().document, nextSuffix())}});
    // The scenario appends new windows, so the last one is the document just opened.
    app->documents.push_back(scenario_.apps().at(pid).windows.back());
    return true;
}

bool Desktop::openPanel(bool columnView) {
    SoakApp* app = pickApp(hasRoom);
    if (!app) return false;
    const Pid pid = app->record.processIdentifier;
    const std::string suffix = nextSuffix();
    json panel = renamed(columnView ? templates().openColumn : templates().openList, suffix);
    const std::string bar = "open-browser-bar" + suffix;
    // One column panel in ten opens without its browser. A list panel never does, and has no bar
    // to look for either.
    Dialog dialog =
        columnView && random_.chance(0.1) ? withLateContent(panel, suffix, bar) : Dialog{};
    apply("open", {{"pid", pid}, {"window", panel}, {"notify", *announcement({kWindowCreated})}});
    dialog.node = scenario_.apps().at(pid).windows.back();
    if (columnView && dialog.lateBrowser.is_null()) dialog.bar = sim::findElement(pid, bar);
    app->dialogs.push_back(std::move(dialog));
    return true;
}

bool Desktop::openSheet(bool columnView) {
    SoakApp* app = pickApp(hasBareDocument);
    if (!app) return false;
    const Pid pid = app->record.processIdentifier;
    sim::NodePtr document;
    // The last bare document wins. hasBareDocument() has made sure there is one, so this does not
    // stay null.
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
    // Half the sheets are announced twice, as a window and as a sheet, so one sheet can reach the
    // program through two notifications.
    const bool alsoAsWindow = random_.chance(0.5);
    const auto usual = alsoAsWindow ? std::vector<std::string>{kWindowCreated, kSheetCreated}
                                    : std::vector<std::string>{kSheetCreated};
    // Serves both to address the event and to find the new sheet in the scenario afterwards.
    const int number = windowNumber(pid, document);
    apply("sheet", {{"pid", pid},
                    {"window", number},
                    {"sheet", sheet},
                    {"alsoWindowCreated", alsoAsWindow},
                    {"notify", *announcement(usual)}});
    dialog.node = scenario_.apps().at(pid).sheets.at(number).back();
    dialog.document = document;
    if (columnView && dialog.lateBrowser.is_null()) dialog.bar = sim::findElement(pid, bar);
    app->dialogs.push_back(std::move(dialog));
    return true;
}

bool Desktop::lateContent() {
    SoakApp* app = pickApp(hasLateContent);
    if (!app) return false;
    const Pid pid = app->record.processIdentifier;
    // Delivers one browser per call, to the first dialog still waiting.
    for (Dialog& dialog : app->dialogs) {
        if (dialog.lateBrowser.is_null()) continue;
        apply("grow", {{"pid", pid},
                       {"id", dialog.lateInto},
                       {"children", json::array({dialog.lateBrowser})}});
        // Null marks the content as delivered, so hasLateContent() does not offer this dialog
        // again. Only now can the bar be found, which makes the dialog open to scrollBack().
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
    const Pid pid = app->record.processIdentifier;
    // One draw covers the documents first, then the dialogs. With 2 documents and 3 dialogs it
    // runs from 0 to 4, and 3 means the dialog at 3 - 2 = 1. hasWindow() keeps the range from
    // being empty.
    const std::size_t choice = random_.below(app->documents.size() + app->dialogs.size());
    if (choice < app->documents.size()) {
        // A copy of the pointer, as the erase removes the vector's own and the sheets are still
        // compared with it afterwards.
        const sim::NodePtr document = app->documents[choice];
        apply("close", {{"pid", pid}, {"window", windowNumber(pid, document)}});
        app->documents.erase(app->documents.begin() + static_cast<long>(choice));
        std::erase_if(app->dialogs,
                      [&document](const Dialog& dialog) { return dialog.document == document; });
        return true;
    }
    const auto dialog = app->dialogs.begin() + static_cast<long>(choice - app->documents.size());
    // A sheet is not in the list of windows, so it is addressed through its document's number; a
    // panel has a number of its own.
    if (dialog->document) {
        apply("close",
              {{"pid", pid}, {"window", windowNumber(pid, dialog->document)}, {"sheet", true}});
    } else {
        apply("close", {{"pid", pid}, {"window", windowNumber(pid, dialog->node)}});
    }
    app->dialogs.erase(dialog);
    return true;
}

// The user scrolls a dialog's browser back to the left, or part of the way.
bool Desktop::scrollBack() {
    SoakApp* app = pickApp(hasColumnDialog);
    if (!app) return false;
    // Dialogs whose browser is still to come have no bar and are passed over; hasColumnDialog()
    // ensures that at least one bar is found.
    std::vector<sim::NodePtr> bars;
    for (const Dialog& dialog : app->dialogs) {
        if (dialog.bar) bars.push_back(dialog.bar);
    }
    const sim::NodePtr bar = random_.pick(bars);
    const double value = random_.chance(0.5) ? 0.0 : random_.between(0.0, 0.998);
    apply("set",
          {{"pid", app->record.processIdentifier}, {"id", sim::nameOf(bar)}, {"value", value}});
    return true;
}

// Needs no application, so unlike most of the actions above it cannot come to nothing and returns
// true.
bool Desktop::loginItemService(bool failRegister, bool failUnregister) {
    apply("loginItem", {{"failRegister", failRegister}, {"failUnregister", failUnregister}});
    return true;
}

}  // namespace tarvello::soak
