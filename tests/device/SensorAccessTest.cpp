// The device's sensors against the test instrument: the connection block and port records, sensor
// headers of several kinds with their factory calibration dates, live values with quality and unit,
// units, calibration commands, the user calibration dates, alarm set-up and the bounds on what a
// sensor header may announce.

#include "support/SimDeviceFixture.h"

#include "modbus/CMBMsg.h"
#include "device/CSensorConnection.h"
#include "device/DeviceResultCodes.h"
#include "modbus/ModbusResultCodes.h"
#include "device/SensorResultCodes.h"
#include "foundation/ResultCodes.h"
#include "support/ScriptedTransport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>

namespace {

using namespace TWSystem;

constexpr uint32_t kYear2000 = 946684800;
constexpr uint32_t kYear2001 = 978307200;
constexpr uint32_t kYear2100 = 4102444800u;
constexpr uint32_t kYear2101 = 4133980800u; // 2100 + 365 days
constexpr uint16_t kPort1Base = 43000;
constexpr uint16_t kPort3Base = 43240;
constexpr uint32_t kSlaveFailure = kMbExceptionBase + 4;

velsim::ParameterDescription Parameter(uint16_t id, uint16_t unit, float value, uint16_t mask,
                                       uint16_t quality)
{
    velsim::ParameterDescription p;
    p.parameterId = id;
    p.unitId = unit;
    p.value = value;
    p.unitsMask = mask;
    p.quality = quality;
    return p;
}

class SensorAccess : public SimDeviceTest
{
protected:
    // A pressure sensor on port 1 whose factory calibration ran out in 2001, and a conductivity
    // sensor on port 3 calibrated in 2100 without a next date; port 2 is empty.
    static velsim::InstrumentDescription TwoSensors(uint16_t typeId = 1, uint16_t registerMap = 3)
    {
        velsim::InstrumentDescription desc = Instrument(typeId, registerMap);
        desc.logs.clear();
        desc.sensors.clear();
        velsim::SensorDescription pressure;
        pressure.port = 1;
        pressure.sensorType = 4;
        pressure.serial = 770001;
        pressure.warmupMs = 100;
        pressure.fastestMs = 1000;
        pressure.lastFactoryCal = {kYear2000, 0};
        pressure.nextFactoryCal = {kYear2001, 0};
        pressure.lastUserCal = {1717200000, 0};
        pressure.nextUserCal = {1748736000, 0};
        pressure.parameters = {Parameter(2, 17, 5.5f, 0x0007, 0), Parameter(1, 1, 9.75f, 0x0007, 3)};
        velsim::SensorDescription conductivity;
        conductivity.port = 3;
        conductivity.sensorType = 35;
        conductivity.serial = 770003;
        conductivity.lastFactoryCal = {kYear2100, 0};
        conductivity.parameters = {Parameter(9, 65, 512.0f, 0x0003, 0)};
        desc.sensors = {pressure, conductivity};
        return desc;
    }

    std::shared_ptr<CDeviceComm> Open(const velsim::InstrumentDescription& desc)
    {
        Install(desc);
        return Connect();
    }

    // The instrument answers exception 4 to one transaction `after` transactions from now.
    void FailTransaction(uint64_t after = 0, int function = -1)
    {
        velsim::FaultRule rule;
        rule.kind = velsim::FaultKind::Exception;
        rule.value = 4;
        rule.from = host.Faults().Transactions() + after;
        rule.times = 1;
        rule.function = function;
        host.Faults().Add(rule);
    }

