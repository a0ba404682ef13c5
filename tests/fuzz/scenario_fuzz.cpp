// tarvello-sim's readers on any bytes: the scenario reader (with its check of every change of
// the desktop), the element reader on the same document as an application, and --explain on
// it as a capture, told both ways. Each gives either what it read or one line saying what is
// wrong; ASan and UBSan catch the rest.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "explain/explain.h"
#include "platform/sim/accessibility_control.h"
#include "platform/sim/world.h"
#include "read/scenario.h"
#include "run/runner.h"

namespace {

// A refusal must say what is wrong. It is one line as shown: printable() escapes any line
// break a quoted name brings.
void expectMessage(const std::string& error, const char* reader) {
    if (!error.empty()) return;
    std::fprintf(stderr, "%s refused the input without a message\n", reader);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarvello;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto document = simtool::parseScenarioText(text, error);
    if (!document) {
        expectMessage(error, "the JSON reader");
        return 0;
    }
    // Its fields, then every change of the desktop in time order: a fault is a message, so
    // only the sanitizers have something to say here.
    simtool::checkScenario(*document);
    {
        const sim::World world;
        const sim::LoadResult loaded = sim::loadApplication(431, *document);
        if (!loaded) expectMessage(loaded.error, "the element reader");
    }
    const simtool::Explanation explanation = simtool::explain(*document);
    if (explanation.error.empty()) {
        std::ostringstream text;
        simtool::printExplanation(explanation, text);
        simtool::explanationJson(explanation).dump();
    }
    return 0;
}
