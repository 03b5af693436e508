#include "foundation/CStopWatch.h"
#include "foundation/CProgressStatus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

namespace {

// A tick counter the test moves by hand.
struct FakeTicks
{
    std::atomic<uint32_t> now{0};
    TickSource Source()
    {
        return [this] { return now.load(); };
    }
};

} // namespace

TEST(CStopWatch, ElapsedTimeIsRightAcrossTheWrapOfTheCounter)
{
    FakeTicks ticks;
    CStopWatch watch(ticks.Source());
    ticks.now = 0xFFFFFF00;
    watch.Start();
    ticks.now = 0x100;
    EXPECT_TRUE(watch.IsRunning());
    EXPECT_EQ(watch.GetElapsedMs(), 512u);
    watch.Stop();
    ticks.now = 0x5000;
    EXPECT_EQ(watch.GetElapsedMs(), 512u); // frozen at the stop
}

TEST(CStopWatch, KeepsStatisticsOfCompletedRuns)
{
    FakeTicks ticks;
    CStopWatch watch(ticks.Source());
    watch.Stop(); // without Start: nothing
    EXPECT_EQ(watch.GetRuns(), 0.0);
    EXPECT_EQ(watch.GetMinimumMs(), 0xFFFFFFFFu);

    for (const uint32_t run : {5u, 9u, 7u}) {
        watch.Start();
        ticks.now += run;
        watch.Stop();
        watch.Stop(); // a second stop counts nothing
        ticks.now += 100;
    }
    EXPECT_EQ(watch.GetRuns(), 3.0);
    EXPECT_EQ(watch.GetTotalMs(), 21.0);
    EXPECT_EQ(watch.GetMinimumMs(), 5u);
    EXPECT_EQ(watch.GetMaximumMs(), 9u);
    EXPECT_EQ(watch.GetElapsedMs(), 7u);

    watch.Reset();
    EXPECT_EQ(watch.GetRuns(), 0.0);
    EXPECT_EQ(watch.GetTotalMs(), 0.0);
    EXPECT_EQ(watch.GetMaximumMs(), 0u);
    EXPECT_EQ(watch.GetMinimumMs(), 0xFFFFFFFFu);
    EXPECT_FALSE(watch.IsRunning());
    EXPECT_EQ(watch.GetElapsedMs(), 0u);
}

// A clock whose ticks are read under its own lock (as a test instrument's frame count is), timed with
// by one thread that holds that lock and by another that does not: the watch never holds its lock
// while it reads the clock, so the two locks are taken in one order only (ThreadSanitizer's lock-order
// check sees both threads).
TEST(CStopWatch, ReadsItsTickSourceOutsideItsOwnLock)
{
    std::recursive_mutex clockLock;
    uint32_t now = 10;
    CStopWatch watch([&] {
        const std::lock_guard guard(clockLock);
        return now;
    });
    std::thread holdingTheClock([&] {
        const std::lock_guard guard(clockLock);
        watch.Start();
        now = 25;
    });
    holdingTheClock.join();
    std::thread notHoldingIt([&] {
        EXPECT_EQ(watch.GetElapsedMs(), 15u);
        watch.Stop();
    });
    notHoldingIt.join();
    EXPECT_EQ(watch.GetRuns(), 1.0);
    EXPECT_EQ(watch.GetMaximumMs(), 15u);
}

TEST(CProgressStatus, ResetClearsTheWordsAndCompletesTheRunningMeasurement)
{
    FakeTicks ticks;
    CProgressStatus progress(ticks.Source());
    progress.GetStopWatch().Start();
    progress.SetTotal(10);
    progress.IncrementCount();
    progress.SetCancel(1);
    progress.SetStatus(4, 5);
    ticks.now = 30;

    progress.Reset();
    EXPECT_EQ(progress.GetTotal(), 0u);
    EXPECT_EQ(progress.GetCount(), 0u);
    EXPECT_FALSE(progress.IsCancelled());
    uint32_t first = 9, second = 9;
    progress.GetStatus(first, second);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(second, 0u);
    EXPECT_FALSE(progress.GetStopWatch().IsRunning());
    EXPECT_EQ(progress.GetStopWatch().GetRuns(), 1.0);
    EXPECT_EQ(progress.GetStopWatch().GetTotalMs(), 30.0);
}

TEST(CProgressStatus, SetTotalRestartsTheCount)
{
    CProgressStatus progress;
    progress.SetTotal(5);
    EXPECT_EQ(progress.IncrementCount(), 1u);
    EXPECT_EQ(progress.IncrementCount(), 2u);
    progress.SetTotal(7);
    EXPECT_EQ(progress.GetTotal(), 7u);
    EXPECT_EQ(progress.GetCount(), 0u);
    progress.SetCancel(2);
    EXPECT_EQ(progress.GetCancel(), 2u);
    EXPECT_TRUE(progress.IsCancelled());
}

TEST(CProgressStatus, AWatcherNeverSeesMoreDoneThanTheTotalWhileTheWorkerStartsAgainAndAgain)
{
    CProgressStatus progress;
    std::atomic<bool> stop{false};
    // Each run as a search makes it: cleared, its total set, then one step after another.
    std::thread worker([&] {
        while (!stop) {
            progress.Reset();
            progress.SetTotal(2);
            progress.IncrementCount();
            progress.IncrementCount();
        }
    });
    uint32_t torn = 0;
    for (int look = 0; look < 200000; ++look) {
        uint32_t total = 0;
        uint32_t count = 0;
        progress.GetProgress(total, count);
        torn += count > total ? 1 : 0;
    }
    stop = true;
    worker.join();
    EXPECT_EQ(torn, 0u);
}

TEST(CProgressStatus, AWatcherOnAnotherThreadSeesProgressAndCancelsTheWorker)
{
    CProgressStatus progress;
    progress.SetTotal(0xFFFFFFFF);
    std::atomic<bool> sawCancel{false};
    std::thread worker([&] {
        while (progress.GetCount() < progress.GetTotal()) {
            if (progress.IsCancelled()) {
                sawCancel = true;
                return;
            }
            progress.IncrementCount();
        }
    });
    // The watcher polls as a progress dialog would, then cancels.
    while (progress.GetCount() < 1000) {
        std::this_thread::yield();
    }
    progress.SetCancel(1);
    worker.join();
    EXPECT_TRUE(sawCancel);
    const uint32_t stoppedAt = progress.GetCount();
    EXPECT_GE(stoppedAt, 1000u);
    EXPECT_LT(stoppedAt, progress.GetTotal());
}
