/*
 * Checks that a Publisher calls its subscribers in the order they subscribed, for as long as their
 * Subscription objects live. A Subscription owns its place in the list, so resetting, overwriting
 * or moving it decides who hears the next send(). The harder cases change the subscribers, or
 * destroy the publisher, while send() is still running.
 */
#include "app/observable.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvello {
namespace {

class PublisherTest : public ::testing::Test {
  protected:
    // The handler keeps its own copy of name but points to the fixture, whose heard list it
    // appends to.
    std::function<void()> hears(const std::string& name) {
        return [this, name] { heard.push_back(name); };
    }

    Publisher publisher;
    std::vector<std::string> heard;
};

TEST_F(PublisherTest, EverySubscriberHearsEachSendUntilItsSubscriptionEnds) {
    auto first = std::make_optional(publisher.subscribe(hears("first")));
    const Publisher::Subscription second = publisher.subscribe(hears("second"));
    publisher.send();
    first.reset();
    publisher.send();
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second", "second"}));
}

TEST_F(PublisherTest, ASubscriptionAssignedOverAnotherEndsTheOldOne) {
    Publisher::Subscription subscription = publisher.subscribe(hears("old"));
    subscription = publisher.subscribe(hears("new"));
    publisher.send();
    EXPECT_EQ(heard, std::vector<std::string>{"new"});
}

TEST_F(PublisherTest, AMovedSubscriptionEndsOnlyOnce) {
    Publisher::Subscription moved = publisher.subscribe(hears("moved"));
    const Publisher::Subscription other = publisher.subscribe(hears("other"));
    { const Publisher::Subscription taken = std::move(moved); }
    // The block ended the subscription through taken. The emptied moved is destroyed later and
    // must have nothing left to end.
    publisher.send();
    EXPECT_EQ(heard, std::vector<std::string>{"other"});
}

// A handler may end another subscription; the ended one must not run after its owner let go.
TEST_F(PublisherTest, ASubscriptionEndedDuringASendIsNotCalledInIt) {
    std::optional<Publisher::Subscription> second;
    const Publisher::Subscription first = publisher.subscribe([this, &second] {
        heard.push_back("first");
        second.reset();
    });
    // Subscribed after first, so it is still waiting for its turn when first's handler ends it.
    second = publisher.subscribe(hears("second"));
    publisher.send();
    EXPECT_EQ(heard, std::vector<std::string>{"first"});
}

TEST_F(PublisherTest, ASubscriptionMadeDuringASendHearsOnlyTheNextOne) {
    std::optional<Publisher::Subscription> late;
    const Publisher::Subscription first = publisher.subscribe([this, &late] {
        heard.push_back("first");
        // Without the test for an empty late, the second send would replace the subscription while
        // it is due to be called.
        if (!late) late = publisher.subscribe(hears("late"));
    });
    publisher.send();
    publisher.send();
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "first", "late"}));
}

TEST(Publisher, ASubscriptionOutlivingItsPublisherEndsHarmlessly) {
    auto publisher = std::make_unique<Publisher>();
    bool heard = false;
    const Publisher::Subscription subscription = publisher->subscribe([&heard] { heard = true; });
    // The subscription is destroyed after its publisher, at the end of the test, and must not
    // reach for it then.
    publisher.reset();
    EXPECT_FALSE(heard);
}

// A subscriber may let go of the last owner of what it observes while it is told.
TEST(Publisher, AHandlerMayEndThePublisherItHears) {
    auto publisher = std::make_unique<Publisher>();
    int calls = 0;
    const Publisher::Subscription ending = publisher->subscribe([&] {
        ++calls;
        publisher.reset();
    });
    const Publisher::Subscription other = publisher->subscribe([&calls] { ++calls; });
    Publisher* const sender = publisher.get();
    sender->send();
    // The first handler destroys the publisher, yet other is still subscribed and gets its call,
    // so send() must not depend on the publisher's members by then.
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace tarvello