    float SimFloat(uint16_t reg)
    {
        return host.With([&](velsim::Instrument& i) { return i.Bank().GetF32(reg); });
    }
    uint16_t SimWord(uint16_t reg)
    {
        return host.With([&](velsim::Instrument& i) { return i.Bank().Get(reg); });
    }
};

TEST_F(SensorAccess, PortsAndPortRecordsFollowTheConnectionBlock)
{
    auto device = Open(TwoSensors());
    CDynArray<uint16_t> ports;
    ASSERT_EQ(device->GetActiveSensorPorts(ports), 0u);
    EXPECT_EQ(std::vector<uint16_t>(ports.begin(), ports.end()), (std::vector<uint16_t>{1, 3}));
    uint32_t mask = 0;
    ASSERT_EQ(device->GetSensorConnectionStatus(mask), 0u);
    EXPECT_EQ(mask, 0x5u);
    uint16_t count = 0;
    ASSERT_EQ(device->GetSensorCount(count), 0u);
    EXPECT_EQ(count, 2);

    TWSensorPortInfo_s info;
    ASSERT_EQ(device->GetSensorPortInfo(3, info), 0u);
    EXPECT_EQ(info.portNumber, 3);
    EXPECT_EQ(info.deviceTypeId, 1);
    EXPECT_EQ(info.sensorBlockBaseRegister, kPort3Base);
    EXPECT_EQ(info.commandRegister, 49315);
    EXPECT_EQ(info.deviceSerialNumber, 100001u);
    // The empty port has its record but no connection.
    ASSERT_EQ(device->GetSensorPortInfo(2, info), 0u);
    uint16_t id = 0;
    EXPECT_EQ(device->GetSensorId(2, id), kDevInvalidSensorPort);
    for (const uint32_t port : {0u, 33u}) {
        EXPECT_EQ(device->GetSensorPortInfo(port, info), kDevInvalidSensorPort) << port;
        EXPECT_EQ(device->GetSensorId(port, id), kDevInvalidSensorPort) << port;
        EXPECT_EQ(device->SensorCalModeOn(port), kDevInvalidSensorPort) << port;
    }
    EXPECT_EQ(device->GetSensorPortInfo(4, info), kDevInvalidSensorPort); // beyond the block's 3 ports
}

TEST_F(SensorAccess, HeadersGiveIdentityTimingAndFactoryCalibrationDates)
{
    auto device = Open(TwoSensors());
    uint16_t id = 0;
    uint32_t serial = 0;
    uint16_t warmup = 0;
    uint16_t fastest = 0;
    uint16_t count = 0;
    ASSERT_EQ(device->GetSensorId(1, id), 0u);
    ASSERT_EQ(device->GetSensorSerialNumber(1, serial), 0u);
    ASSERT_EQ(device->GetSensorWarmupTime(1, warmup), 0u);
    ASSERT_EQ(device->GetSensorFastestSampleRate(1, fastest), 0u);
    ASSERT_EQ(device->GetSensorParameterCount(1, count), 0u);
    EXPECT_EQ(id, 4);
    EXPECT_EQ(serial, 770001u);
    EXPECT_EQ(warmup, 100);
    EXPECT_EQ(fastest, 1000);
    EXPECT_EQ(count, 2);
    // One header read served all of them.
    EXPECT_EQ(RequestsOf(3).size(), 3u); // connection block, port records, header

    CDeviceTime last;
    CDeviceTime next;
    ASSERT_EQ(device->GetSensorLastFactoryCalDate(1, last), 0u);
    ASSERT_EQ(device->GetSensorNextFactoryCalDate(1, next), 0u);
    EXPECT_EQ(last, CDeviceTime(kYear2000, 0));
    EXPECT_EQ(next, CDeviceTime(kYear2001, 0));
    // No next date: a year after the last one.
    ASSERT_EQ(device->GetSensorNextFactoryCalDate(3, next), 0u);
    EXPECT_EQ(next, CDeviceTime(kYear2101, 0));
}

TEST_F(SensorAccess, ASensorHoldingNoFactoryCalibrationDateHasNoDueDateAndIsNeverOverdue)
{
    velsim::InstrumentDescription desc = TwoSensors();
    desc.sensors[1].lastFactoryCal = {0, 0};
    desc.sensors[1].nextFactoryCal = {0, 0};
    auto device = Open(desc);
    CDeviceTime last(kYear2000, 0);
    CDeviceTime next(kYear2000, 0);
    ASSERT_EQ(device->GetSensorLastFactoryCalDate(3, last), 0u);
    ASSERT_EQ(device->GetSensorNextFactoryCalDate(3, next), 0u);
    EXPECT_TRUE(last.IsZero());
    EXPECT_TRUE(next.IsZero()) << "due " << next.ToSeconds();
    float value = 0;
    uint16_t quality = 0;
    uint16_t unit = 0;
    ASSERT_EQ(device->ReadSensorValue(3, 1, value, quality, unit, false), 0u);
    EXPECT_EQ(quality, 0) << "a good reading shows as factory calibration expired";
}

TEST_F(SensorAccess, LiveValuesCarryQualityAndUnitAndAnOverdueCalibrationShows)
{
    struct Case
    {
        uint16_t deviceType;
        uint16_t port;
        uint16_t parameter;
        float value;
        uint16_t quality;
        uint16_t unit;
    };
    const Case cases[] = {
        {1, 1, 1, 5.5f, 2, 17},   // good reading of an expired sensor: "FC"
        {1, 1, 2, 9.75f, 3, 1},   // any other quality stays
        {1, 3, 1, 512.0f, 0, 65}, // calibrated until 2101
        {6, 1, 1, 5.5f, 0, 17},   // this device type's sensors never expire
    };
    for (const Case& c : cases) {
        auto device = Open(TwoSensors(c.deviceType));
        float value = 0;
        uint16_t quality = 0;
        uint16_t unit = 0;
        // A fresh reading as the very first sensor operation.
        ASSERT_EQ(device->ReadSensorValue(c.port, c.parameter, value, quality, unit, false), 0u)
            << c.deviceType;
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(quality, c.quality) << c.deviceType << " " << c.port << ":" << c.parameter;
        EXPECT_EQ(unit, c.unit);
        // The kept reading without a transaction.
        const size_t before = line->RequestCount();
        value = 0;
        ASSERT_EQ(device->ReadSensorValue(c.port, c.parameter, value, quality, unit, true), 0u);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(line->RequestCount(), before);
    }
}

TEST_F(SensorAccess, AKeptReadingThatFailedOrWasNeverMadeGivesItsOwnResult)
{
    auto device = Open(TwoSensors());
    float value = 1.0f;
    uint16_t quality = 0;
    uint16_t unit = 0;
    // Nothing read yet.
    EXPECT_EQ(device->ReadSensorValue(1, 2, value, quality, unit, true), kDevInvalidParameterNumber);
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(quality, 0x100);

    // Parameter 2 read, so parameter 1 exists only as a reading never made.
    ASSERT_EQ(device->RefreshSensorParameter(1, 2), 0u);
    EXPECT_EQ(device->ReadSensorValue(1, 1, value, quality, unit, true), kFailure);
    EXPECT_EQ(quality, 0x100);

    // A failed refresh leaves the reading invalid; its sentinel is not handed out as a value.
    FailTransaction();
    EXPECT_EQ(device->RefreshSensorParameter(1, 2), kSlaveFailure);
    value = 1.0f;
    EXPECT_EQ(device->ReadSensorValue(1, 2, value, quality, unit, true), kFailure);
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(quality, 0x100);

    // Parameters outside the sensor's count, and an empty port.
    EXPECT_EQ(device->ReadSensorValue(1, 0, value, quality, unit, false), kDevInvalidParameterNumber);
    EXPECT_EQ(device->ReadSensorValue(1, 3, value, quality, unit, false), kDevInvalidParameterNumber);
    quality = 0;
    EXPECT_EQ(device->ReadSensorValue(2, 1, value, quality, unit, false), kDevInvalidSensorPort);
    EXPECT_EQ(quality, 0x100);
}

TEST_F(SensorAccess, UnitsAreOfferedByMaskAndAChangeIsReadBackConverted)
{
    auto device = Open(TwoSensors());
    CDynArray<uint16_t> units;
    ASSERT_EQ(device->GetSupportedUnits(1, 1, units), 0u);
    EXPECT_EQ(std::vector<uint16_t>(units.begin(), units.end()), (std::vector<uint16_t>{17, 18, 19}));
    ASSERT_EQ(device->GetSupportedUnits(3, 1, units), 0u);
    EXPECT_EQ(std::vector<uint16_t>(units.begin(), units.end()), (std::vector<uint16_t>{65, 66}));

    line->ClearRequests();
    ASSERT_EQ(device->SetParameterUnits(1, 1, 19), 0u); // kilopascals
    const auto writes = RequestsOf(16);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].Word(1) + 40001, kPort1Base + 37 + 3);
    EXPECT_EQ(writes[0].Word(6), 19);
    uint16_t unit = 0;
    ASSERT_EQ(device->GetParameterUnits(1, 1, unit), 0u);
    EXPECT_EQ(unit, 19);
    float value = 0;
    uint16_t quality = 0;
    ASSERT_EQ(device->ReadSensorValue(1, 1, value, quality, unit, true), 0u);
    EXPECT_NEAR(value, 5.5f * 6.894757f, 1e-3);
    EXPECT_EQ(unit, 19);

    // The unit it has already: nothing goes out.
    line->ClearRequests();
    ASSERT_EQ(device->SetParameterUnits(1, 1, 19), 0u);
    EXPECT_EQ(line->RequestCount(), 0u);
}

