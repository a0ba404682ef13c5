/*
 * Words applications and scenario events as single lines for the timeline. describeEvent() picks
 * the sentence by the kind of the event's action and uses describeApp() for a launch. Helpers such
 * as elementSummary() and announcement() return pieces that carry their own leading space or
 * comma, so an empty piece drops out without a trace. Names and window numbers come from the
 * desktop as it stands, so describeEvent() has to run before the event is applied.
 */
#include "tell/event_text.h"

#include "platform/sim/overloaded.h"
#include "words/escaping.h"
#include "words/numbers.h"

namespace tarvello::simtool {

using nlohmann::json;
using platform::Pid;
using sim::FieldReader;
using sim::item;
using sim::member;

namespace {

// What an element of the scenario shows of itself: its role, subrole and identifier.
std::string elementSummary(const sim::ElementTree& element) {
    if (element.reference) return " (element " + *element.reference + ")";
    std::string summary;
    for (const auto* text : {&element.role, &element.subrole, &element.identifier}) {
        // Fields the scenario left out are skipped together with their comma: role AXWindow and
        // identifier open-panel without a subrole give " (AXWindow, open-panel)".
        if (*text) summary += (summary.empty() ? "" : ", ") + **text;
    }
    return summary.empty() ? "" : " (" + summary + ")";
}

std::string windowCount(const AppSetup& app) {
    return counted(app.accessibility.windows.size(), "window");
}

// The elements a tree adds: itself and all below it. A "#id" among children adds the element it
// names there; one as the scroll bar only names an element, which counts where it stands.
std::size_t elementCount(const sim::ElementTree& element) {
    if (element.reference) return 1;
    // Two plain children and a scroll bar described in place make 4 with the element itself; with
    // the bar given as a reference they make 3.
    std::size_t count = 1;
    for (const auto& child : element.children) count += elementCount(child);
    const auto& bar = element.horizontalScrollBar;
    if (bar && !bar->reference) count += elementCount(*bar);
    return count;
}

// The notifications the scenario names for a new window or sheet, when it names them.
std::string announcement(const Notify& notify) {
    // No list and an empty list differ: without a list nothing is said, while an empty one is told
    // as unannounced.
    if (!notify) return "";
    if (notify->empty()) return ", unannounced";
    std::string names;
    for (const auto& name : *notify) names += (names.empty() ? "" : " and ") + name;
    return ", announced by " + names;
}

// "-25204", or "-25204, -25204, then 0" for successive registrations.
std::string listed(const std::vector<platform::AXError>& codes) {
    std::string text;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        // The first code is tested before the last, so a lone code gets no ", then "; two read
        // "-25204, then 0".
        const char* before = i == 0 ? "" : i + 1 == codes.size() ? ", then " : ", ";
        text += before + std::to_string(codes[i]);
    }
    return text;
}

std::string nameOf(const AppSetup& app) {
    return app.name.value_or("?") + " (" + std::to_string(app.pid) + ")";
}

}  // namespace

std::string describeApp(const AppSetup& app) {
    std::string text = nameOf(app) + ": " + windowCount(app);
    if (!app.bundle) text += ", no bundle";
    if (app.policy == 1) text += ", a menu-bar agent (activation policy 1)";
    // Policy 0 goes unsaid, 1 has its own words above, and any other is told by its number.
    if (app.policy != 0 && app.policy != 1) {
        text += ", activation policy " + std::to_string(app.policy);
    }
    if (app.unresponsive) text += ", does not answer";
    if (app.observerFails) text += ", no observer can be made";
    for (const auto& [name, codes] : app.notifications) {
        // A single 0 goes unsaid, but a longer list is told even if it is all zeros. front() needs
        // the list to hold at least one code.
        if (codes.size() > 1 || codes.front() != 0) text += ", " + name + " gives " + listed(codes);
    }
    // The times from here on are told only above 0, so 0 reads the same as unset.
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
    // There is no catch-all, so a new kind of action does not compile until it has a sentence
    // here. The handlers must all return std::string, which is why bare literals are wrapped in
    // it.
    return std::visit(
        sim::Overloaded{
            [](const Launch& a) { return "launch " + describeApp(*a.app); },
            [&](const Terminate& a) { return name(a.pid) + " quits"; },
            [&](const Activate& a) { return "the user brings " + name(a.pid) + " to the front"; },
            [&](const OpenWindow& a) {
                // The window is not in the list yet, so the present size is its number: with
                // windows 0 and 1 there, it is told as window 2. at() throws for a pid the desktop
                // does not hold.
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
                return name(a.pid) +
                       (a.sheet ? " closes the sheet on window " : " closes window ") +
                       std::to_string(a.window);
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
                // Only what arrives is counted, each child with its whole tree; the element a.id
                // that receives it is not.
                std::size_t count = 0;
                for (const auto& child : a.children) count += elementCount(child);
                return "content arrives in " + a.id + " of " + name(a.pid) + ": " +
                       counted(count, "element") + ", unannounced";
            },
            [&](const SetRegistrations& a) {
                std::string text;
                for (const auto& [notification, codes] : a.notifications) {
                    text += (text.empty() ? "" : ", ") + notification + " gives " + listed(codes);
                }
                return "from now on, registering with " + name(a.pid) + ": " + text;
            },
            [](const SetLoginItemService& a) {
                std::string text;
                const auto add = [&text](const char* what, const std::optional<bool>& fails) {
                    // An unset option means no change and is skipped; true reads "fails" and false
                    // "works". With failRegister true and failUnregister unset the line ends in
                    // "registering fails", with both unset in "as it was".
                    if (!fails) return;
                    text += std::string(text.empty() ? "" : ", ") + what +
                            (*fails ? " fails" : " works");
                };
                add("registering", a.failRegister);
                add("unregistering", a.failUnregister);
                return "the system's login item service from now on: " +
                       (text.empty() ? std::string("as it was") : text);
            },
        },
        event.action);
}

}  // namespace tarvello::simtool
