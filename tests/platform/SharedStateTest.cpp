/*
 * Checks that reset functions run once per resetAll, in the order they were registered, even when
 * one is registered twice.
 */
#include "platform/SharedState.h"

#include <gtest/gtest.h>

#include <string>

namespace norvalis {
namespace {

std::string order;
void resetA() { order += "a"; }
void resetB() { order += "b"; }

TEST(SharedState, ResetAllRunsEachRegisteredResetOnceInOrder)
{
    EXPECT_TRUE(SharedState::registerReset(&resetA));
    EXPECT_TRUE(SharedState::registerReset(&resetB));
    EXPECT_TRUE(SharedState::registerReset(&resetA));  // again: still once
    order.clear();
    SharedState::resetAll();
    EXPECT_EQ(order, "ab");
    // The registrations outlast a run, so a second call runs both again.
    SharedState::resetAll();
    EXPECT_EQ(order, "abab");
}

} // namespace
} // namespace norvalis
