/*
 * Drives the optical dissolved oxygen engine against a simulated instrument and checks the
 * registers it writes and the messages its owner gets. A calibration goes through Start, Begin, a
 * Collect and Accept for each point, and then Commit; RestoreDefaults needs only Start. The engine
 * waits on the fixture's clock between cycles, so a test decides when the next readings are taken.
 * Registers set before a step are what the engine then reads, and the recorded requests are
 * cleared before a step whose writes are to be compared.
 */
#include "CalEngineFixture.h"

#include "services/CCalDataOlvar.h"
#include "support/ScopedLanguage.h"
#include "support/SimFaults.h"

namespace {

// The optical DO probe's stored values (two registers each, from 40118).
constexpr uint16_t kLiveBarometric = 40122;
constexpr uint16_t kDO100 = 40126;
constexpr uint16_t kTemperature100 = 40128;
constexpr uint16_t kSalinity100 = 40130;
constexpr uint16_t kBarometric100 = 40132;
// In this layout the zero point has only its oxygen and temperature, so the slope follows at
// 40138, two floats further on.
constexpr uint16_t kDO0 = 40134;
constexpr uint16_t kTemperature0 = 40136;
constexpr uint16_t kSlope = 40138;
constexpr uint16_t kOffset = 40140;
// Asked of the simulator, as it depends on the port; it has to be the port given to SensorAt in
// these tests.
const uint16_t kCommand = velsim::SensorBank::CommandRegisterOf(1);

class OlvarEngineTest : public CalEngineTest
{
protected:
    // The 100 % point comes first and the zero point second, which fixes the order of the
    // collected points and of the writes. Returning only once the engine waits on the clock means
    // that the first cycle's readings are in. An ASSERT that fails here leaves this helper, not
    // the test that called it.
    void StartTwoPoints(CCalDataOlvar& engine)
    {
        engine.SetPointCount(2);
        engine.SetPointTargets(100.0f, 0.0f);
        ASSERT_EQ(engine.Start(device, SensorAt(1), &owner), 0u);
        ASSERT_TRUE(clock.WaitForWaits(1));
    }
    // Takes five readings and accepts them; the acceptance is seen in the cycle after it, which is
    // why one more is run. The message is WM_CALDATA_STEPSTART while another point follows and
    // WM_CALDATA_COMMITNOW after the last.
    void CollectPoint(CCalDataOlvar& engine, uint32_t expectedMessage)
    {
        engine.Collect();
        Cycles(5);
        engine.Accept();
        // The owner's count runs on over the whole test, so only the difference across this one
        // cycle is meaningful.
        const size_t before = owner.Count(expectedMessage);
        NextCycle();
        EXPECT_EQ(owner.Count(expectedMessage), before + 1);
    }
};

TEST_F(OlvarEngineTest, TwoPointsWriteTheirMeansInOrderThenUpdateAndRefresh)
{
    Connect(Instrument(19));
    SetFloatRegister(kLiveBarometric, 1005.0f);
    CCalDataOlvar engine(&clock);
    StartTwoPoints(engine);
    ASSERT_EQ(engine.Begin(), 0u);
    CollectPoint(engine, WM_CALDATA_STEPSTART);
    CollectPoint(engine, WM_CALDATA_COMMITNOW);

    // Drops the requests of the measuring cycles, so that the list below holds the commit's writes
    // alone.
    line->ClearRequests();
    ASSERT_EQ(engine.Commit(), 0u);
    const std::vector<uint16_t> expected{kBarometric100, kDO100, kTemperature100, kDO0, kTemperature0, kCommand};
    EXPECT_EQ(WrittenRegisters(), expected);
    EXPECT_FLOAT_EQ(FloatRegister(kBarometric100), 1005.0f);
    EXPECT_FLOAT_EQ(FloatRegister(kDO100), 8.9f);
    EXPECT_FLOAT_EQ(FloatRegister(kTemperature100), 11.8f);
    // The header is read again after the update (the report then reads slope and offset).
    const std::vector<SimLine::Request> reads = RequestsOf(3);
    // A request carries an address counted from 0, so adding 40001 gives the register number:
    // address 2999 is register 43000.
    EXPECT_TRUE(std::any_of(reads.begin(), reads.end(),
                            [](const SimLine::Request& r) { return r.Word(1) + 40001 == 43000; }));

    const CalReport_s report = engine.GetReport();
    EXPECT_EQ(report.title, CWideString(u"Olvar\u00ae-Dissolved Oxygen Calibration Report"));
    ASSERT_EQ(report.calibrationPoints.size(), 2u);
    EXPECT_EQ(report.calibrationPoints[0][3], CWideString(u"\tBarometric Pressure:\t1005.00 mbar"));
    EXPECT_EQ(report.calibrationPoints[1].size(), 4u);
}

// What a failed commit is told of both points, in German: its labels and its decimal comma.
TEST_F(OlvarEngineTest, TheReadBackOfBothPointsIsInTheLanguage)
{
    Connect(Instrument(19));
    // The values go straight into the registers and nothing is collected or committed, so the text
    // can only come from reading the probe. Four decimals are shown, as in 9.5 becoming 9,5000.
    SetFloatRegister(kDO100, 9.5f);
    SetFloatRegister(kTemperature100, 20.25f);
    SetFloatRegister(kBarometric100, 1000.5f);
    SetFloatRegister(kDO0, 0.125f);
    SetFloatRegister(kTemperature0, 19.5f);
    CCalDataOlvar engine(&clock);
    StartTwoPoints(engine);
    // Switched after Start, so the labels must follow the language in force when the calibration
    // is read.
    const ScopedLanguage german(kTestLanguages[2]);
    EXPECT_EQ(engine.ReadHeldCalibration().text,
              CWideString(u"Der Sensor enthält jetzt:\nDO (100 %):                 \t9,5000\n"
                          u"Temperatur (100 %):         \t20,2500\nLuftdruck (100 %):          \t1000,5000\n"
                          u"DO (0 %):                   \t0,1250\nTemperatur (0 %):           \t19,5000"));
}

TEST_F(OlvarEngineTest, AHundredPercentPointWithoutABarometricReadingIsNotCommitted)
{
    Connect(Instrument(19));
    CCalDataOlvar engine(&clock);
    engine.SetPointCount(1);
    engine.SetPointTargets(100.0f, 0.0f);
    ASSERT_EQ(engine.Start(device, SensorAt(1), &owner), 0u);
    ASSERT_TRUE(clock.WaitForWaits(1));
    ASSERT_EQ(engine.Begin(), 0u);
    CollectPoint(engine, WM_CALDATA_COMMITNOW);
    ASSERT_GT(engine.GetBarometricReadingCount(), 0);
    // A newly written pressure empties the barometric history, so the accepted 100 % point has no
    // pressure left to store with it.
    ASSERT_EQ(engine.SetLiveBarometricPressure(990.0f), 0u);
    EXPECT_EQ(engine.GetBarometricReadingCount(), 0);
    EXPECT_FLOAT_EQ(FloatRegister(kLiveBarometric), 990.0f);
    line->ClearRequests();
    EXPECT_EQ(engine.Commit(), kFailure);
    // The commit gives up before its first write, so the probe keeps its former calibration whole.
    EXPECT_TRUE(Writes().empty());
}

// A failed pressure read costs that one reading and nothing else: the cycle still posts its new
// reading and no error, and the cycle after it adds a pressure again.
TEST_F(OlvarEngineTest, ALiveBarometricReadThatFailsAddsNothing)
{
    Connect(Instrument(19));
    CCalDataOlvar engine(&clock);
    StartTwoPoints(engine);
    const int before = engine.GetBarometricReadingCount();
    ASSERT_EQ(before, 1);
    std::atomic<bool> armed{true};
    // The fault is added when the pressure read itself comes by, so the other reads of the cycle
    // succeed. Disarming first limits it to one request.
    line->SetHook([&](const SimLine::Request& r) {
        if (armed && r.Function() == 3 && r.Word(1) + 40001 == kLiveBarometric) {
            armed = false;
            host.Faults().Add({velsim::FaultKind::Exception, 2, host.Faults().Transactions(), 1, -1});
        }
    });
    NextCycle();
    EXPECT_FALSE(armed);
    EXPECT_EQ(engine.GetBarometricReadingCount(), before);
    EXPECT_EQ(owner.Count(WM_CALDATA_ERROR), 0u);
    EXPECT_EQ(owner.Count(WM_CALDATA_NEWREADING), 2u);
    NextCycle();
    EXPECT_EQ(engine.GetBarometricReadingCount(), before + 1);
    // The hook holds references to locals of this test, so it must be gone before they are.
    line->SetHook({});
}

TEST_F(OlvarEngineTest, ARefusedLivePressureKeepsTheReadingsOfThePressureTheProbeHolds)
{
    Connect(Instrument(19));
    SetFloatRegister(kLiveBarometric, 1005.0f);
    CCalDataOlvar engine(&clock);
    StartTwoPoints(engine);
    NextCycle();
    const int before = engine.GetBarometricReadingCount();
    ASSERT_GT(before, 0);
    // Function 16 is the Modbus write of several registers; reads go on working, so only the new
    // pressure is refused.
    AddFaultFromNow(host, "exception:4,fn=16");
    EXPECT_NE(engine.SetLiveBarometricPressure(990.0f), 0u);
    EXPECT_FLOAT_EQ(FloatRegister(kLiveBarometric), 1005.0f);
    EXPECT_EQ(engine.GetBarometricReadingCount(), before);

    // Once written the history starts afresh, with readings of the new pressure only.
    host.Faults().Clear();
    ASSERT_EQ(engine.SetLiveBarometricPressure(990.0f), 0u);
    // The readings of 1005 go only when the write has succeeded; kept, they would be averaged with
    // those of 990.
    EXPECT_EQ(engine.GetBarometricReadingCount(), 0);
    NextCycle();
    float value = 0.0f;
    uint16_t status = 0, unit = 0, temperatureStatus = 0, temperatureUnit = 0;
    float temperature = 0.0f;
    ASSERT_TRUE(engine.GetLastReadings(2, value, status, unit, temperature, temperatureStatus, temperatureUnit));
    EXPECT_FLOAT_EQ(value, 990.0f);
}

TEST_F(OlvarEngineTest, RestoringAProbeRunsTheElevenSteps)
{
    Connect(Instrument(19));
    CCalDataOlvar engine(&clock);
    ASSERT_EQ(engine.Start(device, SensorAt(1), &owner), 0u);
    ASSERT_TRUE(clock.WaitForWaits(1));
    line->ClearRequests();
    ASSERT_EQ(engine.RestoreDefaults(), 0u);
    // Three of the eleven writes are commands: one before the stored points, one between them and
    // the slope and offset, and one at the end.
    const std::vector<uint16_t> expected{kCommand,     kDO100, kTemperature100, kSalinity100, kBarometric100, kDO0,
                                         kTemperature0, kCommand, kSlope,        kOffset,      kCommand};
    EXPECT_EQ(WrittenRegisters(), expected);
    EXPECT_FLOAT_EQ(FloatRegister(kBarometric100), 1013.25f);
    EXPECT_FLOAT_EQ(FloatRegister(kSlope), 1.0f);
    EXPECT_EQ(PortCommands().back().second, 0xE002);
}

// One instrument type with the result of its restore and the single command it is expected to
// write.
struct RestoreCase
{
    uint16_t type;
    uint32_t result;
    uint16_t command;
};

// Takes only the parameter interface, because OlvarEngineTest already is a testing::Test and
// TestWithParam would bring in a second one.
class OlvarRestoreByTypeTest : public OlvarEngineTest, public testing::WithParamInterface<RestoreCase>
{
};

TEST_P(OlvarRestoreByTypeTest, TheSondeAsksTheDeviceAndAnotherTypeFailsAfterModeOff)
{
    const RestoreCase c = GetParam();
    Connect(Instrument(c.type));
    CCalDataOlvar engine(&clock);
    ASSERT_EQ(engine.Start(device, SensorAt(1), &owner), 0u);
    ASSERT_TRUE(clock.WaitForWaits(1));
    line->ClearRequests();
    EXPECT_EQ(engine.RestoreDefaults(), c.result);
    // Must stop the test on a wrong count, since the lines below index the first write.
    ASSERT_EQ(Writes().size(), 1u);
    EXPECT_EQ(Writes()[0].reg, kCommand);
    EXPECT_EQ(Writes()[0].words, std::vector<uint16_t>{c.command});
}

// Type 19 is missing here because its restore takes eleven writes and has a test of its own.
INSTANTIATE_TEST_SUITE_P(Types, OlvarRestoreByTypeTest,
                         testing::Values(RestoreCase{18, 0u, 0xE003}, RestoreCase{21, kFailure, 0xE002}));

} // namespace
