// The multi-sensor sonde's level, pH/ORP and conductivity sensor objects against the test instrument:
// which register of the port's block each value goes to, calibration mode around the level writes,
// the refusals, and the casts each object answers.

#include "FamilyFixture.h"

#include "device/DeviceRecords.h"
#include "device/DeviceResultCodes.h"
#include "families/CGravlockComm.h"
#include "foundation/ResultCodes.h"
#include "logfile/CTWLogFileCfg.h"
#include "logfile/CTWUserNotes.h"
#include "modbus/ModbusResultCodes.h"

#include "ModbusException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

using namespace TWSystem;

constexpr uint16_t kCalModeOn = 0xE000;
constexpr uint16_t kCalCommit = 0xE001;
constexpr uint16_t kCalModeOff = 0xE002;

// SetUp connects to a type-18 instrument and notes where the block of each port begins. Tests call
// a sensor object and compare PortTraffic, which lists offsets from that base, so the expected
// strings do not depend on where the instrument places its blocks.
class SondeSensors : public FamilyTest
{
protected:
    void SetUp() override
    {
        Install(Instrument(18));
        device = Connect();
        ASSERT_TRUE(device);
        sonde = device->AsGravlockComm();
        ASSERT_TRUE(sonde);
        // The sensor cache is read on first use; forget those requests.
        for (uint32_t port = 1; port <= 4; ++port) {
            TWSensorPortInfo_s info;
            ASSERT_EQ(device->GetSensorPortInfo(port, info), 0u);
            // Asking for the port information fills the sensor cache as well as the base table.
            // Tests that expect no requests, or an exact list of them, rely on this having
            // happened before the list is cleared.
            base[port] = info.sensorBlockBaseRegister;
        }
        line->ClearRequests();
    }

    // The words written to the port's command register and the floats written in the port's block,
    // in the order they went out, as "cmd:E000" and "+101:1.5".
    std::vector<std::string> PortTraffic(uint32_t port)
    {
        // The command registers lie five apart, starting at 49305: port 3 uses 49315 and port 4
        // uses 49320. They are outside the sensor blocks, so they are tested for first and named
        // separately.
        const uint16_t commandRegister = static_cast<uint16_t>(49305 + 5 * (port - 1));
        std::vector<std::string> out;
        for (const Write& w : Writes()) {
            char text[64];
            if (w.reg == commandRegister) {
                std::snprintf(text, sizeof text, "cmd:%04X", w.words.at(0));
            } else if (w.reg >= base[port] && w.reg < base[port] + 200) {
                // The number of words tells the kinds apart. Two words are shown as a float after
                // a colon, and otherwise the first word is shown as an integer after an equals
                // sign, as in "+55=4". A write outside the block keeps its absolute register, so
                // stray writes appear in the comparison too.
                if (w.words.size() == 2) {
                    std::snprintf(text, sizeof text, "+%u:%g", unsigned(w.reg - base[port]), w.Float());
                } else {
                    std::snprintf(text, sizeof text, "+%u=%u", unsigned(w.reg - base[port]), w.words.at(0));
                }
            } else {
                std::snprintf(text, sizeof text, "%u=%04X", unsigned(w.reg), w.words.at(0));
            }
            out.emplace_back(text);
        }
        return out;
    }

    // Registers read (function 3), in order.
    std::vector<uint16_t> ReadRegisters() const
    {
        std::vector<uint16_t> out;
        for (const SimLine::Request& r : RequestsOf(3)) {
            out.push_back(static_cast<uint16_t>(r.Word(1) + 40001));
        }
        return out;
    }

    std::shared_ptr<CDeviceComm> device;
    std::shared_ptr<CGravlockComm> sonde;
    // Indexed by port number from 1 to 4, and element 0 stays unused. The values are those of the
    // instrument installed by SetUp and are not refreshed when a test installs another.
    uint16_t base[5] = {};
};

using Strings = std::vector<std::string>;