TEST_F(SensorAccess, CalibrationRunsModeOnWriteCommitOffAndReturnsTheFirstFailure)
{
    // A model whose device class keeps the device's own calibration commands (the level loggers'
    // class has calibration sampling of its own).
    auto device = Open(TwoSensors(7));
    float value = 0;
    uint16_t quality = 0;
    uint16_t unit = 0;
    ASSERT_EQ(device->SensorCalModeOn(1), 0u);
    ASSERT_EQ(device->ReadSensorValue(1, 2, value, quality, unit, false), 0u);
    EXPECT_EQ(quality, 6); // calibrating
    ASSERT_EQ(device->WriteSensorFloat(1, 37 + 5, -1234.5f), 0u);
    EXPECT_EQ(SimFloat(kPort1Base + 37 + 5), -1234.5f);
    float back = 0;
    ASSERT_EQ(device->ReadSensorFloat(1, 37 + 5, back), 0u);
    EXPECT_EQ(back, -1234.5f);

    simClock.Set(1800000000);
    ASSERT_EQ(device->UpdateSensorCalibration(1), 0u);
    // The instrument dated the commit; the date is asked for again.
    CDeviceTime date;
    ASSERT_EQ(device->GetSensorLastUserCalDate(1, date), 0u);
    EXPECT_EQ(date.GetSeconds(), 1800000000u);
    ASSERT_EQ(device->SensorCalModeOff(1), 0u);
    ASSERT_EQ(device->ReadSensorValue(1, 2, value, quality, unit, false), 0u);
    EXPECT_EQ(quality, 3);
    const auto commands = host.With([](velsim::Instrument& i) { return i.Sensors().CommandsSeen(); });
    EXPECT_EQ(commands, (std::vector<std::pair<uint16_t, uint16_t>>{{1, 0xE000}, {1, 0xE001}, {1, 0xE002}}));

    // A commit the instrument refuses is reported as such; the dates stay as they were.
    FailTransaction();
    EXPECT_EQ(device->UpdateSensorCalibration(1), kSlaveFailure);
    EXPECT_EQ(device->RestoreSensorCalDefaults(1), 0u);
    EXPECT_EQ(device->RestoreSensorFactoryDefaults(1), 0u);
    const auto all = host.With([](velsim::Instrument& i) { return i.Sensors().CommandsSeen(); });
    EXPECT_EQ(all.back(), (std::pair<uint16_t, uint16_t>{1, 0xE004}));
}

