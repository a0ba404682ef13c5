// tarvello-sim's readers on any bytes: the scenario reader (with its check of every change of
// the desktop) and the element reader, on the same document as an application. Each gives
// either what it read or one line saying what is wrong; ASan and UBSan catch the rest.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/sim/accessibility_control.h"
#include "platform/sim/world.h"
#include "runner.h"
#include "scenario_source.h"
#include "text_format.h"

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
    const auto document = runner::parseScenarioText(text, error);
    if (!document) {
        expectMessage(error, "the JSON reader");
        return 0;
    }
    error = runner::checkScenario(*document);
    // Events read while the text is parsed must meet the same faults, in the same order.
    const std::string streamed = runner::checkScenario(runner::readScenario(text));
    if (streamed != error) {
        std::fprintf(stderr, "read from the text: \"%s\"; from the document: \"%s\"\n",
                     runner::printable(streamed).c_str(), runner::printable(error).c_str());
        std::abort();
    }
    const sim::World world;
    const sim::LoadResult loaded = sim::loadApplication(431, *document);
    if (!loaded) expectMessage(loaded.error, "the element reader");
    return 0;
}