TEST_F(SondeSensors, TheObjectsAnswerTheirKindsAndCasts)
{
    struct Case
    {
        uint32_t port;
        uint32_t kind;
        std::vector<int> casts; // cast slots answered with the object: 3 temperature .. 10 pH/ORP
    };
    const Case cases[] = {
        {1, kSensorKindZephal, {3, 8}},
        {2, kSensorKindConductivityPTL, {3, 4, 5, 7}},
        {3, kSensorKindPressureTempLevel, {3, 4, 5}},
        {4, kSensorKindPHORP, {3, 10}},
    };
    for (const Case& c : cases) {
        ISensor_Interface* sensor = nullptr;
        ASSERT_EQ(device->GetSensorInterface(c.port, 0, sensor), 0u);
        ASSERT_TRUE(sensor);
        EXPECT_EQ(sensor->GetInterfaceKind(), c.kind);
        // The order must match the slot numbers in the table, since casts[slot - 3] pairs them:
        // index 0 is slot 3, temperature, and index 7 is slot 10, pH/ORP. The pointers are kept as
        // void because they are only tested for null.
        const void* casts[] = {sensor->AsTemperature(),       sensor->AsPressureTemp(),
                               sensor->AsPressureTempLevel(), sensor->AsKind3Interface(),
                               sensor->AsConductivityPTL(),   sensor->AsZephal(),
                               sensor->AsFlowHeadTemp(),      sensor->AsPHORP()};
        for (int slot = 3; slot <= 10; ++slot) {
            const bool answered = std::find(c.casts.begin(), c.casts.end(), slot) != c.casts.end();
            EXPECT_EQ(casts[slot - 3] != nullptr, answered) << "port " << c.port << " slot " << slot;
        }
        CTWLogFileCfg cfg;
        EXPECT_EQ(sensor->FillLogMetaTags(&cfg), kFailure) << c.port;
    }
    ISensor_Interface* none = nullptr;
    // The instrument has four sensor ports, so port 5 fails and the output pointer stays null.
    EXPECT_EQ(device->GetSensorInterface(5, 0, none), kFailure);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(device->GetPressureTempInterface(), nullptr);
}

// Level ------------------------------------------------------------------------------------------------

TEST_F(SondeSensors, PressureOffsetIsWrittenInCalibrationModeAndCommitted)
{
    ASSERT_EQ(sonde->GetLevelSensor()->SetPressureOffset(1.5f), 0u);
    // The order is the point: calibration mode on, the value, the commit, then mode off.
    EXPECT_EQ(PortTraffic(3), (Strings{"cmd:E000", "+101:1.5", "cmd:E001", "cmd:E002"}));
    EXPECT_FLOAT_EQ(RegisterFloat(static_cast<uint16_t>(base[3] + 101)), 1.5f);
    // The offset goes to the level sensor's block and nowhere else.
    EXPECT_FLOAT_EQ(RegisterFloat(40102), 0.0f);
}

TEST_F(SondeSensors, SpecificGravitySwitchesTheDynamicGravityOffAndReturnsThatWrite)
{
    CLevelSensor* level = sonde->GetLevelSensor();
    // The switch is set to 1 beforehand, so the final 0 can only come from the call.
    SetRegisterWord(47003, 1);
    ASSERT_EQ(level->SetSpecificGravity(1.02f), 0u);
    const std::vector<Write> writes = Writes();
    ASSERT_EQ(writes.size(), 2u);
    // The gravity goes out first and the switch second. 1.02 is 0x3F828F5C, sent high word first.
    EXPECT_EQ(writes[0].reg, base[3] + 99);
    EXPECT_EQ(writes[0].words, (std::vector<uint16_t>{0x3F82, 0x8F5C}));
    EXPECT_EQ(writes[1].reg, 47003);
    EXPECT_EQ(writes[1].words, std::vector<uint16_t>{0});
    EXPECT_EQ(RegisterWord(47003), 0u);

    // A refused 47003 write is the result, though the gravity was stored.
    host.Faults().Add(
        velsim::FaultRule{velsim::FaultKind::Exception, 4, host.Faults().Transactions() + 1, 1, 16});
    EXPECT_EQ(level->SetSpecificGravity(1.5f), kMbExceptionBase + 4);
    EXPECT_FLOAT_EQ(RegisterFloat(static_cast<uint16_t>(base[3] + 99)), 1.5f);
}

