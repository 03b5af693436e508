// The pressure and level set-up of the level loggers and the multiparameter sonde against the test
// instrument: what goes to which register, calibration mode around the writes, the notes left in a
// running log, and the refusals.

#include "FamilyFixture.h"

#include "device/Catalogue.h"
#include "device/DeviceResultCodes.h"
#include "families/COvrinComm.h"
#include "families/CPellixComm.h"
#include "families/FamilyResultCodes.h"
#include "foundation/ResultCodes.h"
#include "logfile/CTWLogFileCfg.h"
#include "logfile/CTWUserNotes.h"
#include "logfile/LogMetaTag.h"
#include "modbus/ModbusResultCodes.h"

#include <gtest/gtest.h>

namespace {

using namespace TWSystem;

// Drives the level loggers and the sonde through their pressure, level and gravity operations and
// checks the effects from the instrument's side. ConnectAs installs a described instrument and
// casts the connected device to the expected class; the test then looks at requests on the line,
// register contents, command words or the notes in the running log. WithSensor clears the model's
// logs, so notes can be expected only where AddRunningLog was called before connecting. Registers
// are changed directly in the instrument to set up a case, which leaves no request on the line.
class LevelFamily : public FamilyTest
{
};

// Calibration mode of the level families is continuous calibration sampling: the instrument goes
// offline and the port takes its continuous-calibration word; going online ends it.
constexpr uint16_t kContinuousCalibrationWord = 0xE003;

// The pressure parameter reads 10 psi, and that reading itself becomes the offset written to
// 40102. Port and device commands are recorded in separate lists, so the order inside each list is
// checked but not the order between them.
TEST_F(LevelFamily, ZeroPressureWritesTheReadingInCalibrationModeAndNotesIt)
{
    velsim::InstrumentDescription desc = Logger(1);
    AddRunningLog(desc);
    auto logger = ConnectAs<CPellixComm>(desc);
    ASSERT_TRUE(logger);

    ASSERT_EQ(logger->ZeroPressure(), 0u);

    EXPECT_EQ(PortCommands(), std::vector<uint16_t>{kContinuousCalibrationWord});
    EXPECT_EQ(DeviceCommands(), (std::vector<uint16_t>{kDeviceCmdGoOffline, kDeviceCmdGoOnline}));
    const std::vector<Write> offsets = WritesTo(40102);
    ASSERT_EQ(offsets.size(), 1u);
    EXPECT_FLOAT_EQ(offsets[0].Float(), 10.0f);

    const auto notes = UserNotes();
    ASSERT_EQ(notes.size(), 1u);
    const auto* zero = dynamic_cast<const CTWUserNote_Calibration_ZeroPressureSensor*>(notes[0].get());
    ASSERT_TRUE(zero);
    // The subtype is read from the raw record, the other values from the decoded fields, so both
    // layers of the note are covered.
    EXPECT_EQ(zero->Record().GetUserNoteSubtype(), 12u);
    EXPECT_EQ(zero->GetFields().serialNumber, 770001u);
    EXPECT_FLOAT_EQ(zero->GetFields().pressureOffset, 10.0f);
    EXPECT_EQ(zero->GetFields().pressureUnitId, 17u);
}

// The operations succeed without a log, so a missing note does not count as their failure. Only
// the explicit note calls report it, with kFailure.
TEST_F(LevelFamily, WithoutARunningLogNothingIsNoted)
{
    auto logger = ConnectAs<CPellixComm>(Logger(1));
    ASSERT_TRUE(logger);
    ASSERT_EQ(logger->ZeroPressure(), 0u);
    ASSERT_EQ(logger->SetSpecificGravity(1.02f), 0u);
    ASSERT_EQ(logger->ResetLevelReference(), 0u);
    EXPECT_TRUE(UserNotes().empty());
    EXPECT_EQ(logger->LogZeroPressureNote(), kFailure);
    EXPECT_EQ(logger->LogLevelReferenceNote(), kFailure);
    // The demo log took no note either.
    EXPECT_TRUE(RequestsOf(102).empty());
}

TEST_F(LevelFamily, AFailedOffsetWriteLeavesCalibrationModeAndReturnsTheWriteFailure)
{
    auto logger = ConnectAs<CPellixComm>(Logger(1));
    ASSERT_TRUE(logger);
    TraceDevice(*logger);
    // Only the offset register refuses writes: going online still works.
    host.With([](velsim::Instrument& i) { i.Bank().Define(40102, 2, false); });

    EXPECT_EQ(logger->SetPressureOffset(1.5f), kMbExceptionBase + 0x82);
    EXPECT_EQ(PortCommands(), std::vector<uint16_t>{kContinuousCalibrationWord});
    // Going online must follow the refused write, or the instrument would be left offline in
    // calibration sampling. The result is still that of the write, not of the successful command
    // after it.
    EXPECT_EQ(DeviceCommands(), (std::vector<uint16_t>{kDeviceCmdGoOffline, kDeviceCmdGoOnline}));
    EXPECT_NE(TraceText().find("Pellix Device: 1 - failed to set Pressure Offset, EC: 81010082"),
              std::string::npos);

    // The first attempt has already traced the same failure text. Cutting the trace at this length
    // keeps the order check below to the lines of ZeroPressure.
    const size_t before = TraceText().size();
    EXPECT_EQ(logger->ZeroPressure(), kMbExceptionBase + 0x82);
    EXPECT_EQ(DeviceCommands().back(), kDeviceCmdGoOnline);
    // Calibration mode ends before the failure is traced.
    const std::string zeroTrace = TraceText().substr(before);
    // The last online line is compared with the first failure line, so each online line of this
    // call has to come before the failure.
    const size_t online = zeroTrace.rfind(" - set online");
    const size_t failure = zeroTrace.find("failed to set Pressure Offset, EC: 81010082");
    ASSERT_NE(online, std::string::npos);
    ASSERT_NE(failure, std::string::npos);
    EXPECT_LT(online, failure);
}

TEST_F(LevelFamily, LevelReferenceNeedsALevelMode)
{
    // The third parameter gets id 3 instead of the default 4. That one difference is enough for
    // the reference to be refused before a write is sent.
    auto depth = ConnectAs<CPellixComm>(Logger(1, 3));
    ASSERT_TRUE(depth);
    EXPECT_EQ(depth->SetLevelReference(2.0f), kDevInvalidParameter);
    EXPECT_TRUE(Writes().empty());
}

TEST_F(LevelFamily, LevelReferenceWaitsForAFreshReading)
{
    // The sensor gets a warm-up of 2000 ms and a fastest sample time of 1000 ms. Both enter the
    // read timeout checked below: 500 + 2000 + 1000 = 3500.
    velsim::InstrumentDescription desc = Logger(1, 4, 2000, 1000);
    AddRunningLog(desc);
    auto logger = ConnectAs<CPellixComm>(desc);
    ASSERT_TRUE(logger);

    ASSERT_EQ(logger->SetLevelReference(2.5f), 0u);

    std::vector<SimLine::Request> writes;
    // The raw requests are searched instead of WritesTo, because Write keeps only the register and
    // words and drops the timeout. The request holds a zero-based address, so register 40104
    // appears as 103.
    for (const SimLine::Request& r : RequestsOf(16)) {
        if (r.Word(1) + 40001 == 40104) {
            writes.push_back(r);
        }
    }
    ASSERT_EQ(writes.size(), 1u);
    // "Write Register TO" (500) + warm-up + fastest sample time, plus the answer's own line time.
    EXPECT_EQ(writes[0].readTimeoutMs, 3500u + channel->CharacterTime(8));
    EXPECT_FLOAT_EQ(RegisterFloat(40104), 2.5f);

    const auto notes = UserNotes();
    ASSERT_EQ(notes.size(), 1u);
    const auto* level = dynamic_cast<const CTWUserNote_Calibrate_SetNewLevelRef*>(notes[0].get());
    ASSERT_TRUE(level);
    EXPECT_FLOAT_EQ(level->GetFields().newReference, 2.5f);
    // The depth is worked out from the pressure, 10 psi being about 7.0307 m of water. The level
    // parameter reads 7.0, which the tolerance of 1e-4 would reject.
    EXPECT_NEAR(level->GetFields().depth, 7.0307f, 1e-4);
    EXPECT_EQ(level->GetFields().depthUnitId, 35u);
    EXPECT_EQ(level->GetFields().pressureUnitId, 17u);
    EXPECT_EQ(level->GetFields().temperatureUnitId, 1u);
}

TEST_F(LevelFamily, LevelModeOutsideThreeToFiveReadsAsDepth)
{
    auto logger = ConnectAs<CPellixComm>(Logger(1));
    ASSERT_TRUE(logger);
    struct Case
    {
        uint16_t stored;
        uint32_t reported;
    };
    // The cases lie on both sides of the valid range: 2 and 6 are its nearest neighbours, 65535
    // the largest word. An invalid mode is replaced by 3 with a result of 0, so the caller cannot
    // tell it from a stored 3.
    for (const Case c :
         {Case{0, 3}, Case{2, 3}, Case{3, 3}, Case{4, 4}, Case{5, 5}, Case{6, 3}, Case{65535, 3}}) {
        SetRegisterWord(40056, c.stored);
        uint32_t mode = 0;
        ASSERT_EQ(logger->GetLevelMode(mode), 0u) << c.stored;
        EXPECT_EQ(mode, c.reported) << c.stored;
    }
}

TEST_F(LevelFamily, DepthOfProbeComesFromPressureAndGravity)
{
    auto logger = ConnectAs<CPellixComm>(Logger(1));
    ASSERT_TRUE(logger);
    // With a gravity of 1.0 the expected depth is that of plain water: 10 psi times about 0.70307
    // m per psi gives 7.0307 m.
    SetRegisterFloat(40100, 1.0f);
    float depth = 0;
    uint16_t depthUnit = 0;
    float pressure = 0;
    uint16_t pressureUnit = 0;
    ASSERT_EQ(logger->ReadDepthOfProbeEx(depth, depthUnit, pressure, pressureUnit), 0u);
    EXPECT_NEAR(depth, 7.0307f, 1e-4);
    EXPECT_EQ(depthUnit, 35u);
    EXPECT_FLOAT_EQ(pressure, 10.0f);
    EXPECT_EQ(pressureUnit, 17u);

    // A gravity of zero would mean a division by zero. The call answers it with success and zeros
    // in all four outputs, so pressure and its unit are cleared as well.
    SetRegisterFloat(40100, 0.0f);
    // The outputs start at 9 so that the zeros below must have been written by the call.
    depth = pressure = 9;
    depthUnit = pressureUnit = 9;
    EXPECT_EQ(logger->ReadDepthOfProbeEx(depth, depthUnit, pressure, pressureUnit), 0u);
    EXPECT_EQ(depth, 0.0f);
    EXPECT_EQ(depthUnit, 0u);
    EXPECT_EQ(pressure, 0.0f);
    EXPECT_EQ(pressureUnit, 0u);
}

TEST_F(LevelFamily, ADepthThatCannotBeComputedIsAFailureNotZero)
{
    // The pressure parameter reports a temperature unit: no depth can be had from it.
    auto logger = ConnectAs<CPellixComm>(
        WithSensor(1, {Parameter(2, 1, 10.0f), Parameter(1, 1, 11.5f), Parameter(4, 35, 7.0f)}));
    ASSERT_TRUE(logger);
    float depth = 9;
    // Unlike the zero gravity case, the depth of 0 comes with an error here. A caller has to look
    // at the result code before using the value.
    EXPECT_EQ(logger->ReadDepthOfProbe(depth), kInvalidArgument);
    EXPECT_EQ(depth, 0.0f);
}

TEST_F(LevelFamily, FactoryRestoreClearsOffsetAndReferencesWithTwoNotes)
{
    velsim::InstrumentDescription desc = Logger(1);
    AddRunningLog(desc);
    auto logger = ConnectAs<CPellixComm>(desc);
    ASSERT_TRUE(logger);
    SetRegisterFloat(40102, 1.0f);
    SetRegisterFloat(40104, 2.0f);
    SetRegisterFloat(40106, 3.0f);

    ASSERT_EQ(logger->RestorePressureFactoryCal(), 0u);

    EXPECT_EQ(RegisterFloat(40102), 0.0f);
    EXPECT_EQ(RegisterFloat(40104), 0.0f);
    // The restore clears both reference registers, 40104 and 40106, but leaves one note for the
    // pair, so three cleared registers give two notes.
    EXPECT_EQ(RegisterFloat(40106), 0.0f);
    const auto notes = UserNotes();
    ASSERT_EQ(notes.size(), 2u);
    std::vector<uint32_t> kinds;
    for (const auto& note : notes) {
        const auto* restore = dynamic_cast<const CTWUserNote_RestoreFactoryCal_Sensor*>(note.get());
        ASSERT_TRUE(restore);
        EXPECT_EQ(restore->GetFields().serialNumber, 770001u);
        kinds.push_back(restore->GetFields().restoreKind);
    }
    EXPECT_EQ(kinds, (std::vector<uint32_t>{0, 1}));
}

TEST_F(LevelFamily, SondeGravitySwitchesTheDynamicFactorOff)
{
    velsim::InstrumentDescription desc = Logger(5);
    AddRunningLog(desc);
    auto sonde = ConnectAs<COvrinComm>(desc);
    ASSERT_TRUE(sonde);

    ASSERT_EQ(sonde->SetSpecificGravity(1.0f), 0u);

    const std::vector<Write> writes = Writes();
    ASSERT_GE(writes.size(), 2u);
    // The sonde keeps its gravity at 40122, where the level logger's depth calculation uses 40100.
    // The gravity is written first, and the zero in 40154 then switches the factor off.
    EXPECT_EQ(writes[0].reg, 40122);
    EXPECT_EQ(writes[0].words, (std::vector<uint16_t>{0x3F80, 0x0000}));
    EXPECT_EQ(writes[1].reg, 40154);
    EXPECT_EQ(writes[1].Float(), 0.0f);
    const auto notes = UserNotes();
    std::vector<uint32_t> subtypes;
    for (const auto& note : notes) {
        subtypes.push_back(note->Record().GetUserNoteSubtype());
    }
    // The factor's note, then the gravity's.
    EXPECT_EQ(subtypes, (std::vector<uint32_t>{10, 11}));

    // A log set up now records the fixed gravity, not the factor.
    CTWLogFileCfg cfg;
    ASSERT_EQ(cfg.AddChannel(1, 3), 0u);
    ASSERT_EQ(sonde->FillLogMetaTags(cfg), 0u);
    LogMetaTag tag;
    // A result other than 0 means the tag is absent, which is the point here: tag 37 must not be
    // added beside tag 19.
    EXPECT_NE(cfg.GetMetaTagValue(37, tag), 0u);
    ASSERT_EQ(cfg.GetMetaTagValue(19, tag), 0u);
    EXPECT_EQ(tag.GetValueAsFloat(), 1.0f);
}

TEST_F(LevelFamily, SondeDynamicGravityFromThePlace)
{
    auto sonde = ConnectAs<COvrinComm>(Logger(5));
    ASSERT_TRUE(sonde);
    EXPECT_TRUE(sonde->IsDynamicSGSupported());
    // The latitude comes first here and the elevation second, while GetLocalGravityFactor below
    // takes them the other way round.
    ASSERT_EQ(sonde->SetDynamicSGLocation(45.0, 0.0), 0u);
    const std::vector<Write> writes = WritesTo(40154);
    ASSERT_EQ(writes.size(), 1u);
    // Local gravity at 45 degrees on the sea relative to standard gravity.
    EXPECT_EQ(writes[0].Float(), static_cast<float>(GetLocalGravityFactor(0.0, 45.0)));
    EXPECT_NEAR(writes[0].Float(), 0.99995f, 1e-6);
    // 0x3F7F is the high word of floats just under 1.0, which itself starts with 0x3F80. It
    // confirms the word order for a value whose low word is not zero.
    EXPECT_EQ(writes[0].words[0], 0x3F7F);
    float factor = 0;
    ASSERT_EQ(sonde->GetDynamicSGFactor(factor), 0u);
    EXPECT_EQ(factor, writes[0].Float());
}

TEST_F(LevelFamily, TheLevelLoggerHasNoDynamicGravity)
{
    auto logger = ConnectAs<CPellixComm>(Logger(1));
    ASSERT_TRUE(logger);
    float factor = 1;
    EXPECT_FALSE(logger->IsDynamicSGSupported());
    EXPECT_EQ(logger->SetDynamicSGLocation(45.0, 0.0), kSensorFeatureNotSupported);
    EXPECT_EQ(logger->SetDynamicSGFactor(1.0f), kSensorFeatureNotSupported);
    EXPECT_EQ(logger->GetDynamicSGFactor(factor), kSensorFeatureNotSupported);
    EXPECT_TRUE(Writes().empty());
}

// The view exists even though the instrument has no pressure sensor, so a view that is not null
// does not mean its pressure and level calls work. Each one has to be judged by its result.
TEST_F(LevelFamily, TheSondeWithoutPressureAnswersNotSupportedWithoutATransaction)
{
    auto sonde = ConnectAs<COvrinComm>(Instrument(10));
    ASSERT_TRUE(sonde);
    ISensor_ConductivityPTL* view = sonde->GetConductivityPTLInterface();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->GetInterfaceKind(), kSensorKindConductivityPTL);
    float value = 0;
    uint16_t quality = 0;
    uint16_t unit = 0;
    uint32_t mode = 0;
    EXPECT_EQ(view->ReadPressure(value, quality, unit, 0), kSensorFeatureNotSupported);
    EXPECT_EQ(view->ReadLevel(value, quality, unit, 0), kSensorFeatureNotSupported);
    EXPECT_EQ(view->ReadDepthOfProbe(value), kSensorFeatureNotSupported);
    EXPECT_EQ(view->ZeroPressure(), kSensorFeatureNotSupported);
    EXPECT_EQ(view->SetLevelReference(1.0f), kSensorFeatureNotSupported);
    EXPECT_EQ(view->GetLevelMode(mode), kSensorFeatureNotSupported);
    // The count has to be taken before the temperature read below, which is a supported call and
    // may use the line.
    EXPECT_EQ(line->RequestCount(), 0u);
    // Temperature is there.
    EXPECT_EQ(view->ReadTemperature(value, quality, unit, 0), 0u);
    EXPECT_EQ(unit, 1u);
}

TEST_F(LevelFamily, PressureReferenceIsAcceptedWithoutAWrite)
{
    auto logger = ConnectAs<CPellixComm>(Logger(1));
    ASSERT_TRUE(logger);
    // The result alone does not show that anything was stored: the call reports success and leaves
    // the instrument unchanged.
    EXPECT_EQ(logger->SetPressureReference(4.0f), 0u);
    EXPECT_TRUE(Writes().empty());
}

TEST_F(LevelFamily, AnUnattachedDeviceHasNoConnection)
{
    Install(Logger(1));
    TWSlaveIdRecord_s record;
    ASSERT_EQ(channel->ReportSlaveId(1, record, 500, 1), 0u);
    // The object is built from a genuine Report Slave ID record but never joined to the channel,
    // so a getter and a setter both have to stop at the missing connection.
    CPellixComm unattached(record);
    float value = 0;
    EXPECT_EQ(unattached.GetPressureOffset(value), kMbNoConnection);
    EXPECT_EQ(unattached.SetLevelMode(4), kMbNoConnection);
}

} // namespace
