#include "soak.h"

#include <functional>
#include <iomanip>
#include <sstream>

#include "app/model.h"
#include "checks.h"
#include "desktop.h"
#include "main/entry.h"
#include "main/sim/program_instance.h"
#include "platform/sim/accessibility_control.h"
#include "platform/sim/journal.h"
#include "platform/sim/login_item_control.h"
#include "platform/sim/process_control.h"
#include "platform/sim/scheduler.h"
#include "platform/sim/ui_control.h"
#include "platform/sim/world.h"
#include "scenario_file.h"

namespace tarvello::soak {

namespace {

using nlohmann::json;

constexpr int kApplicationsAtStart = 4;
constexpr double kLongestGap = 0.6;
constexpr double kShortGap = 0.04;
constexpr int kEventsBetweenQuietSpells = 50;
// Long enough for a resync behind unresponsive applications, or a relaunch and its resync.
constexpr double kQuietSpell = 7.0;
// Half-second steps in which checks still running may finish after a quiet spell.
constexpr int kCatchUpSteps = 20;

struct Event {
    // Also the key in the report's eventCounts, so two entries with one name would share a count.
    const char* name;
    // Relative, not a percentage: pick divides the draw by the table's total, so a new entry makes
    // the others rarer.
    double weight;
    std::function<bool()> apply;  // false: nothing it could act on
};

class Soak {
  public:
    Soak(const Options& options, ScenarioFile& scenario)
        : random_(options.seed),
          desktop_(random_, [&scenario](const json& event) { scenario.add(event); }),
          checks_(desktop_, user_, options.extraCheck),
          scenario_(scenario) {}

    Report run(int count);

  private:
    std::vector<Event> events();
    const Event& pick(const std::vector<Event>& table);
    const Event& next(const std::vector<Event>& table);
    bool choose(const std::string& item);
    bool switchFixer(bool from, bool to);
    bool switchLaunchAtLogin(bool to);
    bool restartFromHelp();
    bool setPermission(bool granted);
    double gap();
    void quietSpell();

