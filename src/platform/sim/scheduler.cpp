#include "platform/sim/scheduler.h"

#include <algorithm>
#include <limits>
#include <map>
#include <vector>

#include "platform/sim/clock.h"

namespace tarvello::sim {

namespace {

struct PendingTask {
    int queue;
    double due;
    std::uint64_t sequence;
    std::uint64_t origin;
    int instance;
    std::function<void()> task;
};

struct QueueState {
    std::string label;
    double busyUntil = 0.0;
};

struct Scheduler {
    std::vector<PendingTask> pending;
    std::map<int, QueueState> queues{{kMainQueue, {"main", 0.0}}};
    std::uint64_t nextSequence = 0;
    int nextQueue = 1;
    int runningQueue = -1;
    std::uint64_t runningTask = 0;  // its sequence + 1, so that 0 means none
    std::uint64_t runningOrigin = 0;
    int liveInstance = 1;
    int violations = 0;
    std::function<void()> afterTask;
    std::vector<std::function<void()>> deferred;
};

Scheduler& scheduler() {
    static Scheduler instance;
    return instance;
}

double startOf(const PendingTask& task) {
    return std::max(task.due, scheduler().queues[task.queue].busyUntil);
}

// The task that starts first; ties go to the one submitted first.
std::vector<PendingTask>::iterator nextTask() {
    auto& pending = scheduler().pending;
    return std::min_element(pending.begin(), pending.end(), [](const auto& a, const auto& b) {
        const double startA = startOf(a);
        const double startB = startOf(b);
        return startA < startB || (startA == startB && a.sequence < b.sequence);
    });
}

void runDeferred() {
    auto actions = std::move(scheduler().deferred);
    scheduler().deferred.clear();
    for (auto& action : actions) action();
}

void push(int queue, double due, int instance, std::function<void()> task) {
    auto& s = scheduler();
    s.pending.push_back({queue, due, s.nextSequence++, s.runningTask, instance, std::move(task)});
}

void runTask(std::vector<PendingTask>::iterator position) {
    auto& s = scheduler();
    PendingTask task = std::move(*position);
    s.pending.erase(position);
    const double start = std::max(startOf(task), now());
    setClock(start);
    s.runningQueue = task.queue;
    s.runningTask = task.sequence + 1;
    s.runningOrigin = task.origin;
    task.task();
    s.queues[task.queue].busyUntil = now();
    s.runningQueue = -1;
    s.runningTask = 0;
    s.runningOrigin = 0;
    setClock(start);
    runDeferred();
    if (s.afterTask) s.afterTask();
}

}  // namespace

bool runNextTask() {
    runDeferred();
    if (scheduler().pending.empty()) return false;
    runTask(nextTask());
    return true;
}

void runUntil(double time) {
    runDeferred();
    auto& pending = scheduler().pending;
    while (!pending.empty()) {
        auto next = nextTask();
        if (startOf(*next) > time) break;
        runTask(next);
    }
    if (time > now()) setClock(time);
}

void runFor(double seconds) {
    runUntil(now() + seconds);
}

void runUntilIdle(double limit) {
    runDeferred();
    const double end = now() + limit;
    auto& pending = scheduler().pending;
    while (!pending.empty()) {
        auto next = nextTask();
        if (startOf(*next) > end) break;
        runTask(next);
    }
}

std::string currentQueueLabel() {
    const int queue = scheduler().runningQueue;
    return queue < 0 ? std::string() : scheduler().queues[queue].label;
}

int mainQueueViolations() {
    return scheduler().violations;
}
std::size_t pendingTaskCount() {
    return scheduler().pending.size();
}
void setAfterTaskHook(std::function<void()> hook) {
    scheduler().afterTask = std::move(hook);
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
    auto& pending = scheduler().pending;
    std::erase_if(pending,
                  [instance](const PendingTask& task) { return task.instance == instance; });
}

void submit(int queue, double due, std::function<void()> task) {
    push(queue, due, scheduler().liveInstance, std::move(task));
}

void submitWorld(double due, std::function<void()> task) {
    push(kMainQueue, due, kWorldInstance, std::move(task));
}

void afterCurrentTask(std::function<void()> action) {
    scheduler().deferred.push_back(std::move(action));
}

int makeQueue(const std::string& label) {
    auto& s = scheduler();
    const int queue = s.nextQueue++;
    s.queues[queue] = {label, 0.0};
    return queue;
}

void countMainQueueViolation() {
    ++scheduler().violations;
}

void resetScheduler() {
    scheduler() = Scheduler{};
    setClock(0.0);
}

}  // namespace tarvello::sim
