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

JournalMark journalMark() {
    const Journal& journal = state();
    return {journal.entries.size(), journal.counts};
}

std::size_t keptSince(const JournalMark& since) {
    return std::min(since.kept, state().entries.size());
}

std::size_t journalCount(std::size_t kind, const JournalMark& since) {
    const std::size_t count = state().counts[kind];
    return count - std::min(since.counts[kind], count);
}

}  // namespace tarvello::sim
