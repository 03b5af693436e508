/*
 * Checks that a flag and a 32-bit value start cleared, return what was set, and show a worker
 * thread's writes to the thread that joined it.
 */
#include "foundation/CLockedFlag.h"

#include <gtest/gtest.h>

#include <thread>

TEST(CLockedFlag, HoldsExactlyTrueOrFalse)
{
    CLockedFlag flag(true);
    EXPECT_TRUE(flag.Get());
    EXPECT_FALSE(flag.Set(false).Get());
    EXPECT_FALSE(CLockedFlag().Get());
}

TEST(CLockedValue, StartsAtZeroAndCarriesAValueToAnotherThread)
{
    CLockedValue value;
    EXPECT_EQ(value.Get(), 0u);
    CLockedFlag done;
    std::thread worker([&] {
        value.Set(0xFFFFFFFF);
        done.Set(true);
    });
    // Joining first guarantees that both writes have finished before they are checked.
    worker.join();
    EXPECT_TRUE(done.Get());
    EXPECT_EQ(value.Get(), 0xFFFFFFFFu);
}
