#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dispatch.h"
#include "platform/sim/journal.h"
#include "platform/sim/scheduler.h"
#include "platform/sim/world.h"

namespace tarvello {
namespace {

using platform::mainQueueAsync;
using platform::SerialQueue;

class SimDispatch : public ::testing::Test {
  protected:
    sim::World world_;

    void mark(const std::string& what) {
        trace.push_back(what + "@" + std::to_string(static_cast<int>(sim::now() * 1000 + 0.5)));
    }
    std::vector<std::string> trace;
};

TEST_F(SimDispatch, DelayedTasksRunAtTheirExactTimesInDueOrder) {
    SerialQueue queue("test.q", platform::QualityOfService::userInitiated);
    for (double delay : {1.3, 0.05, 0.45}) {
        queue.asyncAfter(delay, [this] { mark("q"); });
    }
    mainQueueAsync([this] { mark("main"); });
    sim::runFor(2.0);
    EXPECT_EQ(trace, (std::vector<std::string>{"main@0", "q@50", "q@450", "q@1300"}));
    EXPECT_DOUBLE_EQ(sim::now(), 2.0);
}

TEST_F(SimDispatch, ATaskThatTakesTimeHoldsUpOnlyItsOwnQueue) {
    SerialQueue queue("slow", platform::QualityOfService::userInitiated);
    queue.asyncAfter(0.1, [this] {
        sim::advanceClock(0.5);
        mark("slow");
        mainQueueAsync([this] { mark("posted"); });
    });
    queue.asyncAfter(0.2, [this] { mark("waited"); });
    sim::submit(sim::kMainQueue, 0.3, [this] { mark("main"); });
    sim::runFor(1.0);
    EXPECT_EQ(trace,
              (std::vector<std::string>{"slow@600", "main@300", "waited@600", "posted@600"}));
}

// Tasks held up by a slow one run in the order they fell due, not the order they were queued:
// after a slow check, a check due earlier must not run late. The same holds across queues for
// tasks that can start at the same moment.
TEST_F(SimDispatch, TasksHeldUpBySlowWorkRunInDueOrder) {
    SerialQueue queue("slow", platform::QualityOfService::userInitiated);
    queue.asyncAfter(0.1, [this] {
        sim::advanceClock(0.5);
        mark("slow");
    });
    queue.asyncAfter(0.4, [this] { mark("due400"); });
    queue.asyncAfter(0.2, [this] { mark("due200"); });
    queue.asyncAfter(0.3, [this] { mark("due300"); });
    sim::submit(sim::kMainQueue, 0.6, [this] { mark("main600"); });
    sim::runFor(1.0);
    EXPECT_EQ(trace, (std::vector<std::string>{"slow@600", "due200@600", "due300@600", "due400@600",
                                               "main600@600"}));
}

TEST_F(SimDispatch, KnowsWhichQueueRunsAndTrapsMainOnlyCodeElsewhere) {
    SerialQueue queue("Tarvello.ax", platform::QualityOfService::userInitiated);
    bool onMainInSerial = true;
    bool onMainInMain = false;
    queue.asyncAfter(0, [&] {
        onMainInSerial = platform::onMainQueue();
        EXPECT_EQ(sim::currentQueueLabel(), "Tarvello.ax");
    });
    mainQueueAsync([&] {
        onMainInMain = platform::onMainQueue();
        platform::expectMainQueue();
    });
    sim::runFor(0.1);
    EXPECT_FALSE(onMainInSerial);
    EXPECT_TRUE(onMainInMain);

    queue.asyncAfter(0, [] { platform::expectMainQueue(); });
    EXPECT_DEATH(sim::runFor(0.1), "main-queue code ran on the queue \"Tarvello.ax\"");
}

// What a task queues, on any queue, carries that task as its origin; a task queued from
// outside every task has none.
TEST_F(SimDispatch, EveryTaskKnowsWhichTaskQueuedIt) {
    SerialQueue queue("q", platform::QualityOfService::userInitiated);
    std::vector<std::uint64_t> origins;
    const auto record = [&origins] { origins.push_back(sim::currentTaskOrigin()); };
    const auto fanOut = [&] {
        record();
        queue.asyncAfter(0.1, record);
        queue.asyncAfter(0.2, record);
        mainQueueAsync(record);
    };
    mainQueueAsync(fanOut);
    mainQueueAsync(fanOut);
    sim::runFor(1.0);
    ASSERT_EQ(origins.size(), 8u);
    EXPECT_EQ(origins[0], 0u);
    EXPECT_EQ(origins[1], 0u);
    const std::uint64_t first = origins[2];
    EXPECT_NE(first, 0u);
    EXPECT_NE(origins[3], first);
    EXPECT_EQ(
        std::vector<std::uint64_t>(origins.begin() + 2, origins.end()),
        (std::vector<std::uint64_t>{first, origins[3], first, origins[3], first, origins[3]}));
    EXPECT_EQ(sim::currentTaskOrigin(), 0u);
}

// The journal hears when an origin's last task leaves a queue, whether it runs or goes with its
// instance, and when each task has ended, with the time it returned.
TEST_F(SimDispatch, TheJournalHearsOfEachOriginDoneAndEachTaskEnded) {
    SerialQueue queue("q", platform::QualityOfService::userInitiated);
    std::vector<std::string> heard;
    std::uint64_t fanning = 0;
    const sim::JournalReader reader([&](const sim::JournalEntry& entry) {
        if (const auto* done = std::get_if<sim::OriginDone>(&entry.what)) {
            heard.push_back("done " + std::string(done->origin == fanning ? "fan " : "other ") +
                            done->queue);
        } else if (const auto* ended = std::get_if<sim::TaskEnded>(&entry.what)) {
            heard.push_back("ended@" + std::to_string(static_cast<int>(ended->end * 1000)));
        }
    });
    sim::beginInstance(1);
    mainQueueAsync([&] {
        queue.asyncAfter(0.1, [&] {
            fanning = sim::currentTaskOrigin();
            sim::advanceClock(0.25);
        });
        queue.asyncAfter(0.2, [] {});
        queue.asyncAfter(5.0, [] {});
    });
    sim::runNextTask();
    heard.clear();
    sim::runFor(1.0);
    sim::dropInstanceTasks(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"ended@350", "ended@350", "done fan q"}));
}