TEST_F(SensorAccess, AfterContinuousCalibrationEachUserCalibrationDateIsReadAgain)
{
    auto device = Open(TwoSensors(1, 2));
    CDeviceTime last;
    CDeviceTime next;
    ASSERT_EQ(device->GetSensorLastUserCalDate(1, last), 0u);
    EXPECT_EQ(last.GetSeconds(), 1717200000u);

    ASSERT_EQ(device->EnableSensorCalContinuous(1), 0u);
    bool offline = false;
    ASSERT_EQ(device->IsOffline(offline), 0u);
    EXPECT_TRUE(offline);
    // The command sequence on the port's command register: start, restore calibration defaults, idle.
    std::vector<uint16_t> words;
    for (const SimLine::Request& r : RequestsOf(16)) {
        if (r.Word(1) + 40001 == 49305) {
            words.push_back(r.Word(6));
        }
    }
    EXPECT_EQ(words, (std::vector<uint16_t>{0, 1, 0xE003, 0}));

    // The instrument dates the calibration while it runs.
    host.With([](velsim::Instrument& i) {
        i.Bank().SetTime(kPort1Base + 10, {1800000000, 0});
        i.Bank().SetTime(kPort1Base + 13, {1831536000, 0});
        return 0;
    });
    ASSERT_EQ(device->GetSensorLastUserCalDate(1, last), 0u);
    ASSERT_EQ(device->GetSensorNextUserCalDate(1, next), 0u);
    EXPECT_EQ(last.GetSeconds(), 1800000000u);
    EXPECT_EQ(next.GetSeconds(), 1831536000u);
    // Both re-read once; then from the cache.
    line->ClearRequests();
    ASSERT_EQ(device->GetSensorNextUserCalDate(1, next), 0u);
    EXPECT_EQ(line->RequestCount(), 0u);
}