TEST_F(SondeSensors, FactoryRestoreClearsOffsetAndReferencesResetOnlyTheReferences)
{
    CLevelSensor* level = sonde->GetLevelSensor();
    ASSERT_EQ(level->RestorePressureFactoryCal(), 0u);
    // The offset is zeroed in calibration mode but without the E001 commit that SetPressureOffset
    // sends. The two references at +103 and +105 are cleared after the mode has ended, by the same
    // pair of writes as ResetLevelReference.
    EXPECT_EQ(PortTraffic(3), (Strings{"cmd:E000", "+101:0", "cmd:E002", "+103:0", "+105:0"}));
    line->ClearRequests();
    ASSERT_EQ(level->ResetLevelReference(), 0u);
    EXPECT_EQ(PortTraffic(3), (Strings{"+103:0", "+105:0"}));
}

TEST_F(SondeSensors, DepthWithoutGravityIsZeroInTheLevelUnitWithoutAPressureRead)
{
    CLevelSensor* level = sonde->GetLevelSensor();
    SetRegisterFloat(static_cast<uint16_t>(base[3] + 99), 0.0f);
    uint16_t levelUnit = 0;
    // The level unit is fetched before the requests are cleared, so this read does not count among
    // those of the depth call.
    ASSERT_EQ(level->GetLevelUnits(levelUnit), 0u);
    line->ClearRequests();
    // The starting values -1 and 99 cannot be results here, so the zeros below prove that the call
    // wrote its outputs.
    float depth = -1.0f;
    float pressure = -1.0f;
    uint16_t depthUnit = 0;
    uint16_t pressureUnit = 99;
    ASSERT_EQ(level->ReadDepthOfProbeEx(depth, depthUnit, pressure, pressureUnit), 0u);
    EXPECT_EQ(depth, 0.0f);
    EXPECT_EQ(pressure, 0.0f);
    EXPECT_EQ(pressureUnit, 0u);
    EXPECT_EQ(depthUnit, levelUnit);
    // Only the gravity was read from the instrument.
    EXPECT_EQ(ReadRegisters(), std::vector<uint16_t>{static_cast<uint16_t>(base[3] + 99)});

    // With a gravity the pressure (psi) gives the depth in the level unit.
    SetRegisterFloat(static_cast<uint16_t>(base[3] + 99), 1.0f);
    ASSERT_EQ(level->ReadDepthOfProbeEx(depth, depthUnit, pressure, pressureUnit), 0u);
    EXPECT_EQ(pressureUnit, 17u);
    // At gravity 1, one psi corresponds to about 0.70307 metres of water, so 10 psi would give
    // roughly 7.03.
    EXPECT_NEAR(depth, pressure * 0.70307f, 1e-3f);
}

TEST_F(SondeSensors, LevelReferenceOnlyInALevelModeWithCalibrationAroundIt)
{
    CLevelSensor* level = sonde->GetLevelSensor();
    // Parameter 3 reports depth (id 3): refused before calibration mode.
    EXPECT_EQ(level->SetLevelReference(2.0f), kDevInvalidParameter);
    // The empty traffic shows that the mode is checked before E000 is sent, so a refused call
    // cannot leave the port in calibration mode.
    EXPECT_TRUE(PortTraffic(3).empty());

    // The mode is a single word at +55, and depth to water is stored as 4. No calibration mode
    // surrounds this write, unlike the reference that follows.
    ASSERT_EQ(level->SetLevelMode(kLevelModeDepthToWater), 0u);
    EXPECT_EQ(PortTraffic(3), Strings{"+55=4"});
    uint32_t mode = 0;
    ASSERT_EQ(level->GetLevelMode(mode), 0u);
    EXPECT_EQ(mode, kLevelModeDepthToWater);
    line->ClearRequests();

    ASSERT_EQ(level->SetLevelReference(2.0f), 0u);
    EXPECT_EQ(PortTraffic(3), (Strings{"cmd:E000", "+103:2", "cmd:E001", "cmd:E002"}));
    float reference = 0.0f;
    ASSERT_EQ(level->GetLevelReference(reference), 0u);
    EXPECT_FLOAT_EQ(reference, 2.0f);
}

