#include "timeline.h"

#include "event_text.h"
#include "help_window_state.h"
#include "line_diff.h"
#include "platform/sim/accessibility_sim.h"
#include "platform/sim/clock.h"
#include "platform/sim/defaults_sim.h"
#include "platform/sim/login_item_sim.h"
#include "platform/sim/permission_sim.h"
#include "platform/sim/process_launch_sim.h"
#include "platform/sim/process_sim.h"
#include "platform/sim/ui_sim.h"
#include "text_format.h"
#include "watcher/watcher.h"

namespace tarvello::runner {

namespace {

constexpr const char* kIndent = "             ";
// Of a block's lines after the indent, so the timeline reads in a terminal of 100 columns.
constexpr std::size_t kWidth = 86;

// One attach: the observer's creation, then each notification it tried to register.
struct Attempt {
    Pid pid = 0;
    platform::AXError create = 0;
    std::vector<platform::AXError> registrations;
};

bool registered(platform::AXError code) {
    return code == 0 || code == platform::kAXErrorNotificationAlreadyRegistered;
}

bool isObserverRequest(const sim::Request& request) {
    return request.operation == "observerCreate" || request.operation == "observerAddNotification";
}

std::vector<Attempt> attempts(const std::vector<sim::Request>& requests) {
    std::vector<Attempt> found;
    for (const sim::Request& request : requests) {
        if (request.operation == "observerCreate") {
            found.push_back({request.pid, request.result, {}});
        } else if (request.operation == "observerAddNotification" && !found.empty() &&
                   found.back().pid == request.pid) {
            found.back().registrations.push_back(request.result);
        }
    }
    return found;
}

// The running instance's count for pid, read without touching it.
std::optional<std::int64_t> failuresInARow(Pid pid) {
    if (!sim::instanceRunning()) return std::nullopt;
    const auto& failures = Watcher::shared().failures;
    const auto found = failures.find(pid);
    if (found == failures.end()) return std::nullopt;
    return found->second;
}

std::string codes(const std::vector<platform::AXError>& results) {
    std::string text;
    for (const auto code : results) text += (text.empty() ? "" : ", ") + std::to_string(code);
    return text;
}

std::string words(const std::vector<std::string>& list) {
    std::string text;
    for (const auto& word : list) text += (text.empty() ? "" : " ") + word;
    return text;
}

std::string loginItemCall(const std::string& call, bool succeeded) {
    const std::string outcome = succeeded ? "done" : "the system refuses";
    if (call == "registerLoginItem") return "Tarvello registers its login item: " + outcome;
    return "Tarvello unregisters its login item: " + outcome;
}

}  // namespace

Timeline::Timeline(std::ostream& out, const Scenario& scenario, const Desktop& desktop)
    : out_(out), scenario_(scenario), desktop_(desktop) {}

void Timeline::line(const std::string& text) {
    line(sim::now(), text);
}

void Timeline::line(double time, const std::string& text) {
    const std::string at = milliseconds(time);
    out_ << std::string(at.size() < 9 ? 9 - at.size() : 0, ' ') << at << "  " << printable(text)
         << "\n";
}

void Timeline::block(const std::string& title, const std::vector<std::string>& lines) {
    line(title);
    for (const auto& text : lines) {
        for (const auto& piece : wrapped(printable(text), kWidth)) {
            out_ << kIndent << piece << "\n";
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
}

void Timeline::unperformed(const std::string& why) {
    line("  nothing happens: " + why);
}

void Timeline::instanceStarted(int number, const std::vector<std::string>& arguments) {
    catchUp();
    line("Tarvello starts (instance " + std::to_string(number) + ")" +
         (arguments.empty() ? "" : " with " + words(arguments)));
}

void Timeline::instanceEnding(int number) {
    catchUp();
    line("Tarvello ends (instance " + std::to_string(number) + ")");
    menu_.clear();
    icon_ = -1.0;
    help_.clear();
    helpVisible_ = false;
}

// The numbers the scenario's named elements hold at the end, a line per application.
void Timeline::end(bool running) {
    line(running ? "end of the run; Tarvello is still running" : "end of the run");
    std::vector<std::string> lines;
    for (const auto& [pid, app] : desktop_.apps()) {
        std::string held;
        for (const std::string& id :
             app.running ? sim::elementIds(pid) : std::vector<std::string>{}) {
            const auto value = sim::value(sim::findElement(pid, id));
            if (value) held += (held.empty() ? "" : ", ") + id + " " + decimal(*value);
        }
        if (!held.empty()) lines.push_back(desktop_.appName(pid) + ": " + held);
    }
    if (!lines.empty()) block("values at the end:", lines);
}

void Timeline::catchUp() {
    for (; prompts_ < static_cast<std::size_t>(sim::promptsShown()); ++prompts_) {
        line("the system shows its accessibility permission prompt");
    }
    stdoutLines();
    attaches();
    writes();
    settings();
    workspace();
    menu();
    helpWindow();
}

void Timeline::stdoutLines() {
    const std::string output = sim::standardOutput();
    for (std::size_t end; (end = output.find('\n', printed_)) != std::string::npos;) {
        line("Tarvello prints: " + output.substr(printed_, end - printed_));
        printed_ = end + 1;
    }
}

void Timeline::attaches() {
    for (const Attempt& attempt : attempts(observerRequests_)) {
        const std::string app = desktop_.appName(attempt.pid);
        if (attempt.create != 0) {
            line("Tarvello cannot make an observer for " + app + " (" +
                 std::to_string(attempt.create) + ")");
            continue;
        }
        bool ok = false;
        for (const auto code : attempt.registrations) ok = ok || registered(code);
        if (ok) {
            line("Tarvello observes " + app + " for new windows and sheets");
            continue;
        }
        std::string text =
            "Tarvello's registration with " + app + " fails (" + codes(attempt.registrations) + ")";
        if (const auto count = failuresInARow(attempt.pid)) {
            text += ": failure " + std::to_string(*count) + " in a row";
        }
        line(text);
    }
    observerRequests_.clear();
}

void Timeline::request(const sim::Request& request) {
    if (isObserverRequest(request)) observerRequests_.push_back(request);
}

void Timeline::writes() {
    const auto& all = sim::writes();
    for (; writes_ < all.size(); ++writes_) {
        const sim::Write& write = all[writes_];
        const std::string app = desktop_.appName(write.pid);
        const std::string before = write.previous ? decimal(*write.previous) : "?";
        if (write.result == 0) {
            line(write.time, "Tarvello scrolls a dialog of " + app + " to the right edge: " +
                                 write.element + " " + before + " → " + decimal(write.value));
        } else {
            line(write.time, "Tarvello's write to " + write.element + " of " + app + " fails (" +
                                 std::to_string(write.result) + ")");
        }
    }
}

void Timeline::settings() {
    const auto& calls = sim::loginItemCalls();
    for (; loginCalls_ < calls.size(); ++loginCalls_) {
        if (calls[loginCalls_] == "loginItemStatus") continue;
        line(loginItemCall(calls[loginCalls_], sim::loginItemCallResults()[loginCalls_]));
    }
    const auto& written = sim::defaultsWrites();
    for (; defaultsWrites_ < written.size(); ++defaultsWrites_) {
        const auto& [key, value] = written[defaultsWrites_];
        line("user default " + key + " = " + (value ? "true" : "false"));
    }
}

void Timeline::workspace() {
    const auto& launched = sim::launches();
    for (; launches_ < launched.size(); ++launches_) {
        const sim::Launch& launch = launched[launches_];
        line("Tarvello runs " + shellLine(launch.executable, launch.arguments));
    }
    const auto& urls = sim::openedURLs();
    for (; urls_ < urls.size(); ++urls_) line("the system opens " + urls[urls_]);
    const auto& revealed = sim::revealedFiles();
    for (; reveals_ < revealed.size(); ++reveals_) {
        line("Finder shows " + words(revealed[reveals_]));
    }
}

void Timeline::menu() {
    if (!sim::applicationInstalled()) return;
    const double icon = sim::menuBarLabel().modifiers.opacity;
    if (icon != icon_) {
        line(std::string("menu-bar icon: ") + (icon >= 1.0 ? "bright" : "dimmed") + " (opacity " +
             decimal(icon) + ")");
        icon_ = icon;
    }
    const auto rows = sim::menuRows();
    if (rows == menu_) return;
    if (menu_.empty()) {
        block("menu:", rows);
    } else {
        block("menu changes:", lineDiff(menu_, rows));
    }
    menu_ = rows;
}

void Timeline::helpWindow() {
    const auto window = runner::helpWindow();
    if (!window) return;
    if (!window->visible) {
        if (helpVisible_) line("the help window closes");
        helpVisible_ = false;
        return;
    }
    const auto lines = helpWindowLines(*window);
    if (!helpVisible_) {
        block(help_.empty() ? "the help window opens:" : "the help window comes back:", lines);
    } else if (lines != help_) {
        block("the help window changes:", lineDiff(help_, lines));
    }
    helpVisible_ = true;
    help_ = lines;
}

}  // namespace tarvello::runner