TEST_F(SensorAccess, AlarmSetPointsAreCheckedThenWrittenResetsFirst)
{
    auto device = Open(TwoSensors());
    SensorAlarmConfig_s config{0x3, 100.0f, 90.0f, 80.0f, 70.0f, 1.0f, 2.0f, 5.0f, 5.0f};
    SensorAlarmConfig_s wrong = config;
    wrong.highAlarmReset = 101.0f;
    ASSERT_EQ(device->GetSensorAlarmConfig(1, wrong), 0u); // header read
    wrong = config;
    wrong.highAlarmReset = 101.0f;
    line->ClearRequests();
    EXPECT_EQ(device->SetSensorAlarmConfig(1, wrong), kDevInvalidAlarmSetpoint);
    wrong = config;
    wrong.lowWarnReset = 4.0f;
    EXPECT_EQ(device->SetSensorAlarmConfig(1, wrong), kDevInvalidAlarmSetpoint);
    EXPECT_EQ(line->RequestCount(), 0u);

    ASSERT_EQ(device->SetSensorAlarmConfig(1, config), 0u);
    std::vector<uint16_t> offsets;
    for (const SimLine::Request& r : RequestsOf(16)) {
        offsets.push_back(static_cast<uint16_t>(r.Word(1) + 40001 - kPort1Base));
    }
    EXPECT_EQ(offsets, (std::vector<uint16_t>{23, 27, 29, 33, 21, 23, 25, 27, 35, 33, 31, 29, 20}));
    EXPECT_EQ(SimFloat(kPort1Base + 23), 90.0f);
    EXPECT_EQ(SimWord(kPort1Base + 20), 0x3);
    SensorAlarmConfig_s read;
    line->ClearRequests();
    ASSERT_EQ(device->GetSensorAlarmConfig(1, read), 0u);
    EXPECT_EQ(read, config);
    EXPECT_EQ(line->RequestCount(), 0u);

    ASSERT_EQ(device->SetSensorAlarmParameter(1, 2), 0u);
    uint16_t parameter = 0;
    ASSERT_EQ(device->GetSensorAlarmParameter(1, parameter), 0u);
    EXPECT_EQ(parameter, 2);
    EXPECT_EQ(SimWord(kPort1Base + 19), 2);
}