TEST_F(SondeSensors, ALevelModeOutsideThreeToFiveReadsAsDepth)
{
    CLevelSensor* level = sonde->GetLevelSensor();
    // The values 2 and 6 sit directly outside the accepted range, and 0 and 65535 are the ends of
    // the word. All of them succeed with depth as the answer and none returns an error.
    for (const uint16_t stored : {0, 2, 6, 65535}) {
        SetRegisterWord(static_cast<uint16_t>(base[3] + 55), stored);
        uint32_t mode = 0;
        ASSERT_EQ(level->GetLevelMode(mode), 0u);
        EXPECT_EQ(mode, kLevelModeDepth) << stored;
    }
}

TEST_F(SondeSensors, LevelSensorTracesToTheOwnersStream)
{
    TraceDevice(*device);
    ASSERT_EQ(sonde->GetLevelSensor()->SetPressureReference(4.0f), 0u);
    EXPECT_NE(TraceText().find("Level Sensor: 1 - setting pressure reference: 4"), std::string::npos)
        << TraceText();
    // Setting the pressure reference is traced, but nothing is written to the instrument.
    EXPECT_TRUE(Writes().empty());
}

TEST_F(SondeSensors, ZeroPressureWritesTheReadingInCalibrationMode)
{
    float pressure = 0.0f;
    uint16_t quality = 0;
    uint16_t unit = 0;
    // The expected offset is the present reading, so it is taken before the call and the requests
    // are cleared afterwards. It is formatted with the same %g as PortTraffic, which lets the two
    // strings be compared exactly.
    ASSERT_EQ(device->ReadSensorValue(3, 1, pressure, quality, unit, false), 0u);
    line->ClearRequests();
    ASSERT_EQ(sonde->GetLevelSensor()->ZeroPressure(), 0u);
    char offset[32];
    std::snprintf(offset, sizeof offset, "+101:%g", pressure);
    EXPECT_EQ(PortTraffic(3), (Strings{"cmd:E000", offset, "cmd:E001", "cmd:E002"}));
}

TEST_F(SondeSensors, AFailedOffsetWriteEndsCalibrationModeAndIsTheResult)
{
    // The offset registers are read-only here.
    host.With(
        [&](velsim::Instrument& i) { i.Bank().Define(static_cast<uint16_t>(base[3] + 101), 2, false); });
    EXPECT_EQ(sonde->GetLevelSensor()->SetPressureOffset(2.5f), kMbExceptionBase + velsim::kWriteReadOnly);
    // After the refused write there is no commit, but E002 still goes out, so the port does not
    // remain in calibration mode. The result is the error of the offset write and not the success
    // of leaving the mode.
    EXPECT_EQ(PortTraffic(3), (Strings{"cmd:E000", "+101:2.5", "cmd:E002"}));
    EXPECT_FLOAT_EQ(RegisterFloat(static_cast<uint16_t>(base[3] + 101)), 0.0f);
}

TEST_F(SondeSensors, ANewSpecificGravityIsNotedInARunningLog)
{
    velsim::InstrumentDescription desc = Instrument(18);
    AddRunningLog(desc);
    // The instrument from SetUp has no running log, so another one is installed. Both device and
    // sonde have to be fetched again, because the old pointers belong to the earlier connection.
    Install(desc);
    device = Connect();
    ASSERT_TRUE(device);
    sonde = device->AsGravlockComm();
    ASSERT_TRUE(sonde);
    ASSERT_EQ(sonde->GetLevelSensor()->SetSpecificGravity(1.03f), 0u);
    const auto notes = UserNotes();
    ASSERT_EQ(notes.size(), 1u);
    const auto* note = dynamic_cast<const CTWUserNote_NewSpecificGravity*>(notes[0].get());
    ASSERT_TRUE(note);
    EXPECT_EQ(note->GetFields().serialNumber, sonde->GetLevelSensor()->GetLevelSensorSerialNumber());
    EXPECT_FLOAT_EQ(note->GetFields().value, 1.03f);
}

// pH/ORP -----------------------------------------------------------------------------------------------

// The test instrument's defaults list each port's parameters by the numbers the program reads.
TEST_F(SondeSensors, TheDefaultPortsNumberTheirParametersAsTheProgramReadsThem)
{
    const struct
    {
        uint32_t port;
        uint16_t parameter;
        // Port 1 does not number its ids in ascending order: parameter 2 has id 1, between 20 and
        // 21. The id therefore has to be looked up and cannot be worked out from the parameter
        // number.
        uint16_t parameterId;
    } expected[] = {{1, 1, 20}, {1, 2, 1}, {1, 3, 21}, {4, 1, 17}, {4, 2, 18}, {4, 3, 19}};
    for (const auto& row : expected) {
        uint16_t id = 0;
        ASSERT_EQ(device->GetSensorParameterId(row.port, row.parameter, id), 0u) << row.port << "/" << row.parameter;
        EXPECT_EQ(id, row.parameterId) << row.port << "/" << row.parameter;
    }
}

