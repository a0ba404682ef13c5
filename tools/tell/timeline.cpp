#include "tell/timeline.h"

#include "main/sim/program_snapshot.h"
#include "platform/sim/accessibility_control.h"
#include "platform/sim/journal.h"
#include "platform/sim/overloaded.h"
#include "platform/sim/scheduler.h"
#include "tell/event_text.h"
#include "tell/line_diff.h"
#include "words/error_names.h"
#include "words/escaping.h"
#include "words/numbers.h"
#include "words/wrapping.h"

namespace tarvello::simtool {

using nlohmann::json;
using platform::Pid;
using sim::FieldReader;
using sim::item;
using sim::member;

namespace {

constexpr const char* kIndent = "             ";
// Of a block's lines after the indent, so the timeline reads in a terminal of 100 columns.
constexpr std::size_t kWidth = 86;

// One attach: the observer's creation, then each notification it tried to register.
struct Attempt {
    double time = 0.0;
    Pid pid = 0;
    platform::AXError create = 0;
    std::vector<platform::AXError> registrations;
};

// What ends a run of requests, so that its attaches are told before what follows: whatever
// else the program did, save the fix steps that end no candidate and the traced platform
// calls; not the run's own milestones nor what the hosts show.
bool endsRequests(const sim::Happening& what) {
    return std::visit(sim::Overloaded{
                          [](const sim::FixTraceEntry& step) { return toldStep(step.step); },
                          [](const sim::Prompt&) { return true; },
                          [](const sim::Output&) { return true; },
                          [](const sim::Write&) { return true; },
                          [](const sim::LoginItemCall&) { return true; },
                          [](const sim::DefaultsWrite&) { return true; },
                          [](const sim::LaunchProcessCall&) { return true; },
                          [](const sim::URLOpened&) { return true; },
                          [](const sim::FilesRevealed&) { return true; },
                          [](const sim::UiCall&) { return true; },
                          [](const sim::LaunchAnnounced&) { return true; },
                          [](const auto&) { return false; },
                      },
                      what);
}

bool registered(platform::AXError code) {
    return code == 0 || code == platform::kAXErrorNotificationAlreadyRegistered;
}

std::vector<Attempt> attempts(const std::vector<Timeline::TimedRequest>& requests) {
    std::vector<Attempt> found;
    for (const auto& [time, request] : requests) {
        if (request.operation == "observerCreate") {
            found.push_back({time, request.pid, request.result, {}});
        } else if (request.operation == "observerAddNotification" && !found.empty() &&
                   found.back().pid == request.pid) {
            found.back().registrations.push_back(request.result);
        }
    }
    return found;
}

// The program's count for pid.
std::optional<std::int64_t> failuresInARow(Pid pid) {
    const auto program = programSnapshot();
    if (!program) return std::nullopt;
    const auto found = program->failures.find(pid);
    if (found == program->failures.end()) return std::nullopt;
    return found->second;
}

std::string codes(const std::vector<platform::AXError>& results) {
    std::string text;
    for (const auto code : results) text += (text.empty() ? "" : ", ") + errorCode(code);
    return text;
}

std::string words(const std::vector<std::string>& list) {
    std::string text;
    for (const auto& word : list) text += (text.empty() ? "" : " ") + word;
    return text;
}

std::string withoutBold(const std::string& text) {
    std::string out = text;
    for (auto at = out.find("**"); at != std::string::npos; at = out.find("**", at)) {
        out.erase(at, 2);
    }
    return out;
}

// Each "**" switches bold on or off; a piece of a wrapped line ends with bold off and the next
// one takes it up again, so no line leaves the terminal in bold.
std::string styledBold(const std::string& piece, bool& inBold) {
    constexpr const char* kOn = "\x1b[1m";
    constexpr const char* kOff = "\x1b[22m";
    std::string out = inBold ? kOn : "";
    for (std::size_t at = 0; at < piece.size();) {
        if (piece.compare(at, 2, "**") == 0) {
            inBold = !inBold;
            out += inBold ? kOn : kOff;
            at += 2;
        } else {
            out += piece[at++];
        }
    }
    return inBold ? out + kOff : out;
}

std::string loginItemCall(const std::string& call, bool succeeded) {
    const std::string outcome = succeeded ? "done" : "the system refuses";
    if (call == "registerLoginItem") return "Tarvello registers its login item: " + outcome;
    return "Tarvello unregisters its login item: " + outcome;
}

}  // namespace

bool isObserverRequest(const sim::Request& request) {
    return request.operation == "observerCreate" || request.operation == "observerAddNotification";
}

Timeline::Timeline(std::ostream& out, const Scenario& scenario, const ScenarioDesktop& desktop,
                   bool bold)
    : out_(out), scenario_(scenario), desktop_(desktop), bold_(bold) {}

void Timeline::line(const std::string& text) {
    line(taskEnd_.value_or(sim::now()), text);
}

// The run's milestones are told as they come, after what came before them; the rest waits for
// the next one. What a task left behind shows when the task returned, which a slow request
// makes later than when it began.
void Timeline::take(const sim::JournalEntry& entry) {
    std::visit(
        sim::Overloaded{
            [this](const sim::DesktopEvent& applied) { event(scenario_.events.at(applied.index)); },
            [this](const sim::Unperformed& action) { line("  nothing happens: " + action.why); },
            [this](const sim::InstanceStarted& started) {
                catchUp();
                instanceStarted(started.arguments);
            },
            [this, &entry](const sim::InstanceEnding&) {
                running_ = false;
                catchUp();
                instanceEnding();
                shown_.take(entry);
            },
            [this](const sim::TaskEnded& ended) {
                taskEnd_ = ended.end;
                catchUp();
                taskEnd_.reset();
            },
            [this, &entry](const auto&) { untold_.push_back(entry); },
        },
        entry.what);
}

void Timeline::line(double time, const std::string& text) {
    const std::string at = milliseconds(time);
    out_ << std::string(at.size() < 9 ? 9 - at.size() : 0, ' ') << at << "  " << printable(text)
         << "\n";
}

void Timeline::block(const std::string& title, const std::vector<std::string>& lines) {
    line(title);
    for (const auto& text : lines) {
        const std::string shown = printable(text);
        bool inBold = false;
        for (const auto& piece : wrapped(bold_ ? shown : withoutBold(shown), kWidth)) {
            out_ << kIndent << (bold_ ? styledBold(piece, inBold) : piece) << "\n";
        }
    }
}

void Timeline::intro(const std::string& title) {
    out_ << "Tarvello on the simulated desktop: " << printable(title) << ", until "
         << milliseconds(scenario_.until) << " s\n";
    line(scenario_.permission ? "Tarvello holds the accessibility permission"
                              : "Tarvello does not have the accessibility permission");
    for (const auto& [key, value] : scenario_.defaults.items()) {
        line("user default " + key + " = " + value.dump());
    }
    if (scenario_.loginItem.status != 0) {
        line("login item status " + std::to_string(scenario_.loginItem.status));
    }
    for (const AppSetup& app : scenario_.apps) line("running: " + describeApp(app));
}

void Timeline::event(const Event& event) {
    line(describeEvent(event, desktop_));
    if (const auto* open = std::get_if<OpenWindow>(&event.action)) {
        arrival(open->pid, false, "window");
    } else if (const auto* sheet = std::get_if<AddSheet>(&event.action)) {
        arrival(sheet->pid, sheet->alsoWindowCreated, "sheet");
    }
}

// Why a new window or sheet will go unfixed, where the cause is not in the window itself.
void Timeline::arrival(Pid pid, bool alsoAsWindow, const std::string& what) {
    const auto program = running_ ? programSnapshot() : std::nullopt;
    if (!program) return;
    if (!program->enabled) {
        line("  Tarvello leaves the " + what +
             " alone: it is switched off (“Enabled” in the menu)");
        return;
    }
    const char* notification = what == "sheet" ? "AXSheetCreated" : "AXWindowCreated";
    if (sim::listeners(pid, notification) > 0 ||
        (alsoAsWindow && sim::listeners(pid, "AXWindowCreated") > 0)) {
        due_.try_emplace(pid, sim::now());
        return;
    }
    line("  Tarvello is not told of the " + what + ": it does not observe " +
         desktop_.appName(pid));
}

void Timeline::instanceStarted(const std::vector<std::string>& arguments) {
    running_ = true;
    ++instances_;
    line("Tarvello starts (instance " + std::to_string(instances_) + ")" +
         (arguments.empty() ? "" : " with " + words(arguments)));
}

void Timeline::instanceEnding() {
    neverChecked();
    queueWait_ = {};
    line("Tarvello ends (instance " + std::to_string(instances_) + ")");
    menu_.clear();
    icon_ = -1.0;
    helpOpened_ = false;
    helpVisible_ = false;
}

// The numbers the scenario's named elements hold at the end, a line per application. Names
// and ids are the file's, shown as written: no markup, and a line breaks between elements only.
void Timeline::end() {
    neverChecked();
    line(running_ ? "end of the run; Tarvello is still running" : "end of the run");
    std::vector<std::string> lines;
    for (const auto& [pid, app] : desktop_.apps()) {
        std::vector<std::string> held;
        for (const std::string& id :
             app.running ? sim::elementIds(pid) : std::vector<std::string>{}) {
            const auto value = sim::numberValue(sim::findElement(pid, id));
            held.push_back(printable(id) + " " + (value ? decimal(*value) : "(no number)"));
        }
        if (held.empty()) continue;
        for (const auto& piece :
             listWrapped(printable(desktop_.appName(pid)) + ":", held, kWidth)) {
            lines.push_back(piece);
        }
    }
    if (lines.empty()) return;
    line("values at the end:");
    for (const auto& piece : lines) out_ << kIndent << piece << "\n";
}

// The journal's entries since the last call, in the order they happened, then the menu and
// the help window as they stand.
void Timeline::catchUp() {
    std::vector<sim::JournalEntry> entries = std::move(untold_);
    untold_.clear();
    for (const sim::JournalEntry& entry : entries) tell(entry);
    // The buffer goes back with its capacity: regrown from empty after every task, its large
    // blocks go back to the system and come again as fresh pages each time.
    entries.clear();
    if (untold_.empty()) untold_.swap(entries);
    attaches();
    checksFound();
    waited();
    menu();
    helpWindow();
}

void Timeline::tell(const sim::JournalEntry& entry) {
    shown_.take(entry);
    checks_.take(entry);
    const bool onMain = entry.queue.empty() || entry.queue == "main";
    if (const auto* wait = std::get_if<sim::Wait>(&entry.what)) {
        if (onMain) {
            waits_[wait->pid] += wait->seconds;
        } else {
            queueWait_ = {wait->pid, entry.time + wait->seconds};
        }
        return;
    }
    if (const auto* request = std::get_if<sim::Request>(&entry.what)) {
        if (!onMain) checksBegin(entry.time, request->pid);
        this->request(entry.time, *request);
        return;
    }
    if (!endsRequests(entry.what)) return;
    attaches();
    waited();
    std::visit(sim::Overloaded{
                   [this](const sim::Prompt&) {
                       line("the system shows its accessibility permission prompt");
                   },
                   [this](const sim::Output& output) { printed(output.text); },
                   [this, &entry](const sim::Write& write) { this->write(entry.time, write); },
                   [this](const sim::LoginItemCall& call) {
                       if (call.operation == "loginItemStatus") return;
                       line(loginItemCall(call.operation, call.succeeded));
                   },
                   [this](const sim::DefaultsWrite& write) {
                       line("user default " + write.key + " = " + (write.value ? "true" : "false"));
                   },
                   [this](const sim::LaunchProcessCall& launch) {
                       line("Tarvello runs " + shellLine(launch.executable, launch.arguments));
                   },
                   [this](const sim::URLOpened& opened) { line("the system opens " + opened.url); },
                   [this](const sim::FilesRevealed& revealed) {
                       line("Finder shows " + words(revealed.paths));
                   },
                   [this](const sim::LaunchAnnounced& announced) {
                       line("the workspace tells of the launch of " +
                            desktop_.appName(announced.pid));
                   },
                   [](const auto&) {},
               },
               entry.what);
}

// Standard output is told a whole line at a time.
void Timeline::printed(const std::string& text) {
    output_ += text;
    std::size_t start = 0;
    for (std::size_t end; (end = output_.find('\n', start)) != std::string::npos; start = end + 1) {
        line("Tarvello prints: " + output_.substr(start, end - start));
    }
    output_.erase(0, start);
}

void Timeline::attaches() {
    for (const Attempt& attempt : attempts(observerRequests_)) {
        const std::string app = desktop_.appName(attempt.pid);
        if (attempt.create != 0) {
            line(attempt.time, "Tarvello cannot make an observer for " + app + " (" +
                                   errorCode(attempt.create) + ")");
            continue;
        }
        bool ok = false;
        for (const auto code : attempt.registrations) ok = ok || registered(code);
        if (ok) {
            failedWith_.erase(attempt.pid);
            line(attempt.time, "Tarvello observes " + app + " for new windows and sheets");
            continue;
        }
        // A registration that fails the same way at every resync is told in full once.
        const std::string results = codes(attempt.registrations);
        const auto before = failedWith_.find(attempt.pid);
        std::string text = before != failedWith_.end() && before->second == results
                               ? "Tarvello's registration with " + app + " fails again"
                               : "Tarvello's registration with " + app + " fails (" + results + ")";
        failedWith_[attempt.pid] = results;
        if (const auto count = running_ ? failuresInARow(attempt.pid) : std::nullopt) {
            text += ": failure " + std::to_string(*count) + " in a row";
        }
        line(attempt.time, text);
    }
    observerRequests_.clear();
    for (const auto& [pid, unanswered] : unanswered_) {
        line(unanswered.last, "Tarvello gets no answer from " + desktop_.appName(pid) + ": " +
                                  counted(static_cast<std::size_t>(unanswered.count), "request") +
                                  " failed with " + errorCode(platform::kAXErrorCannotComplete));
    }
    unanswered_.clear();
}

void Timeline::checksFound() {
    for (const CheckFindings::Told& told : checks_.finished()) {
        const std::string notifications =
            told.notifications > 1
                ? " (" + counted(static_cast<std::size_t>(told.notifications), "notification") + ")"
                : "";
        line("Tarvello's checks of " + desktop_.appName(told.pid) + " from " +
             milliseconds(told.since) + notifications + " wrote nothing: " + told.findings);
    }
}

// A request that takes time holds up the main thread, and the menu and the icon with it.
void Timeline::waited() {
    for (const auto& [pid, seconds] : waits_) {
        if (roundedTime(seconds) == 0.0) continue;
        line("Tarvello waited " + milliseconds(seconds) + " s on " + desktop_.appName(pid) +
             " and did nothing else meanwhile");
    }
    waits_.clear();
}

// The checks run one at a time on their own queue: a notification's checks wait there behind
// those of an application that is slow to answer, and the dialog waits with them.
std::optional<Pid> Timeline::heldBehind(Pid pid, double since) const {
    if (queueWait_.pid == pid || queueWait_.until <= since) return std::nullopt;
    return queueWait_.pid;
}

void Timeline::checksBegin(double time, Pid pid) {
    const auto due = due_.find(pid);
    if (due == due_.end()) return;
    // Held up, they begin as the wait before them ends; else they were not due before.
    const auto behind = heldBehind(pid, due->second);
    if (behind && time <= queueWait_.until + 1e-9) {
        line(time, "Tarvello's checks of " + desktop_.appName(pid) + " begin " +
                       milliseconds(time - due->second) +
                       " s after its notification, behind those of " + desktop_.appName(*behind));
    }
    due_.erase(due);
}

// Checks still waiting as the instance or the run ends.
void Timeline::neverChecked() {
    for (const auto& [pid, since] : due_) {
        if (const auto behind = heldBehind(pid, since)) {
            line("Tarvello's checks of " + desktop_.appName(pid) + " have not begun " +
                 milliseconds(sim::now() - since) +
                 " s after its notification: they wait behind "
                 "those of " +
                 desktop_.appName(*behind));
        }
    }
    due_.clear();
}

void Timeline::request(double time, const sim::Request& request) {
    if (isObserverRequest(request)) {
        observerRequests_.push_back({time, request});
    } else if (request.result == platform::kAXErrorCannotComplete) {
        Unanswered& unanswered = unanswered_[request.pid];
        ++unanswered.count;
        unanswered.last = time;
    }
}

void Timeline::write(double time, const sim::Write& write) {
    const std::string app = desktop_.appName(write.pid);
    const std::string before = write.previous ? decimal(*write.previous) : "?";
    if (write.result == 0) {
        line(time, "Tarvello scrolls a dialog of " + app + " to the right edge: " + write.element +
                       " " + before + " → " + decimal(write.value));
    } else {
        line(time, "Tarvello's write to " + write.element + " of " + app + " fails (" +
                       errorCode(write.result) + ")");
    }
}

void Timeline::menu() {
    const auto& shown = shown_.menu();
    if (!shown) return;
    const double icon = shown->iconOpacity;
    if (icon != icon_) {
        line(std::string("menu-bar icon: ") + (icon >= 1.0 ? "bright" : "dimmed") + " (opacity " +
             decimal(icon) + ")");
        icon_ = icon;
    }
    const auto& rows = shown->rows;
    if (rows == menu_) return;
    if (menu_.empty()) {
        block("menu:", rows);
    } else {
        block("menu changes:", lineDiff(menu_, rows));
    }
    menu_ = rows;
}

// The help window is long: it is shown whole once, then only as changes, also when it comes
// back or a new instance opens it again.
void Timeline::helpWindow() {
    const auto& window = shown_.helpWindow();
    if (!window) return;
    if (!window->visible) {
        if (helpVisible_) line("the help window closes");
        helpVisible_ = false;
        return;
    }
    const std::vector<std::string>& lines = window->lines;
    if (!helpVisible_) {
        const std::string title =
            helpOpened_ ? "the help window comes back" : "the help window opens";
        if (help_.empty()) {
            block(title + ":", lines);
        } else if (lines == help_) {
            line(title + " as it was last shown");
        } else {
            block(title + ", changed since it was last shown:", lineDiff(help_, lines));
        }
    } else if (lines != help_) {
        block("the help window changes:", lineDiff(help_, lines));
    }
    helpOpened_ = true;
    helpVisible_ = true;
    help_ = lines;
}

}  // namespace tarvello::simtool
