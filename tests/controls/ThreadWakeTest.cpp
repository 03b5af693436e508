// A wake from a worker runs its handler later on the waker's thread, once for each wake, and sees what
// the worker left under its lock before the wake.

#include "controls/ThreadWake.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

TEST(ThreadWakeTest, AWakeFromAWorkerRunsTheHandlerOnTheWakersThreadWithWhatTheWorkerLeft)
{
    std::mutex lock;
    std::vector<int> left;
    std::vector<int> taken;
    std::vector<QThread*> handlerThreads;
    ThreadWake wake([&] {
        handlerThreads.push_back(QThread::currentThread());
        std::lock_guard guard(lock);
        taken.insert(taken.end(), left.begin(), left.end());
        left.clear();
    });
    std::thread worker([&] {
        for (int i = 1; i <= 3; ++i) {
            {
                std::lock_guard guard(lock);
                left.push_back(i);
            }
            wake.Wake();
        }
    });
    worker.join();
    // Nothing runs within Wake: the handler waits for this thread's event loop.
    EXPECT_TRUE(handlerThreads.empty());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (handlerThreads.size() < 3 && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ASSERT_EQ(handlerThreads.size(), 3u);
    for (QThread* thread : handlerThreads) {
        EXPECT_EQ(thread, QThread::currentThread());
    }
    EXPECT_EQ(taken, (std::vector<int>{1, 2, 3}));
}

TEST(ThreadWakeTest, WakesStillQueuedWhenTheWakerGoesAreDropped)
{
    int runs = 0;
    {
        ThreadWake wake([&] { ++runs; });
        std::thread worker([&] { wake.Wake(); });
        worker.join();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0);
}

} // namespace
