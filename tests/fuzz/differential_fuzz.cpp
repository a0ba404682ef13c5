// libFuzzer target: the program's fixDialogs against the dialog fix step by step
// (reference_fix.cpp), each on a fresh copy of the same generated application with the same
// answers. Aborts unless both write the same bars with the same values and outcomes, return
// the same, read children down to the same level, and the program asks exactly what the steps
// ask, in the same order, leaving out only the repeats of reads other than "AXValue".

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dialog_oracle.h"
#include "element_tree.h"
#include "platform/sim/accessibility_control.h"
#include "platform/sim/world.h"
#include "reference_fix.h"
#include "watcher/fix_dialogs.h"

namespace {

using namespace tarvello;

constexpr platform::Pid kPid = 4242;
// As in the other target: inputs whose search could visit more elements are passed over.
constexpr std::size_t kVisitBudget = 4000;

struct Run {
    bool fixed = false;
    std::vector<sim::Request> requests;
    std::vector<sim::Write> writes;
    long handlesLeft = 0;
};

[[noreturn]] void violation(const std::string& what, const fuzz::Tree& tree) {
    std::string setting;
    if (tree.permissionWithdrawn) setting += " permission withdrawn;";
    if (tree.pace) {
        setting += " latency " + std::to_string(tree.pace->latency) + " s, busy " +
                   std::to_string(tree.pace->busyAfterEvent) + " s after a window opened;";
    }
    std::fprintf(stderr, "fixDialogs differs from the steps: %s\n%s\napplication: %s\n",
                 what.c_str(), setting.c_str(), fuzz::toJson(tree).dump().c_str());
    std::abort();
}

// The tree's application (given in its JSON form) in the fresh world, set up as the tree says;
// the mark is where the call under test begins.
sim::JournalMark setUp(const fuzz::Tree& tree, const nlohmann::json& application) {
    if (!tree.noApplication) {
        const sim::LoadResult loaded = sim::loadApplication(kPid, application);
        if (!loaded) violation("the tree does not load: " + loaded.error, tree);
        if (tree.pace) {
            sim::setPace(kPid, *tree.pace);
            // Opening a window starts the application's busy spell.
            sim::openWindow(kPid, {{"id", "opened"}, {"role", "AXWindow"}}, "opened",
                            sim::Notifications(std::vector<std::string>{}));
        }
    }
    if (tree.permissionWithdrawn) {
        sim::setTrusted(true);
        sim::setTrusted(false);
    }
    return sim::journalMark();
}

using Fix = bool (*)(platform::Pid);
using FixStartingWith = bool (*)(platform::Pid, const platform::Element&);

// The full scan, or, with an element number, the fix that starts with that element.
Run runOn(const fuzz::Tree& tree, const nlohmann::json& application, Fix fix,
          FixStartingWith fixStartingWith, std::optional<std::size_t> notified) {
    // Ending the world tears the application down, which breaks the cycles among its elements.
    const sim::World world;
    const sim::JournalMark ready = setUp(tree, application);
    platform::Element element;
    // An element no window leads to is not in the application: the fix gets an empty handle.
    const sim::NodePtr node =
        notified ? sim::findElement(kPid, fuzz::elementId(*notified)) : nullptr;
    if (node) element = sim::elementFor(node);
    const long before = sim::liveHandles().total();
    Run run;
    run.fixed = notified ? fixStartingWith(kPid, element) : fix(kPid);
    run.requests = sim::requests(ready);
    run.writes = sim::writes(ready);
    run.handlesLeft = sim::liveHandles().total() - before;
    return run;
}

// The steps' requests as a fix that asks nothing twice makes them: every read but "AXValue"
// only the first time.
std::vector<sim::Request> withoutRepeats(const std::vector<sim::Request>& requests) {
    std::set<std::pair<std::string, std::string>> asked;
    std::vector<sim::Request> kept;
    for (const sim::Request& request : requests) {
        const bool repeat = request.operation == "copyAttributeValue" &&
                            request.attribute != "AXValue" &&
                            !asked.emplace(request.element, request.attribute).second;
        if (!repeat) kept.push_back(request);
    }
    return kept;
}

std::string describe(const sim::Request& request) {
    return request.operation + " " + request.element + " " + request.attribute + " -> " +
           std::to_string(request.result);
}

std::string describe(const sim::Write& write) {
    return write.element + " " + write.attribute + " = " + std::to_string(write.value) + " -> " +
           std::to_string(write.result);
}

bool same(const sim::Request& a, const sim::Request& b) {
    return a.operation == b.operation && a.element == b.element && a.attribute == b.attribute &&
           a.result == b.result;
}

bool same(const sim::Write& a, const sim::Write& b) {
    return a.element == b.element && a.attribute == b.attribute && a.value == b.value &&
           a.result == b.result;
}

template <typename Entry>
void compare(const char* what, const std::vector<Entry>& program, const std::vector<Entry>& steps,
             const fuzz::Tree& tree) {
    for (std::size_t i = 0; i < program.size() || i < steps.size(); ++i) {
        if (i < program.size() && i < steps.size() && same(program[i], steps[i])) continue;
        const std::string made = i < program.size() ? describe(program[i]) : "nothing";
        const std::string wanted = i < steps.size() ? describe(steps[i]) : "nothing";
        violation(
            std::string(what) + " " + std::to_string(i) + ": " + made + ", the steps: " + wanted,
            tree);
    }
}

// Level 0 holds the windows and the sheets among their children, as stored.
std::vector<std::size_t> searchLevels(const fuzz::Tree& tree) {
    std::vector<std::size_t> from = tree.windows;
    for (std::size_t window : tree.windows) {
        for (std::size_t child : tree.elements[window].children) {
            if (tree.elements[child].role == "AXSheet") from.push_back(child);
        }
    }
    return fuzz::levels(tree, from);
}

// The deepest level, as searchLevels counts them, of an element whose children were read; -1
// when none were.
long deepestChildrenRead(const std::vector<sim::Request>& requests,
                         const std::vector<std::size_t>& level) {
    long deepest = -1;
    for (const sim::Request& request : requests) {
        if (request.operation != "copyAttributeValue" || request.attribute != "AXChildren" ||
            request.element.size() < 2 || request.element[0] != 'e') {
            continue;
        }
        const std::size_t index = std::stoul(request.element.substr(1));
        if (index < level.size() && level[index] < level.size()) {
            deepest = std::max(deepest, static_cast<long>(level[index]));
        }
    }
    return deepest;
}

// The program against the steps, both run as the full scan or both starting with `notified`.
Run compareRuns(const fuzz::Tree& tree, const nlohmann::json& application,
                std::optional<std::size_t> notified) {
    const Run steps = runOn(tree, application, reference::fixDialogs,
                            reference::fixDialogsStartingWith, notified);
    const Run program = runOn(tree, application, fixDialogs, fixDialogsStartingWith, notified);
    if (program.handlesLeft != 0) {
        violation(std::to_string(program.handlesLeft) + " handles left", tree);
    }
    compare("write", program.writes, steps.writes, tree);
    if (program.fixed != steps.fixed) {
        violation("returned " + std::to_string(program.fixed) + ", the steps " +
                      std::to_string(steps.fixed),
                  tree);
    }
    const std::vector<std::size_t> level = searchLevels(tree);
    const long deepest = deepestChildrenRead(program.requests, level);
    const long deepestOfSteps = deepestChildrenRead(steps.requests, level);
    if (deepest != deepestOfSteps) {
        violation("read children down to level " + std::to_string(deepest) + ", the steps to " +
                      std::to_string(deepestOfSteps),
                  tree);
    }
    compare("request", program.requests, withoutRepeats(steps.requests), tree);
    return steps;
}

std::vector<std::string> sortedWrites(const Run& run) {
    std::vector<std::string> writes;
    for (const sim::Write& write : run.writes) writes.push_back(describe(write));
    std::sort(writes.begin(), writes.end());
    return writes;
}

// The notified element's own reads fail as the input's last byte but one says: bit 4 picks
// "AXParent" over "AXRole", the low four bits a fault byte (every error code, a value of the
// wrong kind), so each failure of the reads that decide whether it comes first is met often.
void faultTheNotified(fuzz::Tree& tree, std::size_t notified, std::uint8_t byte) {
    const std::optional<sim::Fault> fault = fuzz::faultOf(byte & 0x0f);
    if (!fault) return;
    tree.elements[notified].faults[(byte & 0x10) ? "AXParent" : "AXRole"] = *fault;
}

}  // namespace

// The notified element is named by the input's last byte. Starting with it changes the order of
// the writes, never the writes or the result: the full scan's are the ones to make, whatever
// the element is, wherever it lies and however the application answers.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Tree tree = fuzz::decode(data, size);
    const bool withNotified = !tree.noApplication && !tree.elements.empty() && size != 0;
    const std::size_t notified = withNotified ? data[size - 1] % tree.elements.size() : 0;
    if (withNotified && size >= 2) faultTheNotified(tree, notified, data[size - 2]);
    // The steps search from the notified element as well, which may lie below every window.
    if (fuzz::visitBound(tree, withNotified ? std::optional(notified) : std::nullopt) >
        kVisitBudget) {
        return -1;
    }
    const nlohmann::json application = fuzz::toJson(tree);
    const Run full = compareRuns(tree, application, std::nullopt);
    if (!withNotified) return 0;
    const Run first = compareRuns(tree, application, notified);
    if (sortedWrites(first) != sortedWrites(full) || first.fixed != full.fixed) {
        violation(
            "starting with " + fuzz::elementId(notified) + " wrote otherwise than the full scan",
            tree);
    }
    return 0;
}
