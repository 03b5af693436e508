// The 4-20 mA output against the test instrument: the order of the scaling writes, holds at either end
// and their release, the output switch and the parameter by register map version.

#include "support/SimDeviceFixture.h"
#include "support/SimFaults.h"

#include "device/DeviceResultCodes.h"
#include "device/SensorResultCodes.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>

namespace {

using namespace TWSystem;

// The ends of the finite float range, which a hold writes as its extreme scaling.
constexpr float kLowest = std::numeric_limits<float>::lowest();
constexpr float kHighest = std::numeric_limits<float>::max();

class AnalogOutput : public SimDeviceTest
{
protected:
    // Puts a fresh instrument on the line and connects to it. The tests count requests from zero
    // after this call, and a second call within a test switches to another register map.
    std::shared_ptr<CDeviceComm> Open(uint16_t registerMap = 3)
    {
        Install(Instrument(7, registerMap));
        return Connect();
    }
    // Looks straight into the instrument's register bank, so it adds no request to the line and
    // also works after the device is gone.
    float SimFloat(uint16_t reg)
    {
        return host.With([&](velsim::Instrument& i) { return i.Bank().GetF32(reg); });
    }
    // Register and float value of each two-register write, in order.
    std::vector<std::pair<uint16_t, float>> FloatWrites() const
    {
        // Word takes a byte offset into the request: the address is at 1, the register count at 3
        // and the data from 6, after the byte count at 5. Address 9504 becomes register 49505, and
        // the two data words join with the high one first.
        std::vector<std::pair<uint16_t, float>> writes;
        for (const SimLine::Request& r : RequestsOf(16)) {
            if (r.Word(3) == 2) {
                writes.emplace_back(static_cast<uint16_t>(r.Word(1) + 40001),
                                    std::bit_cast<float>(uint32_t(r.Word(6)) << 16 | r.Word(8)));
            }
        }
        return writes;
    }
};

TEST_F(AnalogOutput, ScalingClearsTheZeroScaleFirstAndRefusesEqualEnds)
{
    auto device = Open();
    // Equal ends are refused before anything is sent.
    EXPECT_EQ(device->SetAnalogScaling(10.0f, 10.0f), kDevInvalidAnalogScale);
    EXPECT_EQ(line->RequestCount(), 0u);

    ASSERT_EQ(device->SetAnalogScaling(20.0f, 0.0f), 0u);
    // The zero scale is moved away first so that the new full scale cannot meet the old zero
    // scale. Going from 50 and 4 to 4 and 0 directly would pass through 4 and 4.
    EXPECT_EQ(FloatWrites(),
              (std::vector<std::pair<uint16_t, float>>{{49505, kLowest}, {49503, 20.0f}, {49505, 0.0f}}));
    float full = 0;
    float zero = 1;
    ASSERT_EQ(device->GetAnalogScaling(full, zero), 0u);
    EXPECT_EQ(full, 20.0f);
    EXPECT_EQ(zero, 0.0f);
}

// A zero-scale hold puts both ends near the top of the float range; a full-scale hold mirrors this
// near the bottom. The clear writes back the 50 and 4 that were in force before the hold.
TEST_F(AnalogOutput, AHoldWritesItsExtremeScalingAndItsClearWritesTheOldOneBack)
{
    auto device = Open();
    ASSERT_EQ(device->SetAnalogScaling(50.0f, 4.0f), 0u);
    ASSERT_EQ(device->HoldAnalogZeroScale(), 0u);
    EXPECT_TRUE(device->IsAnalogHoldActive());
    EXPECT_EQ(SimFloat(49503), kHighest);
    // Compared by bits to pin the exact float. The pattern in the full-scale hold below,
    // 0xFF733332, differs from this one in the sign bit alone.
    EXPECT_EQ(std::bit_cast<uint32_t>(SimFloat(49505)), 0x7F733332u);
    // While a hold is active neither kind can start. A second hold would otherwise read the
    // extreme values as the scaling to restore, and 50 and 4 would be lost.
    EXPECT_EQ(device->HoldAnalogZeroScale(), kDevAnalogHoldActive);
    EXPECT_EQ(device->HoldAnalogFullScale(), kDevAnalogHoldActive);

    ASSERT_EQ(device->ClearAnalogHold(), 0u);
    EXPECT_FALSE(device->IsAnalogHoldActive());
    EXPECT_EQ(SimFloat(49503), 50.0f);
    EXPECT_EQ(SimFloat(49505), 4.0f);

    ASSERT_EQ(device->HoldAnalogFullScale(), 0u);
    EXPECT_EQ(std::bit_cast<uint32_t>(SimFloat(49503)), 0xFF733332u);
    EXPECT_EQ(SimFloat(49505), kLowest);
    ASSERT_EQ(device->ClearAnalogHold(), 0u);
    EXPECT_EQ(SimFloat(49503), 50.0f);
    EXPECT_EQ(SimFloat(49505), 4.0f);

    line->ClearRequests();
    // With no hold active the clear succeeds without touching the line.
    EXPECT_EQ(device->ClearAnalogHold(), 0u);
    EXPECT_EQ(line->RequestCount(), 0u);
}

TEST_F(AnalogOutput, AHoldThatFailedPartWayIsStillReleasedByItsClear)
{
    auto device = Open();
    ASSERT_EQ(device->SetAnalogScaling(50.0f, 4.0f), 0u);
    // The hold reads the scaling, then writes the zero scale away and the full scale: the full scale's
    // write is refused, the zero scale already at its end.
    AddFaultFromNow(host, "exception:4,from=2,times=1");
    EXPECT_NE(device->HoldAnalogZeroScale(), 0u);
    EXPECT_EQ(SimFloat(49505), kLowest);
    // The call failed, yet the hold counts as active because one end has already changed. Without
    // that the clear would send nothing and leave 49505 at its extreme.
    EXPECT_TRUE(device->IsAnalogHoldActive());
    ASSERT_EQ(device->ClearAnalogHold(), 0u);
    EXPECT_FALSE(device->IsAnalogHoldActive());
    EXPECT_EQ(SimFloat(49503), 50.0f);
    EXPECT_EQ(SimFloat(49505), 4.0f);
}

TEST_F(AnalogOutput, ReleasingTheDeviceEndsItsHold)
{
    auto device = Open();
    ASSERT_EQ(device->SetAnalogScaling(30.0f, 2.0f), 0u);
    ASSERT_EQ(device->HoldAnalogFullScale(), 0u);
    // Drops the test's reference while the hold is active. The old scaling has to be written
    // during this release, as no later call could do it.
    device.reset();
    EXPECT_EQ(SimFloat(49503), 30.0f);
    EXPECT_EQ(SimFloat(49505), 2.0f);
}

TEST_F(AnalogOutput, SwitchAndParameterFollowTheRegisterMap)
{
    auto device = Open(3);
    EXPECT_TRUE(device->SupportsAnalogOutput());
    EXPECT_TRUE(device->SupportsAnalogEnable());
    // The argument has the sense of the state read back: 1 disables the output and 0 enables it.
    ASSERT_EQ(device->EnableAnalogOutput(1), 0u);
    uint32_t disabled = 0;
    ASSERT_EQ(device->GetAnalogOutputState(disabled), 0u);
    EXPECT_EQ(disabled, 1u);
    ASSERT_EQ(device->EnableAnalogOutput(0), 0u);
    ASSERT_EQ(device->GetAnalogOutputState(disabled), 0u);
    EXPECT_EQ(disabled, 0u);
    ASSERT_EQ(device->SetAnalogParameter(2, 3), 0u);
    uint16_t sensor = 0;
    uint16_t parameter = 0;
    ASSERT_EQ(device->GetAnalogParameter(sensor, parameter), 0u);
    EXPECT_EQ(sensor, 2);
    EXPECT_EQ(parameter, 3);

    // Map 1: no switch, and the parameter alone at 40115.
    device = Open(1);
    // The new connection is made before the assignment releases the device of map 3.
    EXPECT_TRUE(device->SupportsAnalogOutput());
    EXPECT_FALSE(device->SupportsAnalogEnable());
    EXPECT_EQ(device->EnableAnalogOutput(0), kDevNotSupported);
    EXPECT_EQ(line->RequestCount(), 0u);
    // Without a switch the call still succeeds and answers 1 without a register read, as the count
    // of reads below shows. The variable held 0 before, so the 1 comes from this call.
    ASSERT_EQ(device->GetAnalogOutputState(disabled), 0u);
    EXPECT_EQ(disabled, 1u);
    ASSERT_EQ(device->GetAnalogParameter(sensor, parameter), 0u);
    EXPECT_EQ(sensor, 1);
    EXPECT_EQ(parameter, 1);
    const auto reads = RequestsOf(3);
    // One read serves the parameter, so the sensor number 1 does not come from a register of its
    // own.
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].Word(1) + 40001, 40115);
    ASSERT_EQ(device->SetAnalogScaling(10.0f, 1.0f), 0u);
    // Map 1 keeps the scaling right after the parameter, two registers for each float, where map 3
    // has 49503 and 49505.
    EXPECT_EQ(SimFloat(40116), 10.0f);
    EXPECT_EQ(SimFloat(40118), 1.0f);
}

} // namespace
