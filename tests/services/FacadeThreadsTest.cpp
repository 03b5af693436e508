// The facade's device reads from several threads while another thread connects and disconnects and
// the heartbeat runs: every read ends with a result code, never on a null or freed device object. The
// tsan preset runs it under ThreadSanitizer; the normal run under AddressSanitizer.

#include "FacadeTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

class FacadeThreads : public FacadeTest
{
};

TEST_F(FacadeThreads, ReadsWhileTheConnectionComesAndGoesNeverTouchAFreedDevice)
{
    SetDashboardInterval(100);
    Serve(Instrument(5)); // a sonde: level sensor view, TDS factor, coordinates
    ASSERT_EQ(facade.Connect(TcpConnection()), 0u);

    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    const auto reader = [&] {
        while (!stop.load()) {
            float level = 0.0f;
            uint16_t unit = 0;
            facade.ReadLevel(&level, &unit);
            float factor = 0.0f;
            facade.ReadTdsFactor(&factor);
            facade.GetLatitude();
            facade.GetSiteName();
            facade.GetManufactureDate();
            facade.GetSensorCount();
            facade.SupportsDataLogging();
            reads.fetch_add(1);
        }
    };
    std::vector<std::thread> readers;
    readers.emplace_back(reader);
    readers.emplace_back(reader);

    constexpr int kCycles = 6;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        const int before = reads.load();
        // Some reads overlap each state of the connection.
        while (reads.load() < before + 2) {
            std::this_thread::yield();
        }
        facade.Disconnect();
        const int disconnected = reads.load();
        while (reads.load() < disconnected + 2) {
            std::this_thread::yield();
        }
        EXPECT_EQ(facade.Connect(TcpConnection()), 0u) << cycle;
    }
    stop.store(true);
    for (std::thread& thread : readers) {
        thread.join();
    }
    facade.Disconnect();
    // Without a device every read gives the not-ready answer.
    float level = 0.0f;
    uint16_t unit = 0;
    EXPECT_EQ(facade.ReadLevel(&level, &unit), kServiceInvalidDeviceType);
    EXPECT_EQ(facade.GetSiteName(), u"");
}

} // namespace