TEST_F(SondeSensors, PHPointsAndSegmentsLieInTheirTables)
{
    CPHORPSensor* ph = sonde->GetPhOrpSensor();
    const uint16_t b = base[4];
    // A calibration point takes six registers, in the order value, millivolts, temperature. Point
    // 2 starts at +124 and point 3 at +130.
    SetRegisterFloat(static_cast<uint16_t>(b + 124), 7.0f);
    SetRegisterFloat(static_cast<uint16_t>(b + 126), -3.5f);
    SetRegisterFloat(static_cast<uint16_t>(b + 128), 21.0f);
    ISensor_pHORP::CalPoint_s point;
    ASSERT_EQ(ph->GetPHCalPoint(2, point), 0u);
    EXPECT_EQ(ReadRegisters(),
              (std::vector<uint16_t>{static_cast<uint16_t>(b + 124), static_cast<uint16_t>(b + 126),
                                     static_cast<uint16_t>(b + 128)}));
    EXPECT_FLOAT_EQ(point.value, 7.0f);
    EXPECT_FLOAT_EQ(point.millivolts, -3.5f);
    EXPECT_FLOAT_EQ(point.temperature, 21.0f);

    line->ClearRequests();
    ASSERT_EQ(ph->SetPHCalOffset(2, 0.25f), 0u);
    ASSERT_EQ(ph->SetPHCalSlope(1, -0.0169f), 0u);
    ASSERT_EQ(ph->SetPHCalPoint(3, {10.0f, -180.0f, 25.0f}), 0u);
    // The writes appear in call order. The segment values follow the point table, which ends with
    // the temperature of point 3 at +134: the slope of segment 1 is at +136 and the offset of
    // segment 2 at +142. None of these writes uses calibration mode.
    EXPECT_EQ(PortTraffic(4), (Strings{"+142:0.25", "+136:-0.0169", "+130:10", "+132:-180", "+134:25"}));
}

TEST_F(SondeSensors, PHPointsAndSegmentsOutsideTheirRangeAreRefusedWithoutARequest)
{
    CPHORPSensor* ph = sonde->GetPhOrpSensor();
    ISensor_pHORP::CalPoint_s point;
    float value = 0.0f;
    // Points run from 1 to 3 and segments from 1 to 2, so 0 and one past the end are tried. The
    // check comes before any traffic, as the empty request list shows.
    EXPECT_EQ(ph->GetPHCalPoint(4, point), kDevInvalidParameter);
    EXPECT_EQ(ph->GetPHCalPoint(0, point), kDevInvalidParameter);
    EXPECT_EQ(ph->SetPHCalPoint(4, point), kDevInvalidParameter);
    EXPECT_EQ(ph->GetPHCalSlope(3, value), kDevInvalidParameter);
    EXPECT_EQ(ph->SetPHCalOffset(0, 1.0f), kDevInvalidParameter);
    EXPECT_TRUE(line->Requests().empty());
}

TEST_F(SondeSensors, PHTemperatureIsTheLevelSensorsParameterTwo)
{
    CPHORPSensor* ph = sonde->GetPhOrpSensor();
    float value = 0.0f;
    uint16_t quality = 0;
    uint16_t unit = 0;
    ASSERT_EQ(ph->ReadTemperature(value, quality, unit, 0), 0u);
    float levelValue = 0.0f;
    uint16_t levelUnit = 0;
    ASSERT_EQ(sonde->GetLevelSensor()->ReadTemperature(levelValue, quality, levelUnit, 0), 0u);
    EXPECT_EQ(value, levelValue);
    EXPECT_EQ(unit, levelUnit);

    line->ClearRequests();
    ASSERT_EQ(ph->SetTemperatureUnits(2), 0u);
    // Parameter 2's unit word of port 3: header 37, 8 registers per parameter, unit at +3.
    EXPECT_EQ(PortTraffic(3), Strings{"+48=2"});
    // The object has no temperature port of its own to report and answers 0, while its pH/ORP port
    // is 4.
    EXPECT_EQ(ph->GetTemperatureSensorPort(), 0u);
    EXPECT_EQ(ph->GetPHORPSensorPort(), 4u);
}

