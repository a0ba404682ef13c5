#include "platform/sim/journal.h"

#include "platform/sim/scheduler.h"
#include "platform/sim/world.h"

namespace tarvello::sim {

namespace {

struct Journal {
    std::vector<JournalEntry> entries;
    std::array<std::size_t, std::variant_size_v<Happening>> counts{};
    JournalFilter keep = keptByDefault;
};

Journal& state() {
    return current<Journal>();
}

}  // namespace

bool keptByDefault(const Happening& what) {
    return !std::holds_alternative<PlatformCall>(what) &&
           !std::holds_alternative<FixTraceEntry>(what);
}

bool keepEverything(const Happening&) {
    return true;
}

void setJournalFilter(JournalFilter keep) {
    state().keep = keep ? std::move(keep) : keptByDefault;
}

void addToJournal(Happening what) {
    Journal& journal = state();
    ++journal.counts[what.index()];
    if (!journal.keep(what)) return;
    journal.entries.push_back(
        {now(), currentInstance(), currentTaskOrigin(), currentQueueLabel(), std::move(what)});
}

const std::vector<JournalEntry>& journal() {
    return state().entries;
}

std::size_t journalCount(std::size_t kind) {
    return state().counts[kind];
}

void clearJournal(std::size_t kind) {
    Journal& journal = state();
    std::erase_if(journal.entries,
                  [kind](const JournalEntry& entry) { return entry.what.index() == kind; });
    journal.counts[kind] = 0;
}

}  // namespace tarvello::sim
