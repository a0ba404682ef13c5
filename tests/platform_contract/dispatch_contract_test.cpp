#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "contract_support.h"
#include "platform/dispatch.h"

namespace tarvello::contract {
namespace {

using platform::QualityOfService;
using platform::SerialQueue;

// What tasks on any thread report, read on the main thread.
class Journal {
  public:
    void add(std::string entry) {
        std::lock_guard lock(mutex_);
        entries_.push_back(std::move(entry));
    }
    std::vector<std::string> entries() const {
        std::lock_guard lock(mutex_);
        return entries_;
    }
    std::size_t size() const { return entries().size(); }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> entries_;
};

using Dispatch = ContractTest;

TEST_F(Dispatch, MainQueueTasksRunInOrderOnTheMainQueueAfterTheCurrentCode) {
    Journal journal;
    for (const char* name : {"a", "b", "c"}) {
        platform::mainQueueAsync([&journal, name] {
            journal.add(std::string(name) + (platform::onMainQueue() ? "" : " off main"));
        });
    }
    journal.add("poster");
    ASSERT_TRUE(runMainUntil([&] { return journal.size() == 4; }, 5.0));
    EXPECT_EQ(journal.entries(), (std::vector<std::string>{"poster", "a", "b", "c"}));
}

TEST_F(Dispatch, TheSerialQueueRunsOneTaskAtATimeOffTheMainQueue) {
    SerialQueue queue("contract.serial", QualityOfService::userInitiated);
    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};
    Journal journal;
    for (int i = 0; i < 4; ++i) {
        queue.asyncAfter(0.0, [&, i] {
            mostAtOnce = std::max(mostAtOnce.load(), ++running);
            occupyFor(0.02);
            journal.add(std::to_string(i) + (platform::onMainQueue() ? " on main" : ""));
            --running;
        });
    }
    ASSERT_TRUE(runMainUntil([&] { return journal.size() == 4; }, 5.0));
    EXPECT_EQ(mostAtOnce, 1);
    EXPECT_EQ(journal.entries(), (std::vector<std::string>{"0", "1", "2", "3"}));
    EXPECT_EQ(queue.label(), "contract.serial");
}

TEST_F(Dispatch, DelayedTasksRunInDueOrderNoEarlierThanDue) {
    SerialQueue queue("contract.delayed", QualityOfService::userInitiated);
    Journal journal;
    std::vector<double> ranAt(3, 0.0);
    const double start = now();
    const std::vector<double> delays{0.3, 0.1, 0.2};
    for (std::size_t i = 0; i < delays.size(); ++i) {
        queue.asyncAfter(delays[i], [&, i] {
            ranAt[i] = now() - start;
            journal.add(std::to_string(i));
        });
    }
    ASSERT_TRUE(runMainUntil([&] { return journal.size() == 3; }, 5.0));
    EXPECT_EQ(journal.entries(), (std::vector<std::string>{"1", "2", "0"}));
    for (std::size_t i = 0; i < delays.size(); ++i) {
        EXPECT_GE(ranAt[i], delays[i] - 1e-3) << "task " << i;
        EXPECT_LE(ranAt[i], delays[i] + schedulingSlack()) << "task " << i;
    }
}

TEST_F(Dispatch, DelayedTasksKeepDueOrderBehindAnOverrunningTask) {
    SerialQueue queue("contract.overrun", QualityOfService::userInitiated);
    Journal journal;
    queue.asyncAfter(0.05, [&] {
        occupyFor(0.5);
        journal.add("long");
    });
    // Both fall due while the long task runs; the later-due one is submitted first.
    queue.asyncAfter(0.3, [&] { journal.add("due 0.3"); });
    queue.asyncAfter(0.2, [&] { journal.add("due 0.2"); });
    ASSERT_TRUE(runMainUntil([&] { return journal.size() == 3; }, 5.0));
    EXPECT_EQ(journal.entries(), (std::vector<std::string>{"long", "due 0.2", "due 0.3"}));
}

TEST_F(Dispatch, RepeatingTimerFiresOnTheMainQueueEveryIntervalUntilInvalidated) {
    constexpr double kInterval = 0.2;
    std::vector<double> firedAt;
    bool offMain = false;
    const double start = now();
    auto timer = platform::RepeatingTimer::schedule(kInterval, [&] {
        offMain = offMain || !platform::onMainQueue();
        firedAt.push_back(now() - start);
    });
    EXPECT_TRUE(timer->isValid());
    ASSERT_TRUE(runMainUntil([&] { return firedAt.size() == 3; }, 5.0));
    timer->invalidate();
    EXPECT_FALSE(timer->isValid());
    runMainFor(3 * kInterval);

    EXPECT_FALSE(offMain);
    ASSERT_EQ(firedAt.size(), 3u) << "an invalidated timer fired";
    for (std::size_t i = 0; i < firedAt.size(); ++i) {
        // A run-loop timer keeps its schedule: the n-th firing is due n intervals after start.
        const double due = static_cast<double>(i + 1) * kInterval;
        EXPECT_GE(firedAt[i], due - 1e-3) << "firing " << i;
        EXPECT_LE(firedAt[i], due + kInterval * timerTolerance() + schedulingSlack())
            << "firing " << i;
    }
}

TEST_F(Dispatch, OnMainQueueTellsTheMainQueueFromASerialQueue) {
    EXPECT_TRUE(platform::onMainQueue());
    SerialQueue queue("contract.check", QualityOfService::utility);
    std::atomic<int> answer{-1};
    queue.asyncAfter(0.0, [&] { answer = platform::onMainQueue() ? 1 : 0; });
    ASSERT_TRUE(runMainUntil([&] { return answer != -1; }, 5.0));
    EXPECT_EQ(answer, 0);
}

}  // namespace
}  // namespace tarvello::contract
