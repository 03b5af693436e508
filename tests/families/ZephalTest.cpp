// The optical dissolved-oxygen operations of the stand-alone probe (its own registers) and of the
// sonde's DO sensor object (port 1's block) against the test instrument.

#include "FamilyFixture.h"

#include "device/DeviceRecords.h"
#include "device/DeviceResultCodes.h"
#include "families/CGravlockComm.h"
#include "families/CZephalComm.h"
#include "foundation/ResultCodes.h"
#include "modbus/ModbusResultCodes.h"

#include <gtest/gtest.h>

namespace {

using namespace TWSystem;

// Offers two ways in to the same oxygen operations: Probe() gives the probe's communication
// object, SondeOxygen() a sensor object reached through a sonde. Both install an instrument before
// they connect, so any change to its registers or faults has to come after the helper has run.
class Zephal : public FamilyTest
{
protected:
    // A failed cast is only an EXPECT failure here and the null pointer is still returned, so
    // callers assert on it before they use it.
    std::shared_ptr<CZephalComm> Probe(uint16_t type = 12)
    {
        Install(Instrument(type));
        auto probe = std::dynamic_pointer_cast<CZephalComm>(Connect());
        EXPECT_TRUE(probe);
        return probe;
    }

    // The sonde's DO object, with the base register of port 1's block.
    COlvarSensor* SondeOxygen(uint16_t& base)
    {
        Install(Instrument(18));
        device = Connect();
        EXPECT_TRUE(device);
        TWSensorPortInfo_s info;
        EXPECT_EQ(device->GetSensorPortInfo(1, info), 0u);
        // The base register is taken from the port information, so the tests work with offsets and
        // don't depend on where the instrument places the block.
        base = info.sensorBlockBaseRegister;
        // Reading the port information above has itself put requests on the line. They are dropped
        // so that a test's checks on writes start from a clear list.
        line->ClearRequests();
        return device->AsGravlockComm()->GetOlvarSensor();
    }

    // The oxygen parameter's status word on port 1 (header 37 registers, status at +4).
    void SetOxygenStatus(uint16_t base, uint16_t status)
    {
        SetRegisterWord(static_cast<uint16_t>(base + 41), status);
    }

    // Holds the connection for as long as the test runs, because SondeOxygen() returns a plain
    // pointer that doesn't keep it alive. Tests that use Probe() leave it null.
    std::shared_ptr<CDeviceComm> device;
};

TEST_F(Zephal, ADefaultIsAlsoMadeTheLiveValue)
{
    auto probe = Probe();
    ASSERT_TRUE(probe);
    ASSERT_EQ(probe->SetDefaultSalinity(35.0f), 0u);
    const std::vector<Write> writes = Writes();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].reg, 40120);
    // 35.0 as a float is 0x420C0000 (1.09375 times 2 to the 5th), sent high word first. The
    // default at 40120 goes out before the live value at 40118.
    EXPECT_EQ(writes[0].words, (std::vector<uint16_t>{0x420C, 0x0000}));
    EXPECT_EQ(writes[1].reg, 40118);
    EXPECT_FLOAT_EQ(writes[1].Float(), 35.0f);

    // A live value leaves the default; the pressures pair the same way.
    line->ClearRequests();
    ASSERT_EQ(probe->SetLiveSalinity(12.0f), 0u);
    ASSERT_EQ(probe->SetDefaultBarometricPressure(760.0f), 0u);
    // One write for the live salinity, which has no second target, and two for the default
    // pressure, which is copied to its live value.
    EXPECT_EQ(Writes().size(), 3u);
    float value = 0.0f;
    ASSERT_EQ(probe->GetDefaultSalinity(value), 0u);
    EXPECT_FLOAT_EQ(value, 35.0f);
    ASSERT_EQ(probe->GetLiveBarometricPressure(value), 0u);
    EXPECT_FLOAT_EQ(value, 760.0f);
    ASSERT_EQ(probe->GetCalOffset(value), 0u);
    // A Modbus read request carries a register address that counts from 0 right after the function
    // code, so address 139 plus 40001 is register 40140.
    EXPECT_EQ(RequestsOf(3).back().Word(1) + 40001, 40140);
}