    Random random_;
    Desktop desktop_;
    UserChoices user_;
    Checks checks_;
    ScenarioFile& scenario_;
};

std::vector<Event> Soak::events() {
    Desktop& d = desktop_;
    return {
        {"launch", 8, [&d] { return d.launch(); }},
        {"quit", 3, [&d] { return d.quit(true); }},
        {"quit without notification", 2, [&d] { return d.quit(false); }},
        {"activate", 4, [&d] { return d.activate(); }},
        {"unresponsive or back", 2, [&d] { return d.toggleUnresponsive(); }},
        {"notifications refused or accepted", 1, [&d] { return d.changeRegistration(); }},
        {"document window", 5, [&d] { return d.openDocument(); }},
        {"open panel, column view", 5, [&d] { return d.openPanel(true); }},
        {"open panel, list view", 2, [&d] { return d.openPanel(false); }},
        {"save sheet, column view", 6, [&d] { return d.openSheet(true); }},
        {"save sheet, list view", 2, [&d] { return d.openSheet(false); }},
        {"close", 8, [&d] { return d.closeWindow(); }},
        {"scroll back", 6, [&d] { return d.scrollBack(); }},
        {"late content arrives", 3, [&d] { return d.lateContent(); }},
        {"fixer switched off", 2, [this] { return switchFixer(true, false); }},
        {"fixer switched on", 6, [this] { return switchFixer(false, true); }},
        {"login item switched", 2, [this] { return switchLaunchAtLogin(random_.chance(0.5)); }},
        {"login item service fails or recovers", 1,
         [this, &d] {
             const bool failRegister = random_.chance(0.4);
             return d.loginItemService(failRegister, random_.chance(0.4));
         }},
        {"permission withdrawn", 0.4, [this] { return setPermission(false); }},
        {"permission granted", 3, [this] { return setPermission(true); }},
        {"restart from help", 0.3, [this] { return restartFromHelp(); }},
        {"pause", 3,
         [this] {
             sim::runFor(random_.between(1.5, 4.0));
             return true;
         }},
    };
}

// Subtracts weights until the draw falls inside an entry: 9.5 passes launch (8), leaves 1.5 and
// lands in quit (3).
const Event& Soak::pick(const std::vector<Event>& table) {
    double total = 0.0;
    for (const Event& event : table) total += event.weight;
    double draw = random_.between(0.0, total);
    for (const Event& event : table) {
        if (draw < event.weight) return event;
        draw -= event.weight;
    }
    // Reached when rounding leaves the draw at or past the last weight.
    return table.back();
}

// Draws until an event finds something to act on; a pause always does.
const Event& Soak::next(const std::vector<Event>& table) {
    // The event has already taken effect when this returns. Draws that found nothing advance
    // random_ too, so what apply answers shapes the rest of the run.
    for (;;) {
        const Event& event = pick(table);
        if (event.apply()) return event;
    }
}

// The user chooses the menu item, as a scenario's `menu` does; false when it is not there.
bool Soak::choose(const std::string& item) {
    return desktop_.apply("menu", item).empty();
}

// Whether the menu, as last rendered, shows the toggle on. A toggle reads as the menu shows it:
// a choice made before the menu has caught up with the last one sets what the menu showed.
std::optional<bool> shownOn(const std::string& title) {
    if (!sim::applicationInstalled()) return std::nullopt;
    for (const ui::View& row : sim::menuContent().children) {
        if (row.kind == ui::ViewKind::toggle && sim::controlTitle(row) == title) return row.isOn;
    }
    return std::nullopt;
}

// The user sets the switch to `to`, seeing it at `from`: "Enabled" toggles.
bool Soak::switchFixer(bool from, bool to) {
    if (user_.switchedOn != from || from == to) return false;
    const auto seen = [from] { return shownOn("Enabled") == from; };
    if (!desktop_.apply("menu", "Enabled", seen).empty()) return false;
    user_.switchedOn = to;
    return true;
}

// "Launch at Login" toggles: it is chosen only when the menu shows it the other way.
bool Soak::switchLaunchAtLogin(bool to) {
    const auto seen = [to] { return shownOn("Launch at Login") == !to; };
    return desktop_.apply("menu", "Launch at Login", seen).empty();
}

// The help window's "Restart Tarvello" sits in a disclosure entry: the user opens the window
// and the entry as needed, then clicks it.
bool Soak::restartFromHelp() {
    constexpr const char* kEntry = "It doesn't work in apps that were already open";
    constexpr const char* kRestart = "Restart Tarvello";
    if (!sim::instanceRunning()) return false;
    const auto windows = sim::windows();
    if ((windows.empty() || !windows.front()->visible) && !choose("Help…")) return false;
    if (!desktop_.apply("click", kRestart).empty()) {
        if (!desktop_.apply("click", kEntry).empty()) return false;
        return desktop_.apply("click", kRestart).empty();
    }
    return true;
}

bool Soak::setPermission(bool granted) {
    if (user_.permissionGranted == granted) return false;
    user_.permissionGranted = granted;
    desktop_.apply("permission", granted);
    return true;
}

// Mostly a moment for the program to react; now and then the next event follows at once, so
// that it lands among the checks of the last one.
double Soak::gap() {
    return random_.chance(0.3) ? random_.between(0.0, kShortGap)
                               : random_.between(0.0, kLongestGap);
}

void Soak::quietSpell() {
    sim::runFor(kQuietSpell);
    // At most 20 × 0.5 = 10 s more, so a spell lasts 7 to 17 s; whenQuiet then runs whether or not
    // the count caught up.
    for (int step = 0; step < kCatchUpSteps && !checks_.countCaughtUp(); ++step) sim::runFor(0.5);
    checks_.whenQuiet();
}

Report Soak::run(int count) {
    // The checks fold the journal as it is written, so a long soak costs the same at every event.
    const sim::JournalReader reader(
        [this](const sim::JournalEntry& entry) { checks_.take(entry); });
    user_.permissionGranted = random_.chance(0.9);
    desktop_.begin(kApplicationsAtStart, user_.permissionGranted);
    // As tarvello-sim starts it: at 0, before any event.
    startProgramInstance();
    sim::runFor(kLongestGap);
    checks_.afterEvent();

    const std::vector<Event> table = events();
    Report report;
    for (const Event& event : table) report.eventCounts[event.name] = 0;
    for (int i = 0; i < count; ++i) {
        const Event& event = next(table);
        ++report.eventCounts[event.name];
        checks_.setContext("event " + std::to_string(i + 1) + " (" + event.name + ")");
        sim::runFor(gap());
        checks_.afterEvent();
        if ((i + 1) % kEventsBetweenQuietSpells == 0) quietSpell();
    }
    quietSpell();
    const double until = sim::now();
    endProgramInstance();
    checks_.atEnd();
    scenario_.finish(until, checks_.violationCount() > 0);

    report.events = count;
    report.virtualSeconds = sim::now();
    report.instances = checks_.instances();
    report.fixedEvents = checks_.fixedEvents();
    report.writes = checks_.writes();
    report.violations = checks_.violations();
    report.violationCount = checks_.violationCount();
    return report;
}

}  // namespace

Report run(const Options& options) {
    const sim::World world;
    ScenarioFile scenario(options.scenario);
    Report report = Soak(options, scenario).run(options.events);
    report.seed = options.seed;
    return report;
}

std::string describe(const Report& report) {
    std::ostringstream out;
    out << std::fixed << std::setprecision(1);
    out << "soak, seed " << report.seed << ": " << report.events << " events in "
        << report.virtualSeconds << " s of virtual time, " << report.instances
        << " program instances\n";
    out << "  " << report.fixedEvents << " events fixed a dialog, with " << report.writes
        << " writes\n";
    // The map is sorted by name, which keeps these lines in the same order for the test that
    // compares two descriptions.
    for (const auto& [name, count] : report.eventCounts) {
        out << "  " << std::setw(6) << count << "  " << name << "\n";
    }
    if (report.violationCount == 0) {
        out << "  no violations\n";
        return out.str();
    }
    out << "  " << report.violationCount << " violations; the first:\n";
    for (const std::string& violation : report.violations) out << "    " << violation << "\n";
    return out.str();
}

}  // namespace tarvello::soak
