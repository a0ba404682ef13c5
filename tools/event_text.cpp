/*
 * Words the scenario's applications and events as English text. describeEvent picks a wording by
 * the action's type; the helpers for optional details return either nothing or a piece with its
 * own leading space or comma, so callers append them without checks. Names and new window numbers
 * come from the ScenarioDesktop passed in, so the text reflects the desktop as it stands at the
 * call, while a launch is described from its own setup.
 */
#include "event_text.h"

#include "platform/sim/overloaded.h"
#include "text_format.h"

namespace tarvello::simtool {

namespace {

// What an element of the scenario shows of itself: its role, subrole and identifier.
std::string elementSummary(const sim::ElementTree& element) {
    // A reference takes precedence: role, subrole and identifier are then not looked at.
    if (element.reference) return " (element " + *element.reference + ")";
    std::string summary;
    // The loop walks pointers to optionals: *text tests for a value and **text reads it. With role
    // AXSheet, no subrole and identifier open, the result is " (AXSheet, open)".
    for (const auto* text : {&element.role, &element.subrole, &element.identifier}) {
        if (*text) summary += (summary.empty() ? "" : ", ") + **text;
    }
    return summary.empty() ? "" : " (" + summary + ")";
}

std::string windowCount(const AppSetup& app) {
    return counted(app.accessibility.windows.size(), "window");
}

// The elements a tree adds: itself and all below it; a "#id" adds none.
std::size_t elementCount(const sim::ElementTree& element) {
    if (element.reference) return 0;
    std::size_t count = 1;
    for (const auto& child : element.children) count += elementCount(child);
    // The scroll bar is held apart from the children, so it needs its own step. An element with
    // two childless children and a childless scroll bar counts 1 + 2 + 1 = 4.
    if (element.horizontalScrollBar) count += elementCount(*element.horizontalScrollBar);
    return count;
}

// The notifications the scenario names for a new window or sheet, when it names them.
std::string announcement(const Notify& notify) {
    // No list and an empty list differ: the first adds no words, the second says the element comes
    // unannounced.
    if (!notify) return "";
    if (notify->empty()) return ", unannounced";
    std::string names;
    for (const auto& name : *notify) names += (names.empty() ? "" : " and ") + name;
    return ", announced by " + names;
}

std::string nameOf(const AppSetup& app) {
    return app.name.value_or("?") + " (" + std::to_string(app.pid) + ")";
}

}  // namespace

std::string onScreen(const std::string& text) {
    return "\xe2\x80\x9c" + text + "\xe2\x80\x9d";
}

std::string describeApp(const AppSetup& app) {
    // After the name and window count, a setting adds words only when it departs from the plain
    // case, so policy 0, a zero code or a zero delay is passed over.
    std::string text = nameOf(app) + ": " + windowCount(app);
    if (!app.bundle) text += ", no bundle";
    if (app.policy == 1) text += ", a menu-bar agent (activation policy 1)";
    if (app.policy != 0 && app.policy != 1) {
        text += ", activation policy " + std::to_string(app.policy);
    }
    if (app.unresponsive) text += ", does not answer";
    if (app.observerFails) text += ", no observer can be made";
    for (const auto& [name, code] : app.notifications) {
        if (code != 0) text += ", " + name + " gives " + std::to_string(code);
    }
    if (app.latency > 0) text += ", answers in " + decimal(app.latency) + " s";
    if (app.busyAfterEvent > 0) {
        text += ", busy for " + decimal(app.busyAfterEvent) + " s after each window or sheet";
    }
    if (app.refuseUntil > 0) {
        text += ", refuses registrations for " + decimal(app.refuseUntil) + " s after its start";
    }
    if (app.announcedAfter > 0) {
        text += ", announced " + decimal(app.announcedAfter) + " s after its launch";
    }
    return text;
}

std::string describeEvent(const Event& event, const ScenarioDesktop& desktop) {
    const auto name = [&desktop](Pid pid) { return desktop.appName(pid); };
    // No handler is a catch-all, so a new kind of action does not compile until it has its own
    // wording. The handlers must also share one return type, hence std::string around bare
    // literals.
    return std::visit(
        sim::Overloaded{
            [](const Launch& a) { return "launch " + describeApp(*a.app); },
            [&](const Terminate& a) { return name(a.pid) + " quits"; },
            [&](const Activate& a) { return "the user brings " + name(a.pid) + " to the front"; },
            [&](const OpenWindow& a) {
                // This counts the windows held at the call, so it matters whether the event has
                // been applied yet: with two windows before it, the text says 2 before and 3
                // after. at() throws std::out_of_range for a pid the scenario has not named.
                const auto number = desktop.apps().at(a.pid).windows.size();
                return name(a.pid) + " opens window " + std::to_string(number) +
                       elementSummary(*a.window) + announcement(a.notify);
            },
            [&](const AddSheet& a) {
                return name(a.pid) + " shows a sheet on window " + std::to_string(a.window) +
                       elementSummary(*a.sheet) +
                       (a.alsoWindowCreated ? ", which it also reports as a new window" : "") +
                       announcement(a.notify);
            },
            [&](const CloseWindow& a) {
                return name(a.pid) + " closes window " + std::to_string(a.window);
            },
            [&](const SetValue& a) {
                const std::string where = a.pid ? " in " + name(*a.pid) : "";
                return "the AXValue of " + a.id + where + " becomes " + decimal(a.value);
            },
            [](const SetPermission& a) {
                return std::string(a.granted ? "the user grants Tarvello the permission"
                                             : "the user withdraws the permission");
            },
            [](const ChooseMenuItem& a) {
                return "the user chooses " + onScreen(a.text) + " in the menu";
            },
            [](const ClickControl& a) {
                return "the user clicks " + onScreen(a.text) + " in the help window";
            },
            [](const CloseHelp&) { return std::string("the user closes the help window"); },
            [&](const Vanish& a) {
                return name(a.pid) + " vanishes: it quits without a termination notification";
            },
            [&](const SetUnresponsive& a) {
                return name(a.pid) + (a.value ? " stops answering" : " answers again");
            },
            [&](const Grow& a) {
                // Counts the new subtrees only; the element they are added to is not included.
                std::size_t count = 0;
                for (const auto& child : a.children) count += elementCount(child);
                return "content arrives in " + a.id + " of " + name(a.pid) + ": " +
                       counted(count, "element") + ", unannounced";
            },
        },
        event.action);
}

}  // namespace tarvello::simtool
