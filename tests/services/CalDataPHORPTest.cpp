/*
 * Drives the pH/ORP engine against a simulated sonde and checks the slopes and offsets it
 * computes, the registers it writes and the texts it reports. StartPH sets the mode and the
 * buffers before Start, CollectStep then brings one buffer to its accepted reading, and Commit
 * turns the collected points into line segments. Several tests make a commit fail, to show what
 * has reached the sensor by then and what the engine still allows. The line segment test calls the
 * computation directly, as its sweep is far too long for measuring cycles.
 */
#include "CalEngineFixture.h"

#include "services/CCalDataPHORP.h"
#include "services/ServiceResultCodes.h"

#include <atomic>
#include <string>

namespace {

// The multi-sensor sonde's pH/ORP sensor: port 4, its block at 43600, pH millivolts its second parameter.
constexpr uint32_t kPort = 4;
constexpr uint16_t kBlock = 43600;
// Skips the 37 registers of the header and the 8 of the first parameter: 43600 + 45 = 43645.
constexpr uint16_t kMillivoltValue = kBlock + 37 + 8;
constexpr uint16_t kPointCount = kBlock + 117;
// The points begin at +118 and take three floats each, six registers. Three of them would fill
// +118 to +135, which puts the first slope at +136 even when only two are written.
constexpr uint16_t kSlope1 = kBlock + 136;

class PHORPEngineTest : public CalEngineTest
{
protected:
    // Sets the temperature parameters to 25 degrees before connecting. There the pH 4 and pH 7
    // buffers are exactly 4.00 and 7.00 and the ideal slope needs no correction, so the expected
    // numbers stay simple. A test that needs another temperature writes it to the connected
    // instrument.
    void SetUp() override
    {
        velsim::InstrumentDescription desc = Instrument(18);
        for (velsim::SensorDescription& sensor : desc.sensors) {
            for (velsim::ParameterDescription& p : sensor.parameters) {
                if (p.parameterId == 1) {
                    p.value = 25.0f;
                }
            }
        }
        Connect(desc);
    }

    // The second text matters only for a user-defined second buffer; the third buffer stays unused
    // in these tests. Returns with the engine waiting on the clock after its first cycle.
    void StartPH(CCalDataPHORP& engine, uint16_t buffers, int32_t code1, int32_t code2, const CWideString& text2 = {})
    {
        engine.SetMode(CCalDataPHORP::kModePH);
        engine.SetBufferCount(buffers);
        engine.SetBufferCodes(code1, code2, kCalStandardNone);
        engine.SetBufferTexts(u"", text2, u"");
        ASSERT_EQ(engine.Start(device, SensorAt(kPort), &owner), 0u);
        ASSERT_TRUE(clock.WaitForWaits(1));
    }

