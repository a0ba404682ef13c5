#include "platform/sim/scheduler.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/sim/journal.h"
#include "platform/sim/world.h"

namespace tarvello::sim {

namespace {

struct PendingTask {
    double due;
    std::uint64_t sequence;
    std::uint64_t origin;
    int instance;
    std::function<void()> task;
};

// A serial queue takes its tasks in the order they fall due (ties in the order they came), as a
// delayed submission joins its queue only when its delay has passed.
bool dueLater(const PendingTask& a, const PendingTask& b) {
    return a.due > b.due || (a.due == b.due && a.sequence > b.sequence);
}

// Where a queue's next task stands among all queues: by start, then due time, then arrival.
struct HeadKey {
    double start;
    double due;
    std::uint64_t sequence;
    int queue;
    auto operator<=>(const HeadKey&) const = default;
};

struct QueueState {
    std::string label;
    double busyUntil = 0.0;
    std::vector<PendingTask> heap;  // a min-heap under dueLater
    std::optional<HeadKey> key;
};

// Each queue keeps its own heap and the set holds one entry per non-empty queue, so picking the
// next task costs a logarithm of the pending work, not a scan of it.
struct Scheduler {
    std::map<int, QueueState> queues{{kMainQueue, {"main", 0.0, {}, {}}}};
    std::set<HeadKey> heads;
    std::size_t pendingCount = 0;
    std::uint64_t nextSequence = 0;
    int nextQueue = 1;
    int runningQueue = -1;
    std::uint64_t runningTask = 0;  // its sequence + 1, so that 0 means none
    std::uint64_t runningOrigin = 0;
    int liveInstance = 1;
    bool stopped = false;
    // Pending tasks by the task that submitted them and the label of their queue.
    std::map<std::pair<std::uint64_t, std::string>, std::size_t> pendingFrom;
    std::vector<std::function<void()>> deferred;
    double clock = 0.0;
};

Scheduler& scheduler() {
    return current<Scheduler>();
}

void refreshHead(int queue, QueueState& state) {
    auto& heads = scheduler().heads;
    std::optional<HeadKey> key;
    if (!state.heap.empty()) {
        const PendingTask& head = state.heap.front();
        key = HeadKey{std::max(head.due, state.busyUntil), head.due, head.sequence, queue};
    }
    // Most pushes leave a queue's head where it was.
    if (key == state.key) return;
    if (state.key) heads.erase(*state.key);
    state.key = key;
    if (key) heads.insert(*key);
}

void runDeferred() {
    auto actions = std::move(scheduler().deferred);
    scheduler().deferred.clear();
    for (auto& action : actions) action();
}

void pushTask(int queue, PendingTask task) {
    auto& s = scheduler();
    auto& state = s.queues[queue];
    ++s.pendingFrom[{task.origin, state.label}];
    state.heap.push_back(std::move(task));
    std::push_heap(state.heap.begin(), state.heap.end(), dueLater);
    ++s.pendingCount;
    refreshHead(queue, state);
}

void push(int queue, double due, int instance, std::function<void()> task) {
    auto& s = scheduler();
    pushTask(queue, {due, s.nextSequence++, s.runningTask, instance, std::move(task)});
}

// A task of the origin leaves its queue, to run or with its instance.
void leaves(std::uint64_t origin, const std::string& label) {
    auto& pending = scheduler().pendingFrom;
    const auto found = pending.find({origin, label});
    if (--found->second > 0) return;
    pending.erase(found);
    addToJournal(OriginDone{origin, label});
}

// The start of the task that runs next; none when nothing is pending.
std::optional<double> nextStart() {
    const auto& heads = scheduler().heads;
    if (heads.empty()) return std::nullopt;
    return heads.begin()->start;
}

void runNext() {
    auto& s = scheduler();
    const HeadKey head = *s.heads.begin();
    auto& state = s.queues[head.queue];
    std::pop_heap(state.heap.begin(), state.heap.end(), dueLater);
    PendingTask task = std::move(state.heap.back());
    state.heap.pop_back();
    --s.pendingCount;
    refreshHead(head.queue, state);
    const double start = std::max(head.start, now());
    setClock(start);
    leaves(task.origin, state.label);
    s.runningQueue = head.queue;
    s.runningTask = task.sequence + 1;
    s.runningOrigin = task.origin;
    task.task();
    auto& ran = s.queues[head.queue];
    const double end = now();
    ran.busyUntil = end;
    refreshHead(head.queue, ran);
    s.runningQueue = -1;
    s.runningTask = 0;
    s.runningOrigin = 0;
    setClock(start);
    runDeferred();
    addToJournal(TaskEnded{end});
}

void runWhileStartingBy(double time) {
    runDeferred();
    auto& s = scheduler();
    for (auto start = nextStart(); !s.stopped && start && *start <= time; start = nextStart()) {
        runNext();
    }
}

}  // namespace

bool runNextTask() {
    runDeferred();
    if (scheduler().stopped || !nextStart()) return false;
    runNext();
    return true;
}

void runUntil(double time) {
    runWhileStartingBy(time);
    if (time > now() && !scheduler().stopped) setClock(time);
}

void runFor(double seconds) {
    runUntil(now() + seconds);
}

void runUntilIdle(double limit) {
    runWhileStartingBy(now() + limit);
}

std::string currentQueueLabel() {
    const int queue = scheduler().runningQueue;
    return queue < 0 ? std::string() : scheduler().queues[queue].label;
}

std::size_t pendingTaskCount() {
    return scheduler().pendingCount;
}
void stopRunning() {
    scheduler().stopped = true;
}

bool runningStopped() {
    return scheduler().stopped;
}

std::uint64_t currentTaskOrigin() {
    return scheduler().runningOrigin;
}

int currentInstance() {
    return scheduler().liveInstance;
}
void beginInstance(int instance) {
    scheduler().liveInstance = instance;
}

void dropInstanceTasks(int instance) {
    auto& s = scheduler();
    for (auto& [queue, state] : s.queues) {
        std::vector<std::uint64_t> dropped;
        s.pendingCount -= std::erase_if(state.heap, [&](const PendingTask& task) {
            if (task.instance == instance) dropped.push_back(task.origin);
            return task.instance == instance;
        });
        for (const std::uint64_t origin : dropped) leaves(origin, state.label);
        std::make_heap(state.heap.begin(), state.heap.end(), dueLater);
        refreshHead(queue, state);
    }
}

void submit(int queue, double due, std::function<void()> task) {
    push(queue, due, scheduler().liveInstance, std::move(task));
}

void submitDesktop(double due, std::function<void()> task) {
    push(kMainQueue, due, kDesktopInstance, std::move(task));
}

void afterCurrentTask(std::function<void()> action) {
    scheduler().deferred.push_back(std::move(action));
}

int makeQueue(const std::string& label) {
    auto& s = scheduler();
    const int queue = s.nextQueue++;
    s.queues[queue] = {label, 0.0, {}, {}};
    return queue;
}

void startScheduler() {
    scheduler();
}

double now() {
    return scheduler().clock;
}

void advanceClock(double seconds) {
    scheduler().clock += seconds;
}

void setClock(double seconds) {
    scheduler().clock = seconds;
}

}  // namespace tarvello::sim