TEST_F(SondeSensors, SerialNumbersAnswerZeroForAWrongObject)
{
    // Objects the sonde did not make: no owner, or another object's tag.
    CLevelSensor orphanLevel(nullptr, 3, kLevelSensorTag);
    CLevelSensor wrongLevel(sonde.get(), 3, kOvr1SensorTag);
    CPHORPSensor selfless(sonde.get(), nullptr, 4, kPhOrpSensorTag);
    COVR1Sensor orphanConductivity(nullptr, 2, kOvr1SensorTag);
    COVR1Sensor wrongConductivity(sonde.get(), 2, kLevelSensorTag);
    COlvarSensor orphanOxygen(nullptr, 1, kOlvarSensorTag);
    COlvarSensor wrongOxygen(sonde.get(), 1, kPhOrpSensorTag);
    EXPECT_EQ(orphanLevel.GetLevelSensorSerialNumber(), 0u);
    EXPECT_EQ(wrongLevel.GetTemperatureSensorSerialNumber(), 0u);
    EXPECT_EQ(selfless.GetPHORPSensorSerialNumber(), 0u);
    EXPECT_EQ(orphanConductivity.GetConductivitySensorSerialNumber(), 0u);
    EXPECT_EQ(wrongConductivity.GetConductivitySensorSerialNumber(), 0u);
    EXPECT_EQ(orphanOxygen.GetZephalSensorSerialNumber(), 0u);
    EXPECT_EQ(wrongOxygen.GetTemperatureSensorSerialNumber(), 0u);
    EXPECT_EQ(orphanOxygen.IsSensorPresent(), 0u);
    // The other operations refuse them.
    float value = 0.0f;
    EXPECT_EQ(wrongLevel.SetPressureOffset(1.0f), kDevInvalidObject);
    EXPECT_EQ(selfless.GetORPCalSlope(value), kDevInvalidObject);
    EXPECT_EQ(wrongConductivity.GetCellConstant(value), kDevInvalidObject);
    // The oxygen object without an owner answers kFailure, whereas the objects above, which have
    // an owner but are otherwise wrong, answer kDevInvalidObject.
    EXPECT_EQ(orphanOxygen.GetDefaultSalinity(value), kFailure);
    EXPECT_TRUE(line->Requests().empty());

    // The sonde's own answer with the sensors' serials; an unreadable serial is 0 too.
    EXPECT_NE(sonde->GetPhOrpSensor()->GetPHORPSensorSerialNumber(), 0u);
    EXPECT_NE(sonde->GetOvr1Sensor()->GetConductivitySensorSerialNumber(), 0u);
    EXPECT_NE(sonde->GetOlvarSensor()->GetZephalSensorSerialNumber(), 0u);
    EXPECT_EQ(sonde->GetOlvarSensor()->IsSensorPresent(), 1u);
    // Ten reads are refused instead of one, so a repeated attempt within the refresh fails too.
    // Afterwards the serial is 0 although it was non-zero before, so a failed refresh does not
    // keep the old value.
    host.Faults().Add(
        velsim::FaultRule{velsim::FaultKind::Exception, 4, host.Faults().Transactions(), 10, 3});
    ASSERT_EQ(device->RefreshSensorHeader(4), kMbExceptionBase + 4);
    EXPECT_EQ(sonde->GetPhOrpSensor()->GetPHORPSensorSerialNumber(), 0u);
}

// Conductivity object ----------------------------------------------------------------------------------