TEST_F(SensorAccess, AnAlarmSetUpFailingHalfWayLeavesTheCacheWithWhatTheSensorHolds)
{
    auto device = Open(TwoSensors());
    SensorAlarmConfig_s cached;
    ASSERT_EQ(device->GetSensorAlarmConfig(1, cached), 0u); // the header is cached from here on
    const SensorAlarmConfig_s first{0x1, 100.0f, 90.0f, 80.0f, 70.0f, 1.0f, 2.0f, 5.0f, 6.0f};
    ASSERT_EQ(device->SetSensorAlarmConfig(1, first), 0u);
    const SensorAlarmConfig_s second{0x3, 200.0f, 190.0f, 180.0f, 170.0f, 11.0f, 12.0f, 15.0f, 16.0f};
    // The alarms switched off, four neutral resets and the high alarm set point go through; the high
    // alarm reset fails.
    FailTransaction(6);
    EXPECT_EQ(device->SetSensorAlarmConfig(1, second), kSlaveFailure);

    const auto onSensor = [&] {
        return SensorAlarmConfig_s{
            SimWord(kPort1Base + 20),  SimFloat(kPort1Base + 21), SimFloat(kPort1Base + 23),
            SimFloat(kPort1Base + 25), SimFloat(kPort1Base + 27), SimFloat(kPort1Base + 35),
            SimFloat(kPort1Base + 33), SimFloat(kPort1Base + 31), SimFloat(kPort1Base + 29)};
    };
    // The set-up held before is taken back, its alarm on again: no alarm acts on a neutral reset.
    EXPECT_EQ(onSensor(), first);
    ASSERT_EQ(device->GetSensorAlarmConfig(1, cached), 0u);
    EXPECT_EQ(cached, onSensor());

    // A take-back that fails too leaves the alarms off, whatever values it stopped at.
    FailTransaction(6);
    FailTransaction(14);
    EXPECT_EQ(device->SetSensorAlarmConfig(1, second), kSlaveFailure);
    EXPECT_EQ(SimWord(kPort1Base + 20), 0u);
    EXPECT_EQ(SimFloat(kPort1Base + 27), std::numeric_limits<float>::lowest());
    ASSERT_EQ(device->GetSensorAlarmConfig(1, cached), 0u);
    EXPECT_EQ(cached, onSensor());
}

TEST_F(SensorAccess, SentinelValuesAndRawRegisters)
{
    auto device = Open(TwoSensors());
    float sentinel = 0;
    ASSERT_EQ(device->GetParameterSentinelValue(1, 1, sentinel), 0u);
    EXPECT_EQ(sentinel, -99999.0f);
    ASSERT_EQ(device->SetParameterSentinelValue(1, 1, -1.0f), 0u);
    EXPECT_EQ(SimFloat(kPort1Base + 37 + 5), -1.0f);
    ASSERT_EQ(device->GetParameterSentinelValue(1, 1, sentinel), 0u);
    EXPECT_EQ(sentinel, -1.0f);
    uint16_t parameterId = 0;
    ASSERT_EQ(device->GetSensorParameterId(3, 1, parameterId), 0u);
    EXPECT_EQ(parameterId, 9);
    EXPECT_EQ(device->GetSensorParameterId(3, 2, parameterId), kDevInvalidParameterNumber);

    uint16_t word = 0;
    ASSERT_EQ(device->ReadSensorUShort(3, 0, word), 0u);
    EXPECT_EQ(word, 35);
    ASSERT_EQ(device->WriteSensorUShort(3, 19, 1), 0u);
    // A read-only register: the instrument's refusal comes back.
    EXPECT_EQ(device->WriteSensorUShort(3, 0, 1), kMbExceptionBase + 0x82);
}

TEST_F(SensorAccess, AParameterCountBeyondTheSensorBlockIsNotBelieved)
{
    for (const auto& [count, expected] : {std::pair<uint16_t, uint32_t>{33, kDevInvalidSensorHeader},
                                          {0xFFFF, kDevInvalidSensorHeader},
                                          {2, 0u}}) {
        velsim::InstrumentDescription desc = TwoSensors();
        desc.device.registers[kPort1Base + 18] = count;
        auto device = Open(desc);
        uint16_t read = 0;
        EXPECT_EQ(device->GetSensorParameterCount(1, read), expected) << count;
        // No block read was sized by it.
        EXPECT_EQ(RequestsOf(3).size(), 3u) << count;
        float value = 0;
        uint16_t quality = 0;
        uint16_t unit = 0;
        EXPECT_EQ(device->ReadSensorValue(1, 1, value, quality, unit, false), expected) << count;
    }
}

