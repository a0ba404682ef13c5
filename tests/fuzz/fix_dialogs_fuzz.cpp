// libFuzzer target: fixDialogs on an element tree built from the input bytes. After each run it
// aborts unless the fix wrote exactly what the oracle expects, only 1.0, read no children below
// the deepest searched level, and released every handle it took.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "dialog_oracle.h"
#include "element_tree.h"
#include "platform/sim/accessibility_control.h"
#include "platform/sim/world.h"
#include "watcher/fix_dialogs.h"

namespace {

using namespace tarvello;

constexpr platform::Pid kPid = 4242;
// Inputs whose search could visit more elements than this are passed over, so that each run
// stays short; the depth limit already keeps every other input's search small.
constexpr std::size_t kVisitBudget = 4000;

[[noreturn]] void violation(const std::string& what, const fuzz::Tree& tree) {
    std::fprintf(stderr, "fixDialogs: %s\napplication: %s\n", what.c_str(),
                 fuzz::toJson(tree).dump().c_str());
    std::abort();
}

std::optional<std::size_t> elementIndex(const std::string& name) {
    if (name.size() < 2 || name[0] != 'e') return std::nullopt;
    return std::stoul(name.substr(1));
}

void checkWrites(const fuzz::Expected& expected, bool fixed, const fuzz::Tree& tree) {
    const std::vector<sim::Write>& writes = sim::writes();
    if (writes.size() != expected.writes.size()) {
        violation(std::to_string(writes.size()) + " writes, expected " +
                      std::to_string(expected.writes.size()),
                  tree);
    }
    for (std::size_t i = 0; i < writes.size(); ++i) {
        const sim::Write& write = writes[i];
        const fuzz::ExpectedWrite& wanted = expected.writes[i];
        if (write.attribute != "AXValue" || write.value != 1.0) {
            violation("wrote " + std::to_string(write.value) + " to " + write.attribute, tree);
        }
        if (write.element != fuzz::elementId(wanted.element)) {
            violation("write " + std::to_string(i) + " went to " + write.element + ", expected " +
                          fuzz::elementId(wanted.element),
                      tree);
        }
        if ((write.result == platform::kAXErrorSuccess) != wanted.takes) {
            violation("write " + std::to_string(i) + " gave " + std::to_string(write.result), tree);
        }
    }
    if (fixed != expected.fixed) violation("returned " + std::to_string(fixed), tree);
}

void checkChildrenReads(const fuzz::Expected& expected, const fuzz::Tree& tree) {
    for (const sim::Request& request : sim::requests()) {
        if (request.operation != "copyAttributeValue" || request.attribute != "AXChildren") {
            continue;
        }
        const auto index = elementIndex(request.element);
        if (!index || !expected.childrenMayBeRead[*index]) {
            violation("read the children of " + request.element, tree);
        }
    }
}

void checkHandles(const sim::LiveHandles& before, const fuzz::Tree& tree) {
    const sim::LiveHandles after = sim::liveHandles();
    if (after.elements != before.elements || after.observers != before.observers ||
        after.runLoopSources != before.runLoopSources) {
        violation(std::to_string(after.total() - before.total()) + " handles left", tree);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Tree tree = fuzz::decode(data, size);
    if (fuzz::visitBound(tree) > kVisitBudget) return -1;
    // Ending the world tears the application down, which breaks the cycles among its elements.
    const sim::World world;
    if (!tree.noApplication) {
        const sim::LoadResult loaded = sim::loadApplication(kPid, fuzz::toJson(tree));
        if (!loaded) violation("the tree does not load: " + loaded.error, tree);
    }
    const sim::LiveHandles before = sim::liveHandles();
    const bool fixed = fixDialogs(kPid);
    checkHandles(before, tree);
    const fuzz::Expected expected = fuzz::expectedFix(tree);
    checkWrites(expected, fixed, tree);
    checkChildrenReads(expected, tree);
    return 0;
}