TEST_F(Zephal, ARefusedDefaultLeavesTheLiveValue)
{
    auto probe = Probe();
    ASSERT_TRUE(probe);
    // The exception is aimed at function 16, write multiple registers, and is added only after
    // Probe() has connected, so it meets the write of the default.
    host.Faults().Add(
        velsim::FaultRule{velsim::FaultKind::Exception, 2, host.Faults().Transactions(), 1, 16});
    // The exception code comes back added to kMbExceptionBase. As the default is written first,
    // its failure ends the call before 40118 is touched.
    EXPECT_EQ(probe->SetDefaultSalinity(35.0f), kMbExceptionBase + 2);
    EXPECT_TRUE(WritesTo(40118).empty());
}

TEST_F(Zephal, CurrentLoopIntervalOnlyOnProbesWithACurrentLoop)
{
    auto probe = Probe(19);
    ASSERT_TRUE(probe);
    // On type 19 the call reports success although it does nothing. The empty request list below
    // shows that not even a read was sent.
    EXPECT_EQ(probe->SetCurrentLoopSampleInterval(60), 0u);
    EXPECT_TRUE(line->Requests().empty());

    // Calling Probe() again installs another instrument and replaces the pointer, so the writes
    // checked next belong to type 12.
    probe = Probe(12);
    ASSERT_TRUE(probe);
    ASSERT_EQ(probe->SetCurrentLoopSampleInterval(60), 0u);
    const std::vector<Write> writes = Writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].reg, 47002);
    EXPECT_EQ(writes[0].words, std::vector<uint16_t>{60});
}

TEST_F(Zephal, TheProbesViewKeepsNoMetaTagsAndSerialsDiffer)
{
    auto probe = Probe();
    ASSERT_TRUE(probe);
    ISensor_Zephal* view = probe->GetZephalInterface();
    CTWLogFileCfg* none = nullptr;
    EXPECT_EQ(view->FillLogMetaTags(none), kFailure);
    EXPECT_EQ(view->GetZephalSensorSerialNumber(), 100001u); // the device's
    EXPECT_EQ(view->GetTemperatureSensorPort(), 1u);
    EXPECT_EQ(view->IsSensorPresent(), 1u);
    const uint32_t sensorSerial = view->GetTemperatureSensorSerialNumber();
    // The temperature sensor has a serial number of its own: zero would mean that none was filled
    // in, 100001 that the device's number was passed on.
    EXPECT_NE(sensorSerial, 0u);
    EXPECT_NE(sensorSerial, 100001u);
}

TEST_F(Zephal, SensorStateFollowsTheOxygenReading)
{
    struct Case
    {
        uint16_t status;
        uint32_t state;
    };
    // Status words are translated, not passed through: 5 becomes state 1 and 7 becomes state 4,
    // while 2 and 3 keep their numbers. Both 6 and 0 end as state 0.
    const Case cases[] = {{5, 1}, {2, 2}, {3, 3}, {7, 4}, {6, 0}, {0, 0}};
    uint16_t base = 0;
    COlvarSensor* oxygen = SondeOxygen(base);
    ASSERT_TRUE(oxygen);
    for (const Case& c : cases) {
        SetOxygenStatus(base, c.status);
        // 99 is none of the expected states, so a call that returns 0 without setting the state is
        // noticed.
        uint32_t state = 99;
        EXPECT_EQ(oxygen->GetSensorState(state), 0u) << c.status;
        EXPECT_EQ(state, c.state) << c.status;
    }
    // No sensor on the port: not detected, and that is an answer.
    host.Faults().Add(
        velsim::FaultRule{velsim::FaultKind::Exception, 0x94, host.Faults().Transactions(), 1, 3});
    // Exception 0x94 is turned into a successful result with a state of its own, unlike exception
    // 4 further down, which reaches the caller as an error.
    uint32_t state = 99;
    EXPECT_EQ(oxygen->GetSensorState(state), 0u);
    EXPECT_EQ(state, ISensor_Zephal::kStateNotDetected);
    // Any other failure is returned, the state undetermined.
    host.Faults().Add(velsim::FaultRule{velsim::FaultKind::Exception, 4, host.Faults().Transactions(), 1, 3});
    EXPECT_EQ(oxygen->GetSensorState(state), kMbExceptionBase + 4);
    // The variable still held kStateNotDetected from the call before, so this also shows that a
    // failing call overwrites the state.
    EXPECT_EQ(state, ISensor_Zephal::kStateUndetermined);
}