TEST_F(SensorAccess, BootCodeLeavesTheSensorCacheAlone)
{
    velsim::InstrumentDescription desc = TwoSensors();
    desc.device.bootMode = true;
    Install(desc);
    auto device = Connect(kDevBootCodeRunning);
    ASSERT_TRUE(device);
    uint16_t count = 0;
    CDynArray<uint16_t> ports;
    TWSensorPortInfo_s info;
    float value = 0;
    uint16_t quality = 0;
    uint16_t unit = 0;
    EXPECT_EQ(device->GetSensorCount(count), kDevNoApplication);
    EXPECT_EQ(device->GetActiveSensorPorts(ports), kDevNoApplication);
    EXPECT_EQ(device->GetSensorPortInfo(1, info), kDevNoApplication);
    EXPECT_EQ(device->ReadSensorValue(1, 1, value, quality, unit, false), kDevNoApplication);
    EXPECT_EQ(quality, 0x100);
    EXPECT_EQ(line->RequestCount(), 0u);
    EXPECT_EQ(device->GetSensorCache().built, 0u);
}

TEST_F(SensorAccess, ConnectionsGoWithTheSensorCache)
{
    auto device = Open(TwoSensors());
    uint16_t id = 0;
    ASSERT_EQ(device->GetSensorId(1, id), 0u);
    const CSensorCache kept = device->GetSensorCache();
    ASSERT_EQ(kept.connections.GetCount(), 2u);
    const std::shared_ptr<CSensorConnection> connection = kept.connections[0];
    EXPECT_TRUE(CSensorConnection::IsValid(connection.get()));
    // A rebuild detaches the old connections: one kept by a caller is refused, not run on.
    ASSERT_EQ(device->BuildSensorCache(), 0u);
    EXPECT_FALSE(CSensorConnection::IsValid(connection.get()));
    EXPECT_EQ(connection->GetSensorId(id), kSensorInvalidObject);
    ASSERT_EQ(device->GetSensorId(1, id), 0u);
    device.reset();
}

TEST_F(SensorAccess, ACopyOfTheSensorCacheCannotDetachTheLiveConnections)
{
    auto device = Open(TwoSensors());
    uint16_t id = 0;
    ASSERT_EQ(device->GetSensorId(1, id), 0u);
    CSensorCache copy = device->GetSensorCache();
    const std::shared_ptr<CSensorConnection> connection = copy.connections[0];
    copy.Clear();
    EXPECT_TRUE(copy.connections.IsEmpty());
    EXPECT_TRUE(CSensorConnection::IsValid(connection.get()));
    EXPECT_EQ(connection->GetSensorId(id), 0u);
    EXPECT_EQ(id, 4u);
    EXPECT_EQ(device->GetSensorCache().connections.GetCount(), 2u);
}

TEST_F(SensorAccess, AConnectionThatOutlivesItsDeviceRefusesCalls)
{
    auto device = Open(TwoSensors());
    uint16_t id = 0;
    ASSERT_EQ(device->GetSensorId(1, id), 0u);
    const std::shared_ptr<CSensorConnection> connection = device->GetSensorCache().connections[0];
    // Calls keep coming from another thread while the device goes: each is answered or refused, and
    // none may touch the device's lock after it went (AddressSanitizer watches that).
    std::atomic<bool> refused{false};
    std::thread caller([&] {
        while (!refused) {
            uint32_t serial = 0;
            const uint32_t result = connection->GetSerialNumber(serial);
            EXPECT_TRUE(result == 0 || result == kSensorInvalidObject) << std::hex << result;
            refused = result == kSensorInvalidObject;
        }
    });
    device.reset();
    caller.join();
    EXPECT_FALSE(CSensorConnection::IsValid(connection.get()));
    EXPECT_EQ(connection->ReadSensorHeader(), kSensorInvalidObject);
}

