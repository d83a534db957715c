/*
 * Checks the order and reach of in-process notifications. Handlers are registered under an
 * observer's address and a name, and a post runs those with that name before it returns, even when
 * it is made from inside another handler. The tests record the calls in local variables and
 * compare them, also after observers are removed between posts or in the middle of one.
 */
#include "platform/NotificationCenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvalis {
namespace {

TEST(NotificationCenter, DeliversSynchronouslyAndRunsNestedPostsAtOnce)
{
    NotificationCenter center;
    std::vector<std::string> order;
    // Only the addresses matter: they identify the observers, and the values are never read.
    const int slide = 0, screen = 0;
    center.addObserver(&slide, "Slide", [&](const Notification& n) {
        order.push_back("slide begins with " + n.text);
        center.postNotificationName("NSHomeBackBg");
        order.push_back("slide ends");
    });
    center.addObserver(&screen, "NSHomeBackBg", [&](const Notification& n) {
        // A post made with only a name carries no sender.
        EXPECT_EQ(n.sender, nullptr);
        order.push_back("images changed");
    });

    center.postNotificationName("Slide", "1", &slide);
    order.push_back("post returned");

    // The nested post finishes between the two slide entries, so it is not queued until the outer
    // handler ends.
    EXPECT_EQ(order, (std::vector<std::string>{"slide begins with 1", "images changed", "slide ends", "post returned"}));
}

TEST(NotificationCenter, PostWithoutObserverDoesNothingAndNamesStayApart)
{
    NotificationCenter center;
    int calls = 0;
    const int observer = 0;
    center.addObserver(&observer, "NSClearTable", [&](const Notification&) { ++calls; });

    center.postNotificationName("NSRecordData");
    EXPECT_EQ(calls, 0);
    center.postNotificationName("NSClearTable");
    EXPECT_EQ(calls, 1);
}

TEST(NotificationCenter, CarriesTextSenderAndUserInfoAndForgetsRemovedObservers)
{
    NotificationCenter center;
    std::vector<Notification> seen;
    const int observer = 0;
    // Stores a copy, so the contents can be checked after the post is over.
    center.addObserver(&observer, "Accessory", [&](const Notification& n) { seen.push_back(n); });

    Notification posted;
    posted.name = "Accessory";
    posted.text = "0";
    posted.sender = &center;
    posted.userInfo["EAAccessoryKey"] = 42;
    center.post(posted);
    center.removeObserver(&observer);
    center.post(posted);

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, "0");
    EXPECT_EQ(seen[0].sender, &center);
    // The cast must name the stored type exactly; any other type throws.
    EXPECT_EQ(std::any_cast<int>(seen[0].userInfo.at("EAAccessoryKey")), 42);
}

// An observer removed by an earlier handler of the same post (its owner going away) is not
// called any more; one that removes itself while it runs finishes its call safely.
TEST(NotificationCenter, ObserverRemovedDuringAPostIsNotCalled)
{
    NotificationCenter center;
    const int first = 0;
    const int second = 0;
    std::vector<std::string> calls;
    center.addObserver(&first, "NSHomeBackBg", [&](const Notification&) {
        calls.push_back("first");
        center.removeObserver(&second);
        // The handler goes on using its captures after this, so its function must stay alive until
        // the call returns.
        center.removeObserver(&first);
        calls.push_back("first still running");
    });
    center.addObserver(&second, "NSHomeBackBg", [&](const Notification&) { calls.push_back("second"); });

    center.postNotificationName("NSHomeBackBg");
    // A second post shows that both removals last beyond the post in which they were made.
    center.postNotificationName("NSHomeBackBg");
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "first still running"}));
}

} // namespace
} // namespace norvalis
