/*
 * Drives the conductivity calibration against a simulated sonde, from reading its time-outs to
 * putting them back. Start sets up the instrument and begins the reading cycles, Begin turns on
 * calibration mode and collecting, Commit writes the offset and the constant, and the engine's end
 * restores what was changed. The tests step the cycles by hand through the shared clock, while the
 * engine reports by messages counted at the owner. Refusals are injected by a hook that sees the
 * requests on the line. The last test needs no instrument and checks only the values of the
 * standards.
 */
#include "CalEngineFixture.h"

#include "services/CCalDataConductivity.h"

#include "foundation/DecimalSign.h"
#include "foundation/TextFormat.h"
#include "logfile/CTWUserNotes.h"
#include "support/ScopedLanguage.h"

#include <atomic>
#include <cstdio>
#include <ostream>
#include <string>

namespace {

// Registers go by their Modbus number, 40001 above the address on the wire: 49203 is sent as 9202.
constexpr uint16_t kEosRegister = 49203;
constexpr uint16_t kCacheTimeoutRegister = 49463;
constexpr uint16_t kCellOffsetRegister = 40128;
constexpr uint16_t kCellConstantRegister = 40130;
// The quality word of the actual conductivity (the sensor's fourth parameter).
constexpr uint16_t kActualQualityRegister = 43000 + 37 + 8 * 3 + 4;
constexpr uint16_t kStatusLowWord = 49101;
constexpr uint16_t kOffline = 0x200;

class ConductivityEngineTest : public CalEngineTest
{
protected:
    // The multiparameter sonde (type 5) in 1413 µS/cm at 25.0 °C reading 1400 µS/cm, a log running.
    static velsim::InstrumentDescription Sonde(float conductivity = 1400.0f)
    {
        velsim::InstrumentDescription desc = Instrument(5);
        // This and the EOS value differ from the 1000 and 60000 the engine writes, so a restored
        // register cannot be mistaken for a changed one.
        desc.device.cacheTimeoutMs = 250;
        desc.device.eos = 5000;
        std::vector<velsim::ParameterDescription>& p = desc.sensors[0].parameters;
        p[1].value = 25.0f;         // temperature
        p[3].value = conductivity;  // actual
        p[4].value = conductivity;  // specific
        desc.logs[0].status = 12;
        desc.logs[0].generatedRows = 0;
        return desc;
    }