TEST_F(SensorAccess, MeasurementCacheTimeoutIsNotedInTheActiveLog)
{
    velsim::InstrumentDescription desc = TwoSensors();
    velsim::LogDescription log;
    log.fileNumber = 4;
    log.name = u"Running";
    log.status = 12;
    log.start = {1714521600, 0};
    log.channels = {{1, 1}};
    desc.logs = {log};
    auto device = Open(desc);
    ASSERT_EQ(device->SetMeasurementCacheTimeout(2500), 0u);
    uint16_t ms = 0;
    ASSERT_EQ(device->GetMeasurementCacheTimeout(ms), 0u);
    EXPECT_EQ(ms, 2500);
    EXPECT_EQ(SimWord(49463), 2500);
    const auto notes = host.With([](velsim::Instrument& i) { return i.Logs().Find(4)->notes; });
    ASSERT_FALSE(notes.empty());
    const velsim::Bytes& record = notes.back();
    ASSERT_GE(record.size(), 8u + 4 + 6 + 2);
    EXPECT_EQ(record[7], 0); // a user note
    EXPECT_EQ(velsim::Bytes(record.begin() + 8, record.begin() + 12), (velsim::Bytes{0, 2, 9, 1}));
    // The device's serial number and the new time-out.
    EXPECT_EQ(velsim::Bytes(record.begin() + 12, record.begin() + 18),
              (velsim::Bytes{0x00, 0x01, 0x86, 0xA1, 0x09, 0xC4}));

    // Register map 2 has no such register.
    auto older = Open(TwoSensors(1, 2));
    EXPECT_EQ(older->GetMeasurementCacheTimeout(ms), kDevNotSupported);
    EXPECT_EQ(older->SetMeasurementCacheTimeout(100), kDevNotSupported);
}

// An instrument whose sensor header answer is short: a scripted line in place of the test
// instrument, which always answers in full.
TEST(ShortSensorHeader, IsRefusedAndLeavesTheHeaderToBeReadAgain)
{
    TempDir temp;
    ScopedEnvironment config{"VELMORA_CONFIG_DIR", (temp.Path() / "config").string()};
    FakeClock clock;
    auto line = std::make_shared<ScriptedLine>();
    line->SetType(TWTools::kTransportTypeIP);
    line->SetClock(&clock);
    uint32_t headerReads = 0;
    line->SetResponder([&](const CByteBuffer& frame) {
        const uint8_t* f = frame.GetData();
        const uint16_t reg = static_cast<uint16_t>((f[2] << 8 | f[3]) + 40001);
        uint16_t count = static_cast<uint16_t>(f[4] << 8 | f[5]);
        std::vector<uint16_t> words(count, 0);
        if (reg == 49300) {
            words = {1, 0, 1}; // one port, a sensor on it
        } else if (reg == 49303) {
            words = {4, 0, 49305, 2, 3000};
        } else if (reg == 43000) {
            ++headerReads;
            words.resize(36); // one register short
        }
        CByteBuffer answer;
        const uint8_t head[3] = {f[0], 3, static_cast<uint8_t>(2 * words.size())};
        answer.Append(head, 3);
        for (const uint16_t w : words) {
            const uint8_t bytes[2] = {static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w)};
            answer.Append(bytes, 2);
        }
        CMBMsg::AppendCrc16(answer);
        return ScriptedLine::Message(answer);
    });
    auto channel = CModbusComm::Create(ModbusClock{clock.Ticks(), clock.Sleeper()});
    ASSERT_EQ(channel->AttachTransport(line->MakeFront()), 0u);
    TWSlaveIdRecord_s record;
    record.runIndicator = 0xFF;
    record.deviceTypeId = 7;
    record.registerMapVersion = 3;
    record.maxPacketSize = 256;
    CDeviceComm device(record);
    ASSERT_EQ(device.Attach(1, record, channel), 0u);

    // The channel refuses an answer whose byte count is not the one its request asks for.
    uint16_t id = 0;
    EXPECT_EQ(device.GetSensorId(1, id), kMbInvalidResponseLength);
    const uint32_t readsOfOneCall = headerReads;
    EXPECT_GE(readsOfOneCall, 1u);
    EXPECT_EQ(device.GetSensorId(1, id), kMbInvalidResponseLength);
    EXPECT_EQ(headerReads, 2 * readsOfOneCall);
}

} // namespace
