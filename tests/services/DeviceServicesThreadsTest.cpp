// A worker holds the services lock for a download or a search while another thread follows and
// cancels it without that lock.

#include "DeviceServicesSupport.h"

#include "device/DeviceResultCodes.h"
#include "modbus/ModbusResultCodes.h"

#include "FaultPlan.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The worker runs through std::async, so its future carries the services' result back. If an
// assertion ends a test early, the future's destructor still blocks until the worker has returned,
// so the thread cannot outlive the fixture.
class ServicesThreads : public DeviceServicesTest
{
protected:
    // Polls the condition until it holds or five seconds passed.
    template <typename F> static bool Eventually(F&& condition)
    {
        // The deadline is looked at after a failed check, so the condition runs at least once, on
        // the calling thread.
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            std::this_thread::yield();
        }
        return true;
    }

    // An instrument whose log takes a while to download: each block answer waits 50 ms.
    void ConnectToSlowLog()
    {
        velsim::InstrumentDescription desc = Instrument(1);
        // More rows mean more blocks, and the delay on each one stretches the transfer long enough
        // for another thread to observe it.
        desc.logs.front().generatedRows = 600;
        Serve(desc);
        velsim::FaultRule slow;
        std::string error;
        // A fatal assertion here returns from this helper and not from the test, which is why the
        // callers wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(velsim::FaultPlan::Parse("delay:50,fn=100", slow, error)) << error;
        host.Faults().Add(slow);
        ASSERT_EQ(ConnectTcp(), 0u);
    }
    std::future<uint32_t> StartDownload(const std::filesystem::path& target)
    {
        // launch::async forces a thread of its own; a deferred call would not start before get(),
        // and the polling would wait in vain. The path is captured by copy because the worker may
        // read it after this function returned.
        return std::async(std::launch::async, [this, target] {
            return services.DownloadLogFile(1, CWideString::FromUtf8(target.string()));
        });
    }
};

TEST_F(ServicesThreads, ADownloadIsFollowedFromAnotherThreadWhileItHoldsTheLock)
{
    ASSERT_NO_FATAL_FAILURE(ConnectToSlowLog());
    const std::filesystem::path target = m_temp.Path() / "followed.vml";

    auto download = StartDownload(target);
    // The status answers while the download runs in the log's blocks: it takes no services lock.
    std::shared_ptr<TWSystem::CDeviceComm> device = services.GetDevice();
    uint16_t percent = 0;
    uint32_t total = 0, done = 0, stage = 0, result = 0;
    double seconds = 0;
    // All three must hold in one poll. The worker's future is asked last, so a time-out there
    // proves that the status was answered while the download was still running.
    ASSERT_TRUE(Eventually([&] {
        return services.GetTransferStatus(percent, total, done, stage, seconds, result) == 0 &&
               device->GetTransferStage() >= 2 && download.wait_for(0s) == std::future_status::timeout;
    }));
    // Success is judged by bit 31 alone, so a nonzero code without it passes too.
    EXPECT_EQ(download.get() & 0x80000000u, 0u);
    EXPECT_TRUE(std::filesystem::exists(target));
}

TEST_F(ServicesThreads, ADownloadIsCancelledFromAnotherThread)
{
    ASSERT_NO_FATAL_FAILURE(ConnectToSlowLog());
    const std::filesystem::path target = m_temp.Path() / "cancelled.vml";

    auto download = StartDownload(target);
    std::shared_ptr<TWSystem::CDeviceComm> device = services.GetDevice();
    // Waiting for stage 2 makes the cancel hit a running transfer and not one that has yet to
    // begin.
    ASSERT_TRUE(Eventually([&] { return device->IsTransferActive() && device->GetTransferStage() >= 2; }));
    EXPECT_EQ(services.CancelTransfer(), 0u);
    // get() returns after the worker has finished, so the checks below see the final state: no
    // file left at the target, the connection kept.
    EXPECT_EQ(download.get(), kDevCancelled);
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_TRUE(services.IsConnected());
}

TEST_F(ServicesThreads, ACancelledSearchLeavesTheDefaults)
{
    velsim::InstrumentDescription desc = Instrument(1);
    desc.device.address = 200; // far along the walk
    ServeOnPty(desc, velsim::Framing::Rtu);
    CConnectionParams found;
    // The worker writes through a reference to found, which is declared before the future and so
    // outlives it. It is read after get(), when the worker no longer touches it.
    auto search =
        std::async(std::launch::async, [&] { return services.SearchForDevice(kFirstExtraPort, found); });
    uint32_t total = 0, count = 0;
    ASSERT_TRUE(Eventually([&] { return services.GetSearchProgress(total, count) > 0; }));
    // The walk still has steps left, so the cancel meets an unfinished search.
    EXPECT_GT(total, count);
    services.CancelSearch();
    EXPECT_EQ(search.get(), kMbSearchCancelled);
    EXPECT_EQ(found.deviceAddress, CConnectionParams().deviceAddress);
    EXPECT_EQ(found.serialPort, CConnectionParams().serialPort);
    EXPECT_FALSE(services.IsConnected());
}

} // namespace