    // The kind and the standard are set before Start. The wait returns once the engine has done
    // its first cycle and stands at the clock, so the test can act without racing it. An ASSERT
    // here leaves only this helper.
    void Prepare(CCalDataConductivity& engine)
    {
        engine.SetCalibrationKind(CCalDataConductivity::kActualConductivityCalibration);
        engine.SetStandardCode(kCalStandardCond1413);
        engine.SetUserStandardText(u"1413 \u00b5S/cm @25C");
        ASSERT_EQ(engine.Start(device, SensorAt(1), &owner), 0u);
        ASSERT_TRUE(clock.WaitForWaits(1));
    }
};

TEST_F(ConductivityEngineTest, CollectsGradesCommitsTheCellConstantAndRestoresTheInstrumentAtTheEnd)
{
    Connect(Sonde());
    {
        CCalDataConductivity engine(&clock);
        line->ClearRequests();
        Prepare(engine);
        // Before the first cycle: the cache time-out read, then 1000 written; the EOS read, then 60000.
        EXPECT_EQ(Register(kCacheTimeoutRegister), 1000u);
        EXPECT_EQ(Register(kEosRegister), 60000u);
        std::vector<std::pair<int, uint16_t>> timeouts; // function, register
        for (const SimLine::Request& r : line->Requests()) {
            const auto reg = static_cast<uint16_t>(40001 + r.Word(1));
            if (reg == kCacheTimeoutRegister || reg == kEosRegister) {
                timeouts.emplace_back(r.Function(), reg);
            }
        }
        ASSERT_EQ(timeouts.size(), 4u);
        EXPECT_EQ(timeouts[0], std::make_pair(3, kCacheTimeoutRegister));
        EXPECT_NE(timeouts[1].first, 3);
        EXPECT_EQ(timeouts[1].second, kCacheTimeoutRegister);
        EXPECT_EQ(timeouts[2], std::make_pair(3, kEosRegister));
        EXPECT_NE(timeouts[3].first, 3);
        EXPECT_EQ(timeouts[3].second, kEosRegister);
        EXPECT_EQ(owner.Count(WM_CALDATA_NEWREADING), 1u);

        ASSERT_EQ(engine.Begin(), 0u);
        // Seven readings give no stability, eight the nominal and sixteen the full grade. The
        // twelve messages fit one for each reading from the fifth on: 16 - 4 = 12.
        Cycles(7);
        EXPECT_EQ(engine.GetCalibrationReadingCount(), 7);
        EXPECT_EQ(engine.GetStability(), kCalStabilityNone);
        NextCycle();
        EXPECT_EQ(engine.GetStability(), kCalStabilityNominal);
        Cycles(8);
        EXPECT_EQ(engine.GetCalibrationReadingCount(), 16);
        EXPECT_EQ(engine.GetStability(), kCalStabilityFull);
        EXPECT_EQ(owner.Count(WM_CALDATA_ENOUGHREADINGS), 12u);

        // After Accept the next cycle asks the owner for the commit and holds; the owner's part,
        // the call to Commit, is played by the test.
        engine.Accept();
        NextCycle();
        ASSERT_EQ(owner.Count(WM_CALDATA_COMMITNOW), 1u);
        EXPECT_EQ(engine.GetState(), kCalStateHold);

        line->ClearRequests();
        const size_t notesBeforeCommit = ActiveLogNotes();
        ASSERT_EQ(engine.Commit(), 0u);
        const std::vector<Write> writes = Writes();
        ASSERT_GE(writes.size(), 2u);
        // The offset goes to 0 before the constant is written. The constant is the standard over
        // the reading: 1413 / 1400 = 1.0092857, which the report rounds to 1.01.
        EXPECT_EQ(writes[0].reg, kCellOffsetRegister);
        EXPECT_EQ(FloatOf(writes[0]), 0.0f);
        EXPECT_EQ(writes[1].reg, kCellConstantRegister);
        EXPECT_EQ(FloatOf(writes[1]), 1413.0f / 1400.0f);
        EXPECT_FLOAT_EQ(engine.GetNewCellConstant(), 1.0092857f);
        EXPECT_EQ(ActiveLogNotes(), notesBeforeCommit + 1); // the calibration note

        const CalReport_s report = engine.GetReport();
        EXPECT_EQ(report.title, CWideString(u"Conductivity Calibration Report"));
        ASSERT_EQ(report.footerLines.size(), 1u);
        EXPECT_EQ(report.footerLines[0], CWideString(u"Cell Constant:                \t1.01"));
        ASSERT_EQ(report.calibrationPoints.size(), 1u);
        EXPECT_EQ(report.calibrationPoints[0][4], CWideString(u"\tStability:          \tFull"));
        ASSERT_EQ(report.headerLines.size(), 5u);
        EXPECT_EQ(report.headerLines[1], CWideString(u"Probe Serial Number:          \t100001"));

        // German: the report's numbers carry the comma; the C library keeps its point.
        SetCrtDecimalSeparator(u',');
        // The separator is applied while the report is built: it is set back before the lines are
        // read, and they keep the comma.
        engine.BuildReport();
        SetCrtDecimalSeparator(u'.');
        EXPECT_EQ(engine.GetReport().footerLines[0], CWideString(u"Cell Constant:                \t1,01"));
        char text[16];
        std::snprintf(text, sizeof text, "%g", 1.5);
        EXPECT_STREQ(text, "1.5");
    }
    // Gone: calibration mode off (the sonde online again), both time-outs back as they were.
    EXPECT_EQ(Register(kActualQualityRegister), 0u);
    EXPECT_EQ(Register(kStatusLowWord) & kOffline, 0u);
    EXPECT_EQ(Register(kCacheTimeoutRegister), 250u);
    EXPECT_EQ(Register(kEosRegister), 5000u);
    EXPECT_TRUE(boxes.Requests().empty());
}

TEST_F(ConductivityEngineTest, EachStepOfTheCommitIsToldAndAFailureIsReadBack)
{
    Connect(Sonde());
    // Neither old value equals what a commit writes, 0 for the offset and about 1.0093 for the
    // constant, so the values read back show which write got through.
    SetFloatRegister(kCellConstantRegister, 1.25f);
    SetFloatRegister(kCellOffsetRegister, 0.5f);
    CCalDataConductivity engine(&clock);
    Prepare(engine);
    ASSERT_EQ(engine.Begin(), 0u);
    Cycles(5);
    // The offset is written, the constant refused: the sensor holds the old constant and offset 0.
    std::atomic<bool> armed{true};
    line->SetHook([&](const SimLine::Request& r) {
        // Only the first write to the constant is refused. The dropped flag lets a repeat pass and
        // shows afterwards that the fault was really placed.
        if (armed && r.Function() != 3 && r.Word(1) + 40001 == kCellConstantRegister) {
            armed = false;
            host.Faults().Add({velsim::FaultKind::Exception, 4, host.Faults().Transactions(), 1, -1});
        }
    });
    EXPECT_NE(engine.Commit(), 0u);
    line->SetHook({});
    EXPECT_FALSE(armed);
    const CCalData::HeldCalibration_s held = engine.ReadHeldCalibration();
    EXPECT_EQ(held.text,
              CWideString(u"The sensor now holds:\nCell Constant:  \t1.2500\nCell Offset:    \t0.0000"));
    // The new offset with the old constant.
    EXPECT_TRUE(held.read);
    EXPECT_TRUE(held.mixed);
    {
        // In German: its labels and its decimal comma.
        const ScopedLanguage german(kTestLanguages[2]);
        EXPECT_EQ(
            engine.ReadHeldCalibration().text,
            CWideString(u"Der Sensor enthält jetzt:\nZellkonstante:  \t1,2500\nZellen-Offset:  \t0,0000"));
    }

    // The calibration goes in, its note does not: the commit succeeds and says so.
    line->SetHook([&](const SimLine::Request& r) {
        // The log note travels with a function of 100 or more, so the calibration writes are
        // untouched. There is no flag here: each such request gets its own fault.
        if (r.Function() >= 100) {
            host.Faults().Add({velsim::FaultKind::Exception, 4, host.Faults().Transactions(), 1, -1});
        }
    });
    const size_t notes = ActiveLogNotes();
    EXPECT_EQ(engine.Commit(), 0u);
    line->SetHook({});
    EXPECT_EQ(ActiveLogNotes(), notes);
    EXPECT_NE(engine.GetNoteResult(), 0u);
    EXPECT_EQ(engine.Commit(), 0u);
    EXPECT_EQ(engine.GetNoteResult(), 0u);
    EXPECT_EQ(ActiveLogNotes(), notes + 1);
}

TEST_F(ConductivityEngineTest, ADryProbeReadingZeroCommitsNothing)
{
    Connect(Sonde(0.0f));
    CCalDataConductivity engine(&clock);
    Prepare(engine);
    ASSERT_EQ(engine.Begin(), 0u);
    // The quality word reads 6 while the sonde is in calibration mode and 0 once the mode is off.
    EXPECT_EQ(Register(kActualQualityRegister), 6u);
    Cycles(5);
    line->ClearRequests();
    // No constant can be worked out from 1413 / 0, so Commit must fail before its first write, the
    // zeroing of the offset included.
    EXPECT_EQ(engine.Commit(), kFailure);
    EXPECT_TRUE(Writes().empty());
}

TEST_F(ConductivityEngineTest, ACollectedReadingThatIsNotCalibratingEndsTheThreadWithOneError)
{
    velsim::InstrumentDescription desc = Sonde();
    velsim::ParameterScript script;
    script.parameter = 4;
    script.entries = {{1400.0f, 4}};
    desc.sensors[0].scripts.push_back(script);
    Connect(desc);
    {
        CCalDataConductivity engine(&clock);
        Prepare(engine);
        ASSERT_EQ(engine.Begin(), 0u);
        // The thread ends in this cycle, so the test waits for its error message and not for a
        // further wait on the clock.
        clock.ReleaseWait();
        ASSERT_TRUE(owner.WaitFor(WM_CALDATA_ERROR));
    }
    EXPECT_EQ(owner.Count(WM_CALDATA_ERROR), 1u);
    // The one reading came before Begin; the refused one is not announced. The engine's end still
    // takes the sonde out of calibration mode and restores the EOS time-out.
    EXPECT_EQ(owner.Count(WM_CALDATA_NEWREADING), 1u);
    EXPECT_EQ(Register(kActualQualityRegister), 0u);
    EXPECT_EQ(Register(kEosRegister), 5000u);
}

TEST_F(ConductivityEngineTest, RestoringTheDefaultsOfASondeWritesConstantOneOffsetZeroAndLeavesANote)
{
    Connect(Sonde());
    SetFloatRegister(kCellConstantRegister, 1.2f);
    SetFloatRegister(kCellOffsetRegister, 3.0f);
    CCalDataConductivity engine(&clock);
    Prepare(engine);
    const size_t notesBefore = ActiveLogNotes();
    ASSERT_EQ(engine.RestoreDefaults(), 0u);
    EXPECT_EQ(FloatRegister(kCellConstantRegister), 1.0f);
    EXPECT_EQ(FloatRegister(kCellOffsetRegister), 0.0f);
    // The instrument's own offline and online notes, and between them the factory-restore note.
    EXPECT_EQ(ActiveLogNotes(), notesBefore + 3);
    const auto notes = UserNotes();
    ASSERT_FALSE(notes.empty());
    // The pointer belongs to the list in notes, which must outlive it; the cast gives null for a
    // note of another kind.
    const auto* restore = dynamic_cast<const TWSystem::CTWUserNote_RestoreFactoryCal_Sensor*>(notes.back().get());
    ASSERT_TRUE(restore);
    EXPECT_EQ(restore->GetFields().restoreKind, 2u); // conductivity
    EXPECT_EQ(restore->GetFields().serialNumber, SensorAt(1)->AsConductivityPTL()->GetConductivitySensorSerialNumber());
    // The sonde's calibration mode is its continuous calibration, ended by going online.
    EXPECT_EQ(PortCommands().back().second, 0xE003);
    EXPECT_EQ(Register(kStatusLowWord) & kOffline, 0u);
}

// A start the instrument refuses at one of its time-out steps: what is written to the two registers
// from then until the engine is gone.
struct RefusedTimeoutStep
{
    const char* name;
    uint16_t reg;
    bool write;
    std::vector<uint16_t> cacheWrites;
    std::vector<uint16_t> eosWrites;
};

void PrintTo(const RefusedTimeoutStep& c, std::ostream* os)
{
    *os << c.name;
}

class ConductivityTimeoutStepTest : public ConductivityEngineTest,
                                    public testing::WithParamInterface<RefusedTimeoutStep>
{
};

TEST_P(ConductivityTimeoutStepTest, PutsBackOnlyWhatItChangedAndNeverWritesAValueItDidNotRead)
{
    const RefusedTimeoutStep c = GetParam();
    Connect(Sonde());
    line->ClearRequests();
    std::atomic<bool> armed{true};
    line->SetHook([&](const SimLine::Request& r) {
        // The comparison picks the wanted direction: a read, function 3, makes the left side false
        // and so matches only a case whose write is false.
        if (armed && (r.Function() != 3) == c.write && r.Word(1) + 40001 == c.reg) {
            armed = false;
            host.Faults().Add({velsim::FaultKind::Exception, 4, host.Faults().Transactions(), 1, -1});
        }
    });
    {
        CCalDataConductivity engine(&clock);
        // Start returns 0 even so; the refusal arrives as a message, which is why the test waits
        // for the error and not for the clock. The engine then goes out of scope, so the writes
        // gathered below include what it put back.
        ASSERT_EQ(engine.Start(device, SensorAt(1), &owner), 0u);
        ASSERT_TRUE(owner.WaitFor(WM_CALDATA_ERROR));
    }
    line->SetHook({});
    EXPECT_FALSE(armed);
    std::vector<uint16_t> cacheWrites;
    std::vector<uint16_t> eosWrites;
    for (const Write& w : Writes()) {
        if (w.reg == kCacheTimeoutRegister) {
            cacheWrites.push_back(w.words.at(0));
        } else if (w.reg == kEosRegister) {
            eosWrites.push_back(w.words.at(0));
        }
    }
    EXPECT_EQ(cacheWrites, c.cacheWrites);
    EXPECT_EQ(eosWrites, c.eosWrites);
    EXPECT_EQ(Register(kCacheTimeoutRegister), 250u);
    EXPECT_EQ(Register(kEosRegister), 5000u);
}

// Refused at the cache read, nothing has been changed and nothing is written. Refused at the EOS
// read, 1000 is replaced by 250 again and EOS is left alone, its old value being unknown. Refused
// at the EOS write, the 60000 never took effect, so 5000 is not written back.
INSTANTIATE_TEST_SUITE_P(
    Steps, ConductivityTimeoutStepTest,
    testing::Values(RefusedTimeoutStep{"CacheTimeoutRead", kCacheTimeoutRegister, false, {}, {}},
                    RefusedTimeoutStep{"EosRead", kEosRegister, false, {1000, 250}, {}},
                    RefusedTimeoutStep{"EosWrite", kEosRegister, true, {1000, 250}, {60000}}),
    [](const testing::TestParamInfo<RefusedTimeoutStep>& info) { return std::string(info.param.name); });

TEST(ConductivityStandardTest, ExpectedValuesFollowTheStandardAndItsReference)
{
    CCalDataConductivity engine;
    engine.SetStandardCode(kCalStandardCond1413);
    // The figure fits a fall of 1.91 % per degree below 25 °C: 1413 * (1 - 0.0191 * 5) = 1278.06.
    EXPECT_NEAR(engine.GetExpectedConductivity(20.0f), 1278.06f, 0.01f);
    engine.SetStandardCode(kCalStandardUserDefined);
    engine.SetUserStandardText(u"1000");
    engine.SetCompensationReferenceTemperature(20.0f);
    EXPECT_EQ(engine.GetStandardValue(25.0f), 1000.0f);
    EXPECT_EQ(engine.GetExpectedConductivity(20.0f), 1000.0f);
    engine.SetRestoreRequested(true);
    // With a restore requested there is no standard to measure against, so the no-value mark comes
    // back. Stop then fails because this engine was never started.
    EXPECT_EQ(engine.GetStandardValue(25.0f), kCalNoValue);
    EXPECT_EQ(engine.Stop(), kFailure);
}

} // namespace