    // Collects five readings at the millivolts and accepts them.
    void CollectStep(CCalDataPHORP& engine, float millivolts, uint32_t expectedMessage)
    {
        // Set before Collect, so all five readings are alike and their mean is the given value
        // itself.
        SetFloatRegister(kMillivoltValue, millivolts);
        engine.Collect();
        Cycles(5);
        engine.Accept();
        // Counted after Accept and before the cycle that acts on it, so messages of earlier steps
        // do not matter.
        const size_t before = owner.Count(expectedMessage);
        NextCycle();
        EXPECT_EQ(owner.Count(expectedMessage), before + 1);
    }
};

TEST_F(PHORPEngineTest, TwoBuffersGiveOneSegmentWrittenInOrderAndReported)
{
    CCalDataPHORP engine(&clock);
    StartPH(engine, 2, kCalStandardPH4, kCalStandardPH7);
    ASSERT_EQ(engine.Begin(), 0u);
    CollectStep(engine, 177.5f, WM_CALDATA_STEPSTART);
    CollectStep(engine, 0.0f, WM_CALDATA_COMMITNOW);

    line->ClearRequests();
    ASSERT_EQ(engine.Commit(), 0u);
    EXPECT_NEAR(engine.GetSlope(0), -0.0169014f, 1e-7f);
    EXPECT_FLOAT_EQ(engine.GetOffset(0), 7.0f);
    // The count goes first, then value, millivolts and temperature of each point, then four floats
    // from the first slope on, and the port's command last. An interrupted commit can therefore
    // leave new points beside an old slope.
    const std::vector<uint16_t> expected{kPointCount,    kBlock + 118,   kBlock + 120,   kBlock + 122,
                                         kBlock + 124,   kBlock + 126,   kBlock + 128,   kSlope1,
                                         kBlock + 138,   kBlock + 140,   kBlock + 142,
                                         velsim::SensorBank::CommandRegisterOf(kPort)};
    EXPECT_EQ(WrittenRegisters(), expected);
    EXPECT_EQ(Register(kPointCount), 2u);
    EXPECT_FLOAT_EQ(FloatRegister(kBlock + 118), 4.0f);
    EXPECT_FLOAT_EQ(FloatRegister(kBlock + 120), 177.5f);
    EXPECT_FLOAT_EQ(FloatRegister(kBlock + 124), 7.0f);
    EXPECT_NEAR(FloatRegister(kSlope1), -0.0169014f, 1e-7f);

    const CalReport_s report = engine.GetReport();
    EXPECT_EQ(report.title, CWideString(u"pH Calibration Report"));
    ASSERT_EQ(report.calibrationPoints.size(), 2u);
    EXPECT_EQ(report.calibrationPoints[0][0], CWideString(u"\tStandard:           \tpH 4"));
    EXPECT_EQ(report.calibrationPoints[0][2], CWideString(u"\tResponse:           \t177.50 mV"));
    ASSERT_EQ(report.footerLines.size(), 4u);
    EXPECT_EQ(report.footerLines[0], CWideString(u"Line Segment 1"));
    EXPECT_EQ(report.footerLines[1], CWideString(u"\tSlope:              \t-0.0169 pH/mV (-59.1667 mV/pH)"));
    EXPECT_EQ(report.footerLines[2], CWideString(u"\tOffset:             \t7.0000 pH (414.1667 mV)"));
}

// One point cannot give a slope, so the ideal one is taken and the line is moved through the
// point: 7 - (-0.016903313 x -10) = 6.830967.
TEST_F(PHORPEngineTest, OneBufferKeepsTheIdealSlopeAndMovesTheOffset)
{
    CCalDataPHORP engine(&clock);
    StartPH(engine, 1, kCalStandardPH7, kCalStandardNone);
    ASSERT_EQ(engine.Begin(), 0u);
    CollectStep(engine, -10.0f, WM_CALDATA_COMMITNOW);
    ASSERT_EQ(engine.Commit(), 0u);
    EXPECT_FLOAT_EQ(engine.GetSlope(0), -0.016903313f);
    EXPECT_FLOAT_EQ(engine.GetOffset(0), 6.830967f);
}

TEST_F(PHORPEngineTest, OneBufferAwayFromTwentyFiveDegreesGivesTheSameSlopeAtEveryCommit)
{
    // The sonde's pH sensor takes the level sensor's temperature (port 3, second parameter).
    host.With([](velsim::Instrument& i) {
        i.Bank().SetF32(static_cast<uint16_t>(i.Sensors().BaseOf(3) + velsim::SensorBank::kHeaderSize +
                                              velsim::SensorBank::kParameterBlockSize),
                        15.0f);
    });
    CCalDataPHORP engine(&clock);
    StartPH(engine, 1, kCalStandardPH7, kCalStandardNone);
    ASSERT_EQ(engine.Begin(), 0u);
    CollectStep(engine, -10.0f, WM_CALDATA_COMMITNOW);
    // The ideal slope holds for 25 degrees, 298.15 K, and is scaled to the 288.15 K of the water,
    // which gives about -0.01749.
    const float expected = CCalDataPHORP::kIdealSlope * 298.15f / 288.15f;
    // The second commit shows that the scaling starts from the ideal slope again; scaling the
    // first result once more would give about -0.0181.
    for (int commit = 0; commit < 2; ++commit) {
        SCOPED_TRACE(commit);
        ASSERT_EQ(engine.Commit(), 0u);
        EXPECT_NEAR(engine.GetSlope(0), expected, 1e-7f);
        EXPECT_NEAR(FloatRegister(kSlope1), expected, 1e-7f);
    }
}

TEST_F(PHORPEngineTest, AnInterruptedCommitIsToldAsTheSensorNowHoldsIt)
{
    // An old slope that the two points below cannot produce, so it is recognised in the text read
    // back.
    SetFloatRegister(kSlope1, -0.02f);
    CCalDataPHORP engine(&clock);
    StartPH(engine, 2, kCalStandardPH4, kCalStandardPH7);
    ASSERT_EQ(engine.Begin(), 0u);
    CollectStep(engine, 177.5f, WM_CALDATA_STEPSTART);
    CollectStep(engine, 0.0f, WM_CALDATA_COMMITNOW);
    // The points are written, the first slope is refused.
    std::atomic<bool> armed{true};
    // Matches the write that begins at the first slope and leaves reads alone, function 3 being
    // the Modbus register read. The points come earlier in the order and so have been stored by
    // then.
    line->SetHook([&](const SimLine::Request& r) {
        if (armed && r.Function() != 3 && r.Word(1) + 40001 == kSlope1) {
            armed = false;
            host.Faults().Add({velsim::FaultKind::Exception, 4, host.Faults().Transactions(), 1, -1});
        }
    });
    EXPECT_NE(engine.Commit(), 0u);
    line->SetHook({});
    // Proves that the commit failed by this fault and not before it got to the slope.
    EXPECT_FALSE(armed);
    const CCalData::HeldCalibration_s read = engine.ReadHeldCalibration();
    // The new points with the old slope: a mix.
    EXPECT_TRUE(read.mixed);
    // Searched as a plain string: rfind from position 0 matches at the very start only, and the
    // later lines are looked for anywhere.
    const std::u16string held = read.text.GetBuffer();
    // Both points as written, the old first slope.
    EXPECT_EQ(held.rfind(u"The sensor now holds:\nPoints:         \t2\nPoint 1:        \t", 0), 0u)
        << CWideString(held.c_str()).ToUtf8();
    EXPECT_NE(held.find(u"\nPoint 2:        \t"), std::u16string::npos) << CWideString(held.c_str()).ToUtf8();
    EXPECT_NE(held.find(u"\nLine Segment 1\nSlope:          \t-0.0200 pH/mV\n"), std::u16string::npos)
        << CWideString(held.c_str()).ToUtf8();
}

// The typed 7 equals the pH 7 buffer at 25 degrees, so the values differ by 0 while the readings
// differ by 2 mV. The slope would be 0, and the commit fails with the general result before it
// writes.
TEST_F(PHORPEngineTest, TwoBuffersOfOneValueAreNoCalibration)
{
    CCalDataPHORP engine(&clock);
    StartPH(engine, 2, kCalStandardPH7, kCalStandardUserDefined, u"7");
    ASSERT_EQ(engine.Begin(), 0u);
    CollectStep(engine, 3.0f, WM_CALDATA_STEPSTART);
    CollectStep(engine, 1.0f, WM_CALDATA_COMMITNOW);
    line->ClearRequests();
    EXPECT_EQ(engine.Commit(), kFailure);
    EXPECT_TRUE(Writes().empty());
}

// Two buffers read alike at one temperature, over every reading a pH electrode gives to a tenth of a
// millivolt and the temperatures of the water: never a slope. One tenth apart is a slope.
TEST(PHORPLineSegmentTest, EqualReadingsGiveNoSlopeOverTheWholeRange)
{
    // A range of readings in tenths of a millivolt and of temperatures in whole degrees, both ends
    // included. Whole numbers keep the loops exact; the floats are made from them for each case.
    struct Sweep
    {
        int lowestTenth;
        int highestTenth;
        int lowestCelsius;
        int highestCelsius;
    };
    // Negative, zero and positive readings are counted apart, so a failure shows which side it is
    // on. With 41 temperatures each they make 123000, 41 and 123000 cases.
    const Sweep sweeps[] = {{-3000, -1, 0, 40}, {0, 0, 0, 40}, {1, 3000, 0, 40}};
    for (const Sweep& sweep : sweeps) {
        int alike = 0;
        int cases = 0;
        // Only the first miss is kept and the total is compared after the loops, so a broken
        // comparison gives one message and not thousands.
        std::string firstMissed;
        for (int tenth = sweep.lowestTenth; tenth <= sweep.highestTenth; ++tenth) {
            for (int celsius = sweep.lowestCelsius; celsius <= sweep.highestCelsius; ++celsius) {
                const float millivolts = static_cast<float>(tenth) / 10.0f;
                const float temperature = static_cast<float>(celsius);
                const CCalDataPHORP::Point low{4.0f, millivolts, temperature, 0};
                const CCalDataPHORP::Point high{7.0f, millivolts, temperature, 1};
                ++cases;
                if (CCalDataPHORP::ComputeLineSegment(low, high).readingsEqual) {
                    ++alike;
                } else if (firstMissed.empty()) {
                    firstMissed = std::to_string(millivolts) + " mV at " + std::to_string(celsius) + " C";
                }
                // A tenth of a millivolt lower over 3 pH gives 3 / -0.1 = -30 pH/mV. The tolerance
                // of 0.1 takes up the float rounding of so small a difference between readings of
                // up to 300 mV.
                const CCalDataPHORP::Point apart{7.0f, millivolts - 0.1f, temperature, 1};
                const CCalDataPHORP::LineSegment segment = CCalDataPHORP::ComputeLineSegment(low, apart);
                ASSERT_FALSE(segment.readingsEqual) << millivolts << " mV at " << celsius << " C";
                ASSERT_NEAR(segment.slope, -30.0f, 0.1f) << millivolts << " mV at " << celsius << " C";
            }
        }
        EXPECT_EQ(alike, cases) << "first missed: " << firstMissed;
    }
}

// 28.1 mV at 20 C in both buffers, which would be a slope of some -1.6e6 pH/mV: the commit says so and
// writes nothing; the first point stays, the second is stabilised again in another buffer and the
// calibration takes both.
TEST_F(PHORPEngineTest, TwoBuffersReadAlikeWriteNothingAndTheSecondIsStabilisedAgain)
{
    // Sets the level sensor's temperature, the one this pH sensor takes, before the engine starts,
    // so both points are measured at 20 degrees.
    host.With([](velsim::Instrument& i) {
        i.Bank().SetF32(static_cast<uint16_t>(i.Sensors().BaseOf(3) + velsim::SensorBank::kHeaderSize +
                                              velsim::SensorBank::kParameterBlockSize),
                        20.0f);
    });
    CCalDataPHORP engine(&clock);
    StartPH(engine, 2, kCalStandardPH4, kCalStandardPH7);
    ASSERT_EQ(engine.Begin(), 0u);
    CollectStep(engine, 28.1f, WM_CALDATA_STEPSTART);
    CollectStep(engine, 28.1f, WM_CALDATA_COMMITNOW);
    line->ClearRequests();
    // A result of its own, unlike the kFailure for two buffers of one value: here a new reading of
    // the second buffer can still save the calibration.
    EXPECT_EQ(engine.Commit(), kServiceCalReadingsEqual);
    EXPECT_TRUE(Writes().empty());

    ASSERT_TRUE(engine.StepBackToEqualReading());
    // The first call has used up the step back, so a second one finds nothing to return to and
    // cannot drop the good first point.
    EXPECT_FALSE(engine.StepBackToEqualReading());
    // Collected without another Begin. The next message is WM_CALDATA_COMMITNOW, because the
    // repeated step is the last of the two.
    CollectStep(engine, -150.0f, WM_CALDATA_COMMITNOW);
    ASSERT_EQ(engine.Commit(), 0u);
    EXPECT_EQ(Register(kPointCount), 2u);
    // The first point's millivolts are still those collected before the refused commit; only the
    // second point's have been replaced.
    EXPECT_FLOAT_EQ(FloatRegister(kBlock + 120), 28.1f);
    EXPECT_FLOAT_EQ(FloatRegister(kBlock + 126), -150.0f);
    const CalReport_s report = engine.GetReport();
    ASSERT_EQ(report.calibrationPoints.size(), 2u);
    EXPECT_EQ(report.calibrationPoints[0][2], CWideString(u"\tResponse:           \t28.10 mV"));
    EXPECT_EQ(report.calibrationPoints[1][2], CWideString(u"\tResponse:           \t-150.00 mV"));
}

TEST_F(PHORPEngineTest, RestoreWritesTheCommandToThePortsRegisterAndTheCalibrationComesBack)
{
    // Read before the register is overwritten, as the value that the restore has to bring back.
    const float before = FloatRegister(kSlope1);
    SetFloatRegister(kSlope1, -0.02f);
    CCalDataPHORP engine(&clock);
    StartPH(engine, 1, kCalStandardPH7, kCalStandardNone);
    line->ClearRequests();
    ASSERT_EQ(engine.RestoreDefaults(), 0u);
    // The engine sends the one command and writes no slope itself, so the old slope in the
    // register comes from the simulated instrument.
    ASSERT_EQ(Writes().size(), 1u);
    EXPECT_EQ(Writes()[0].reg, velsim::SensorBank::CommandRegisterOf(kPort));
    EXPECT_EQ(Writes()[0].words, std::vector<uint16_t>{0xE003});
    EXPECT_EQ(FloatRegister(kSlope1), before);
}

// No Start is made here, so Begin has no device to work with and returns kNullArgument. Stop is
// refused with kFailure in this mode.
TEST_F(PHORPEngineTest, TheRestoreModeRefusesToStop)
{
    CCalDataPHORP engine(&clock);
    engine.SetMode(CCalDataPHORP::kModeRestoreDefaults);
    EXPECT_EQ(engine.Stop(), kFailure);
    EXPECT_EQ(engine.Begin(), kNullArgument);
}

} // namespace
