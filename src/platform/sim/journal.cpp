#include "platform/sim/journal.h"

#include <algorithm>

#include "platform/sim/scheduler.h"
#include "platform/sim/world.h"

namespace tarvello::sim {

namespace {

struct Journal {
    std::vector<JournalEntry> entries;
    std::array<std::size_t, std::variant_size_v<Happening>> counts{};
    std::vector<const std::function<void(const JournalEntry&)>*> readers;
};

Journal& state() {
    return current<Journal>();
}

}  // namespace

void addToJournal(Happening what) {
    Journal& journal = state();
    ++journal.counts[what.index()];
    JournalEntry entry{now(), currentInstance(), currentTaskOrigin(), currentQueueLabel(),
                       std::move(what)};
    if (journal.readers.empty()) {
        journal.entries.push_back(std::move(entry));
        return;
    }
    // Readers come and go between entries, never while one is taken.
    const auto readers = journal.readers;
    for (const auto* take : readers) (*take)(entry);
}

const std::vector<JournalEntry>& journal() {
    return state().entries;
}

JournalReader::JournalReader(std::function<void(const JournalEntry&)> take)
    : take_(std::move(take)) {
    state().readers.push_back(&take_);
}

JournalReader::~JournalReader() {
    std::erase(state().readers, &take_);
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