TEST_F(Zephal, TheProbeReadsItsStateOnPortOne)
{
    auto probe = Probe();
    ASSERT_TRUE(probe);
    TWSensorPortInfo_s info;
    ASSERT_EQ(probe->GetSensorPortInfo(1, info), 0u);
    // The same word that SetOxygenStatus() writes, 37 + 4 registers into the block. Here the probe
    // object is asked for the state itself, without a separate sensor object.
    SetRegisterWord(static_cast<uint16_t>(info.sensorBlockBaseRegister + 41), 5);
    uint32_t state = 99;
    ASSERT_EQ(probe->GetSensorState(state), 0u);
    EXPECT_EQ(state, ISensor_Zephal::kStateWearIndicated);
}

TEST_F(Zephal, FactoryCalibrationDueNowIsExpired)
{
    uint16_t base = 0;
    COlvarSensor* oxygen = SondeOxygen(base);
    ASSERT_TRUE(oxygen);
    // Due times are set relative to the instrument's own clock, so the result doesn't depend on
    // the clock of the machine running the test.
    CDeviceTime now;
    ASSERT_EQ(device->GetDeviceTime(now), 0u);
    // The due time at base + 7 lies in the sensor header and is changed directly in the
    // instrument. The header is therefore refreshed before the object is asked again.
    const auto setDue = [&](uint32_t seconds) {
        host.With([&](velsim::Instrument& i) {
            i.Bank().SetTime(static_cast<uint16_t>(base + 7), {seconds, 0});
        });
        ASSERT_EQ(device->RefreshSensorHeader(1), 0u);
    };
    setDue(now.GetSeconds());
    // Starts at 5 so that the expected 0 has to be written by the call.
    CTimeSpanMs span(5);
    ASSERT_EQ(oxygen->GetTimeUntilFactoryCalDue(span), 0u);
    EXPECT_EQ(span.GetMilliseconds(), 0);
    EXPECT_EQ(oxygen->IsFactoryCalExpired(), 1u);

    setDue(now.GetSeconds() - 3600); // overdue: no error, still span 0
    ASSERT_EQ(oxygen->GetTimeUntilFactoryCalDue(span), 0u);
    EXPECT_EQ(span.GetMilliseconds(), 0);

    setDue(now.GetSeconds() + 86400);
    ASSERT_EQ(oxygen->GetTimeUntilFactoryCalDue(span), 0u);
    // One day is 86400 s, or 86400000 ms. The tolerance of one second covers time passing between
    // reading the clock and computing the span.
    EXPECT_NEAR(static_cast<double>(span.GetMilliseconds()), 86400000.0, 1000.0);
    EXPECT_EQ(oxygen->IsFactoryCalExpired(), 0u);
}

TEST_F(Zephal, TheObjectWritesItsPortsBlock)
{
    uint16_t base = 0;
    COlvarSensor* oxygen = SondeOxygen(base);
    ASSERT_TRUE(oxygen);
    ASSERT_EQ(oxygen->SetDefaultBarometricPressure(755.0f), 0u);
    ASSERT_EQ(oxygen->SetCalSlope(1.25f), 0u);
    const std::vector<Write> writes = Writes();
    ASSERT_EQ(writes.size(), 3u);
    // The default pressure takes two writes, base + 123 and then the live value at base + 121; the
    // slope takes one, at base + 137.
    EXPECT_EQ(writes[0].reg, base + 123);
    EXPECT_EQ(writes[1].reg, base + 121);
    EXPECT_EQ(writes[2].reg, base + 137);
    EXPECT_FLOAT_EQ(writes[2].Float(), 1.25f);
    EXPECT_TRUE(WritesTo(40124).empty());
}

TEST_F(Zephal, AnObjectWithoutOwnerIsNoSensor)
{
    // With a null owner there is no device to ask. Calls fail with a code, and the calibration
    // counts as expired instead of valid.
    COlvarSensor orphan(nullptr, 1, kOlvarSensorTag);
    EXPECT_EQ(orphan.IsSensorPresent(), 0u);
    EXPECT_EQ(orphan.IsFactoryCalExpired(), 1u);
    CTimeSpanMs span;
    EXPECT_EQ(orphan.GetTimeUntilFactoryCalDue(span), kFailure);
    float value = 0.0f;
    EXPECT_EQ(orphan.SetCalOffset(1.0f), kFailure);
    EXPECT_EQ(orphan.GetLiveSalinity(value), kFailure);
    uint16_t quality = 0;
    uint16_t unit = 0;
    // Reading the temperature reports kDevInvalidObject, where the calls above give kFailure.
    EXPECT_EQ(orphan.ReadTemperature(value, quality, unit, 0), kDevInvalidObject);
}

} // namespace