TEST_F(SondeSensors, ConductivityLinearCompensationWritesEightZeroCoefficients)
{
    COVR1Sensor* conductivity = sonde->GetOvr1Sensor();
    ASSERT_EQ(conductivity->SetSpecCondLinear(25.0f, 0.0191f), 0u);
    const std::vector<Write> writes = Writes();
    ASSERT_EQ(writes.size(), 10u);
    EXPECT_EQ(writes[0].reg, base[2] + 131);
    EXPECT_EQ(writes[0].words, (std::vector<uint16_t>{0x41C8, 0x0000}));
    EXPECT_EQ(writes[1].reg, base[2] + 133);
    EXPECT_EQ(writes[1].words, (std::vector<uint16_t>{0x3C9C, 0x779A}));
    // All eight coefficients are zero here, including the first. The conductivity sonde's own
    // linear set-up writes 1.0 in that place, so the two must not be given a common expectation.
    for (uint32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(writes[2 + i].reg, base[2] + 135 + 2 * i);
        EXPECT_EQ(writes[2 + i].Float(), 0.0f);
    }

    float referenceTemperature = 0.0f;
    float alpha = 0.0f;
    CDynArray<float> beta;
    // The array is filled beforehand so that the count of 8 shows it was replaced. Appending would
    // have given 9.
    beta.Add(9.0f);
    ASSERT_EQ(conductivity->GetSpecCondCoefficients(referenceTemperature, alpha, beta), 0u);
    // Exact comparison is right here, because a float sent as two words comes back with the same
    // bits.
    EXPECT_EQ(referenceTemperature, 25.0f);
    EXPECT_EQ(alpha, 0.0191f);
    EXPECT_EQ(beta.GetCount(), 8u);
}

TEST_F(SondeSensors, ConductivityShortCurveIsPaddedAndTheValuesHaveTheirOffsets)
{
    COVR1Sensor* conductivity = sonde->GetOvr1Sensor();
    CDynArray<float> curve;
    curve.Add(1.5f);
    curve.Add(-0.25f);
    ASSERT_EQ(conductivity->SetSpecCondCoefficients(20.0f, 0.02f, curve), 0u);
    ASSERT_EQ(conductivity->SetTDSFactor(0.65f), 0u);
    ASSERT_EQ(conductivity->SetCellConstant(1.1f), 0u);
    ASSERT_EQ(conductivity->SetCellOffset(-0.5f), 0u);
    // Two coefficients are given and six zeros follow at +139 to +149. The factor comes directly
    // after them at +151, and the cell constant and offset lie just before the block at +129 and
    // +127. The spacing is that of the conductivity sonde's registers from 40128 to 40152.
    EXPECT_EQ(PortTraffic(2),
              (Strings{"+131:20", "+133:0.02", "+135:1.5", "+137:-0.25", "+139:0", "+141:0", "+143:0",
                       "+145:0", "+147:0", "+149:0", "+151:0.65", "+129:1.1", "+127:-0.5"}));
}

TEST_F(SondeSensors, ConductivityHasNoPressureOrLevel)
{
    COVR1Sensor* conductivity = sonde->GetOvr1Sensor();
    float value = 0.0f;
    uint16_t quality = 0;
    uint16_t unit = 0;
    EXPECT_EQ(conductivity->ReadLevel(value, quality, unit, 0), kFailure);
    EXPECT_EQ(conductivity->ReadPressure(value, quality, unit, 0), kFailure);
    EXPECT_EQ(conductivity->SetSpecificGravity(1.0f), kFailure);
    EXPECT_FALSE(conductivity->IsDynamicSGSupported());
    EXPECT_TRUE(line->Requests().empty());
    EXPECT_EQ(conductivity->GetTemperatureSensorPort(), 0u);
    EXPECT_EQ(conductivity->GetConductivitySensorPort(), 2u);
    // The call reports success but sends nothing, unlike the conductivity sonde, which answers
    // kFailure when no log is running.
    EXPECT_EQ(conductivity->LogConductivityCalNote(25.0f, 0.02f), 0u);
    EXPECT_TRUE(line->Requests().empty());
    // Conductivity parameter 2 is the port's parameter 3; the temperature its parameter 2.
    ASSERT_EQ(conductivity->ReadConductivityParam(2, value, quality, unit, 0), 0u);
    float third = 0.0f;
    ASSERT_EQ(device->ReadSensorValue(2, 3, third, quality, unit, true), 0u);
    EXPECT_EQ(value, third);
    // The conductivity numbers end at 6, so 7 is refused as an argument.
    EXPECT_EQ(conductivity->ReadConductivityParam(7, value, quality, unit, 0), kInvalidArgument);
}

} // namespace
