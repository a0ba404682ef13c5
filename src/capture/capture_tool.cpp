#include "capture/capture_tool.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "capture/capture.h"
#include "capture/capture_json.h"
#include "platform/workspace.h"

namespace tarvello::capture {

namespace {

// Long enough to bring the application to the front and open its dialog.
constexpr double kFrontmostDelay = 5.0;

constexpr const char* kUsage =
    "usage: tarvello-capture [PID | APP-NAME] [--delay SECONDS] [--out FILE] [--scenario]\n"
    "Writes what an application's windows show through the Accessibility API, in the form\n"
    "tarvello-sim replays and explains, so that a dialog Tarvello leaves scrolled to the left\n"
    "can be looked into on any machine. Without PID or APP-NAME it takes the frontmost\n"
    "application once the delay is over: start it, bring the application to the front, open\n"
    "the dialog and wait.\n"
    "  --delay SECONDS  wait this long first (default: 5 without PID or APP-NAME, else 0)\n"
    "  --out FILE       write to FILE instead of standard output\n"
    "  --scenario       write a scenario in which the dialog appears, not just the application\n"
    "  --help, -h       show this and exit\n"
    "Privacy: the file holds the shape of the windows and nothing you wrote or named: element\n"
    "roles, subroles and orientations, the identifiers the application's developer gave its\n"
    "windows, numbers such as scroll positions, and which reads failed. It never holds titles,\n"
    "descriptions, text values, URLs, file or folder names, the application's name or path,\n"
    "or any other text of the application. Read it before you send it: it is plain JSON.\n"
    "It needs the accessibility permission of the app it runs in (Terminal, usually).\n";

constexpr const char* kNoPermission =
    "tarvello-capture: no accessibility permission. The app this runs in (Terminal, usually)\n"
    "needs it: open System Settings > Privacy & Security > Accessibility, switch that app on\n"
    "(add it with + if it is not listed), quit and reopen it, and run tarvello-capture again.\n";

struct Options {
    std::optional<std::string> target;
    std::optional<double> delay;
    std::optional<std::string> out;
    bool scenario = false;
    bool help = false;
};

std::optional<double> seconds(const std::string& text) {
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end || errno || !std::isfinite(value) || value < 0 || value > 3600) {
        return std::nullopt;
    }
    return value;
}

// The options, or the usage error.
std::string parse(const std::vector<std::string>& arguments, Options& options) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--scenario") {
            options.scenario = true;
        } else if (argument == "--delay") {
            if (!hasValue || !(options.delay = seconds(arguments[++i]))) {
                return "--delay needs a number of seconds from 0 to 3600";
            }
        } else if (argument == "--out") {
            if (!hasValue) return "--out needs a file name";
            options.out = arguments[++i];
        } else if (argument.size() > 1 && argument[0] == '-') {
            return "unknown option " + argument;
        } else if (options.target) {
            return "more than one application: " + *options.target + " and " + argument;
        } else {
            options.target = argument;
        }
    }
    return "";
}

std::optional<platform::Pid> pidIn(const std::string& text) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || errno || value < 1 || value > INT_MAX) return std::nullopt;
    return static_cast<platform::Pid>(value);
}

// The pid the target names, or why there is none.
std::string resolve(const std::string& target, platform::Pid& pid) {
    if (auto number = pidIn(target)) {
        pid = *number;
        return "";
    }
    std::vector<platform::Pid> named;
    for (const platform::RunningApplication& app : platform::runningApplications()) {
        if (app.localizedName == target) named.push_back(app.processIdentifier);
    }
    if (named.size() == 1) {
        pid = named[0];
        return "";
    }
    if (named.empty()) return "no running application is named " + target;
    std::string pids;
    for (platform::Pid each : named) pids += (pids.empty() ? "" : ", ") + std::to_string(each);
    return "several applications are named " + target + " (pids " + pids + "): give the pid";
}

std::string counted(std::size_t count, const std::string& noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string summary(const CapturedApplication& capture) {
    std::string text = "tarvello-capture: pid " + std::to_string(capture.pid) + ": ";
    if (capture.unresponsive) return text + "the application does not answer\n";
    text += counted(capture.elements.size(), "element") + " in " +
            counted(capture.windows.size(), "window");
    if (capture.depthLimitReached) text += "; deeper levels left out";
    if (capture.elementLimitReached) text += "; elements beyond the limit left out";
    return text + "\n";
}

}  // namespace

int captureMain(const std::vector<std::string>& arguments, const CaptureHost& host,
                std::ostream& out, std::ostream& err) {
    Options options;
    if (const std::string error = parse(arguments, options); !error.empty()) {
        err << "tarvello-capture: " << error << "\n" << kUsage;
        return 2;
    }
    if (options.help) {
        out << kUsage;
        return 0;
    }
    if (!platform::isProcessTrusted()) {
        err << kNoPermission;
        return 1;
    }
    const double delay = options.delay.value_or(options.target ? 0.0 : kFrontmostDelay);
    if (!options.target && delay > 0) {
        err << "tarvello-capture: capturing the frontmost application in " << delay
            << " seconds: bring it to the front and open the dialog\n";
    }
    if (delay > 0) host.wait(delay);
    platform::Pid pid = 0;
    if (options.target) {
        if (const std::string error = resolve(*options.target, pid); !error.empty()) {
            err << "tarvello-capture: " << error << "\n";
            return 1;
        }
    } else if (const std::optional<platform::Pid> frontmost = host.frontmost()) {
        pid = *frontmost;
    } else {
        err << "tarvello-capture: no application is in front\n";
        return 1;
    }
    const CapturedApplication capture = captureApplication(pid);
    const std::string text =
        toJsonText(options.scenario ? scenarioJson(capture) : applicationJson(capture));
    if (options.out) {
        std::ofstream file(*options.out);
        if (!(file << text) || !file.flush()) {
            err << "tarvello-capture: " << *options.out << ": cannot be written\n";
            return 1;
        }
    } else {
        out << text;
    }
    err << summary(capture);
    return 0;
}

}  // namespace tarvello::capture
