/*
 * Keeps the latest menu and help window from a stream of journal entries: a newer entry replaces
 * the older one whole, and an instance's ending clears both. Order matters, since the first window
 * shown decides which later ones count.
 */
#include "tell/shown_state.h"

#include <map>
#include <sstream>

#include "platform/sim/overloaded.h"

namespace tarvello::simtool {

namespace {

// "(checkmark.circle.fill)", the symbol a label shows, in words.
std::string namedSymbols(const std::string& text) {
    static const std::map<std::string, std::string> names = {
        {"checkmark.circle.fill", "check mark"},
        {"exclamationmark.triangle.fill", "warning sign"},
        {"hand.thumbsup.fill", "thumbs up"},
        {"pause.circle.fill", "pause sign"},
    };
    std::string out = text;
    for (const auto& [symbol, name] : names) {
        const std::string marked = "(" + symbol + ")";
        // The search resumes at the replacement and still ends, as no name put in forms a marked
        // symbol: "(pause.circle.fill)" becomes "(pause sign)".
        for (auto at = out.find(marked); at != std::string::npos; at = out.find(marked, at)) {
            out.replace(at, marked.size(), "(" + name + ")");
        }
    }
    return out;
}

std::vector<std::string> lines(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> found;
    // A final newline adds no entry, but blank lines inside are kept: "a\n\nb\n" gives "a", "" and
    // "b".
    for (std::string line; std::getline(in, line);) found.push_back(namedSymbols(line));
    return found;
}

}  // namespace

// The program has one window, the help window: the first one made in the instance.
void ShownState::take(const sim::JournalEntry& entry) {
    std::visit(sim::Overloaded{
                   [this](const sim::MenuShown& shown) { menu_ = shown; },
                   [this](const sim::WindowShown& shown) {
                       // Zero means no window yet. If window 3 is shown and then 4, 3 is kept and
                       // 4 ignored.
                       if (helpNumber_ == 0) helpNumber_ = shown.window;
                       if (shown.window != helpNumber_) return;
                       help_ = HelpWindowShown{shown.visible, lines(shown.text)};
                   },
                   [this](const sim::InstanceEnding&) {
                       menu_.reset();
                       help_.reset();
                       // Without this, the next instance's window would be ignored if its number
                       // differed.
                       helpNumber_ = 0;
                   },
                   [](const auto&) {},
               },
               entry.what);
}

}  // namespace tarvello::simtool