// Tasks of the desktop, which belong to no program instance, tie with the program's work by due
// time, then in the order they were submitted; what they post has them as its origin.
TEST_F(SimDispatch, DesktopTasksTieWithOtherWorkByDueTimeThenSubmission) {
    const std::vector<double> dues = {0.5, 0.5, 1.0, 1.0, 2.0};
    SerialQueue queue("q", platform::QualityOfService::userInitiated);
    const auto item = [&](std::size_t i) {
        mark("w" + std::to_string(i) + "/" + std::to_string(sim::currentTaskOrigin()));
        mainQueueAsync([&] { mark("posted/" + std::to_string(sim::currentTaskOrigin() > 0)); });
    };
    for (std::size_t i = 0; i < dues.size(); ++i) sim::submitDesktop(dues[i], [&, i] { item(i); });
    queue.asyncAfter(1.0, [this] { mark("q"); });
    sim::runFor(3.0);
    EXPECT_EQ(trace,
              (std::vector<std::string>{"w0/0@500", "w1/0@500", "posted/1@500", "posted/1@500",
                                        "w2/0@1000", "w3/0@1000", "q@1000", "posted/1@1000",
                                        "posted/1@1000", "w4/0@2000", "posted/1@2000"}));
}

TEST_F(SimDispatch, RepeatingTimerFiresEveryIntervalUntilInvalidated) {
    auto timer = platform::RepeatingTimer::schedule(2.0, [this] { mark("tick"); });
    sim::runFor(6.5);
    timer->invalidate();
    sim::runFor(10.0);
    EXPECT_EQ(trace, (std::vector<std::string>{"tick@2000", "tick@4000", "tick@6000"}));
    EXPECT_FALSE(timer->isValid());
}

TEST_F(SimDispatch, EndingAnInstanceDropsItsPendingWork) {
    sim::beginInstance(1);
    auto timer = platform::RepeatingTimer::schedule(1.0, [this] { mark("old"); });
    mainQueueAsync([this] { mark("old-main"); });
    sim::dropInstanceTasks(1);
    sim::beginInstance(2);
    mainQueueAsync([this] { mark("new"); });
    sim::runFor(3.0);
    EXPECT_EQ(trace, (std::vector<std::string>{"new@0"}));
}

}  // namespace
}  // namespace tarvello
