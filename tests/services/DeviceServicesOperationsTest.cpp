// The device operations of the services against the test instrument: the connection check of every
// operation, the baud index offset, percentages, level modes, family-specific operations, the log
// directory and new log numbers, and the identity and level reference settings of a new log.

#include "DeviceServicesSupport.h"

#include "foundation/ResultCodes.h"
#include "services/CMVeskSecondaryServices.h"
#include "sitedb/CLocation.h"
#include "sitedb/CLogConfigurationData_s.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Puts the fixture's CMVeskServices object through its device operations and compares result
// codes, outputs and the simulated instrument's own registers with fixed expectations. A typical
// test shapes an InstrumentDescription, serves it, connects, and only then calls operations,
// because the description is installed before the server starts. Two tests leave out the
// connection on purpose, to look at refusals and at outputs reset without a device. Tables that
// need a fresh instrument per case build a CaseInstrument inside the loop and disconnect before it
// goes out of scope. The services object is shared by all cases of such a table, so each case must
// end its own connection.
class ServicesOperations : public DeviceServicesTest
{
};

// One row of the refusal table. Closures have different types, so std::function gives them a
// common one. The rows capture the test's local variables by reference, so a row must not outlive
// the test body that made it.
struct CheckedOperation
{
    const char* name;
    std::function<uint32_t(CMVeskServices&)> call;
};

// The fixture constructs the services object without connecting it, so each row runs against an
// object that has had no device. A new operation that checks the connection needs a row here; the
// table is not derived from the class.
TEST_F(ServicesOperations, EveryCheckedOperationRefusesANeverConnectedObject)
{
    // These locals serve only as arguments. Many rows write to the same variable, which does no
    // harm because the loop compares the result code and ignores the outputs.
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    float f = 0;
    COleDateTime date;
    SYSTEMTIME st{};
    CWideString text;
    CLocation site;
    TWSlaveIdRecord_s id;
    CMVeskServices::RegisterValue reg;
    CDynArray<TWDirectoryRecord_s> directory;
    TWDirectoryRecord_s record;
    CLevelConfigurationData_s level;
    CLevelConfigurationData_s held;
    bool flag = false;
    CDynArray<uint16_t> units;
    std::vector<CSensor_s> sensors;
    std::vector<CSensorPortParameter_s> parameters;
    CSensorPortParameter_s parameter;
    CLogConfigurationData_s logSetup;
    // One variable stands in for all four uint32_t outputs of GetAlarmSetup, and v and cv supply
    // the float arrays of the getter and the setter.
    uint32_t w = 0;
    float v[8] = {};
    const float cv[8] = {};
    uint16_t a = 0, b = 0, c = 0, d = 0, e = 0;
    // Setters get ordinary arguments, such as a real date for SetDeviceTime, so that the missing
    // connection is the reason for the refusal. An invalid date has a result code of its own,
    // kInvalidArgument, tested further down on a connected object.
    const CheckedOperation operations[] = {
        {"SetTransmissionMode", [&](CMVeskServices& s) { return s.SetTransmissionMode(1); }},
        {"SetTransmissionDelay", [&](CMVeskServices& s) { return s.SetTransmissionDelay(10); }},
        {"ReadRegisterValue", [&](CMVeskServices& s) { return s.ReadRegisterValue(1, 49001, 1, 0, reg); }},
        {"ReadSlaveId", [&](CMVeskServices& s) { return s.ReadSlaveId(id); }},
        {"ReadPortOneParameter1", [&](CMVeskServices& s) { return s.ReadPortOneParameter1(f, u16); }},
        {"ReadPortOneParameter2", [&](CMVeskServices& s) { return s.ReadPortOneParameter2(f, u16); }},
        {"ReadPortOneParameter3", [&](CMVeskServices& s) { return s.ReadPortOneParameter3(f, u16); }},
        {"GetSerialNumber", [&](CMVeskServices& s) { return s.GetSerialNumber(u32); }},
        {"SetDeviceOffline", [&](CMVeskServices& s) { return s.SetDeviceOffline(); }},
        {"SetDeviceOnline", [&](CMVeskServices& s) { return s.SetDeviceOnline(); }},
        {"GetSerialConfiguration",
         [&](CMVeskServices& s) { return s.GetSerialConfiguration(a, b, c, d, e); }},
        {"GetCurrentState", [&](CMVeskServices& s) { return s.GetCurrentState(date, u32, a, b, c, w); }},
        {"ClearDeviceStatus", [&](CMVeskServices& s) { return s.ClearDeviceStatus(); }},
        {"RestoreFactoryDefaults", [&](CMVeskServices& s) { return s.RestoreFactoryDefaults(); }},
        {"GetManufactureDate", [&](CMVeskServices& s) { return s.GetManufactureDate(date); }},
        {"GetFirmwareVersion", [&](CMVeskServices& s) { return s.GetFirmwareVersion(u16); }},
        {"GetBootVersion", [&](CMVeskServices& s) { return s.GetBootVersion(u16); }},
        {"GetHardwareVersion", [&](CMVeskServices& s) { return s.GetHardwareVersion(u16); }},
        {"GetMaxLogs", [&](CMVeskServices& s) { return s.GetMaxLogs(u16); }},
        {"GetDeviceName", [&](CMVeskServices& s) { return s.GetDeviceName(text); }},
        {"SetDeviceName", [&](CMVeskServices& s) { return s.SetDeviceName(u"x"); }},
        {"GetSiteInfo", [&](CMVeskServices& s) { return s.GetSiteInfo(site); }},
        {"SetSiteInfo", [&](CMVeskServices& s) { return s.SetSiteInfo(site); }},
        {"GetDeviceTime", [&](CMVeskServices& s) { return s.GetDeviceTime(st); }},
        {"SetDeviceTime",
         [&](CMVeskServices& s) { return s.SetDeviceTime(COleDateTime(2030, 1, 2, 3, 4, 5)); }},
        {"GetDeviceStatus", [&](CMVeskServices& s) { return s.GetDeviceStatus(u32); }},
        {"GetBatteryInstallDate", [&](CMVeskServices& s) { return s.GetBatteryInstallDate(date); }},
        {"SetBatteryInstallDate", [&](CMVeskServices& s) { return s.SetBatteryInstallDate(date); }},
        {"GetTotalBatteryTicks", [&](CMVeskServices& s) { return s.GetTotalBatteryTicks(u32); }},
        {"GetUsedBatteryTicks", [&](CMVeskServices& s) { return s.GetUsedBatteryTicks(u32); }},
        {"GetBatteryUsedPercent", [&](CMVeskServices& s) { return s.GetBatteryUsedPercent(u16); }},
        {"GetTotalLogMemory", [&](CMVeskServices& s) { return s.GetTotalLogMemory(u32); }},
        {"GetUsedLogMemory", [&](CMVeskServices& s) { return s.GetUsedLogMemory(u32); }},
        {"GetMemoryUsedPercent", [&](CMVeskServices& s) { return s.GetMemoryUsedPercent(u16); }},
        {"SetDeviceAddress", [&](CMVeskServices& s) { return s.SetDeviceAddress(2); }},
        {"ChangeCommSettings", [&](CMVeskServices& s) { return s.ChangeCommSettings(0, 1, 1, 0, 0); }},
        {"GetEomTimeout", [&](CMVeskServices& s) { return s.GetEomTimeout(u32); }},
        {"SetEomTimeout", [&](CMVeskServices& s) { return s.SetEomTimeout(1); }},
        {"GetEosTimeout", [&](CMVeskServices& s) { return s.GetEosTimeout(u32); }},
        {"SetEosTimeout", [&](CMVeskServices& s) { return s.SetEosTimeout(1); }},
        {"GetMaxBaudRateId", [&](CMVeskServices& s) { return s.GetMaxBaudRateId(u16); }},
        {"GetGoodMessageCount", [&](CMVeskServices& s) { return s.GetGoodMessageCount(u32); }},
        {"GetBadMessageCount", [&](CMVeskServices& s) { return s.GetBadMessageCount(u32); }},
        {"GetExceptionMessageCount", [&](CMVeskServices& s) { return s.GetExceptionMessageCount(u32); }},
        {"ClearMessageCounters", [&](CMVeskServices& s) { return s.ClearMessageCounters(); }},
        {"SynchronizeDeviceTime", [&](CMVeskServices& s) { return s.SynchronizeDeviceTime(); }},
        {"ClearLevelReferenceReminder", [&](CMVeskServices& s) { return s.ClearLevelReferenceReminder(); }},
        {"SetLevelReferenceReminder", [&](CMVeskServices& s) { return s.SetLevelReferenceReminder(); }},
        {"GetLevelReferenceReminder", [&](CMVeskServices& s) { return s.GetLevelReferenceReminder(flag); }},
        {"ReadLogDirectory", [&](CMVeskServices& s) { return s.ReadLogDirectory(directory, true); }},
        {"ReadLogDirectoryRecord",
         [&](CMVeskServices& s) { return s.ReadLogDirectoryRecord(1, record, true); }},
        {"SaveLevelConfiguration", [&](CMVeskServices& s) { return s.SaveLevelConfiguration(level); }},
        {"ReadHeldLevelConfiguration", [&](CMVeskServices& s) { return s.ReadHeldLevelConfiguration(level, held); }},
        {"CheckNewLogAllowed", [&](CMVeskServices& s) { return s.CheckNewLogAllowed(u16); }},
        {"GetActiveLogFileNumber", [&](CMVeskServices& s) { return s.GetActiveLogFileNumber(u16); }},
        {"GetActiveLogStatus", [&](CMVeskServices& s) { return s.GetActiveLogStatus(u16); }},
        {"CancelTransfer", [&](CMVeskServices& s) { return s.CancelTransfer(); }},
        {"FillLogHeaderInfo", [&](CMVeskServices& s) { return s.FillLogHeaderInfo(logSetup); }},
        {"GetSensorConnectionCount", [&](CMVeskServices& s) { return s.GetSensorConnectionCount(u16); }},
        {"GetSensorData", [&](CMVeskServices& s) { return s.GetSensorData(sensors); }},
        {"GetActiveSensors", [&](CMVeskServices& s) { return s.GetActiveSensors(sensors); }},
        {"ReadSensorValue", [&](CMVeskServices& s) { return s.ReadSensorValue(1, 1, f, a, b); }},
        {"GetSupportedUnits", [&](CMVeskServices& s) { return s.GetSupportedUnits(1, 1, units); }},
        {"Calibrate", [&](CMVeskServices& s) { return s.Calibrate(0, 0, 0); }},
        {"GetParameterCount", [&](CMVeskServices& s) { return s.GetParameterCount(1, u16); }},
        {"GetSensorParameters", [&](CMVeskServices& s) { return s.GetSensorParameters(parameters, true); }},
        {"GetSensorParameterInfo",
         [&](CMVeskServices& s) { return s.GetSensorParameterInfo(1, 1, parameter); }},
        {"SetSentinelValue", [&](CMVeskServices& s) { return s.SetSentinelValue(1, 1, 0.0f); }},
        {"GetSentinelValue", [&](CMVeskServices& s) { return s.GetSentinelValue(1, 1, f); }},
        {"SetParameterUnit", [&](CMVeskServices& s) { return s.SetParameterUnit(1, 1, 19); }},
        {"GetParameterUnit", [&](CMVeskServices& s) { return s.GetParameterUnit(1, 1, u16); }},
        {"GetFastestSampleRate", [&](CMVeskServices& s) { return s.GetFastestSampleRate(1, u16); }},
        {"GetAlarmParameter", [&](CMVeskServices& s) { return s.GetAlarmParameter(1, u16); }},
        {"SetAlarmParameter", [&](CMVeskServices& s) { return s.SetAlarmParameter(1, 1); }},
        {"GetAlarmSetup", [&](CMVeskServices& s) { return s.GetAlarmSetup(1, w, w, w, w, v); }},
        {"SetAlarmSetup", [&](CMVeskServices& s) { return s.SetAlarmSetup(1, 0, 0, 0, 0, cv); }},
        {"GetSpecificGravity", [&](CMVeskServices& s) { return s.GetSpecificGravity(f); }},
        {"SetSpecificGravity", [&](CMVeskServices& s) { return s.SetSpecificGravity(1.0f); }},
        {"GetPressureOffset", [&](CMVeskServices& s) { return s.GetPressureOffset(f); }},
        {"SetPressureOffset", [&](CMVeskServices& s) { return s.SetPressureOffset(0.0f); }},
        {"GetLevelReference", [&](CMVeskServices& s) { return s.GetLevelReference(f); }},
        {"SetLevelReference", [&](CMVeskServices& s) { return s.SetLevelReference(0.0f); }},
        {"GetPressureReference", [&](CMVeskServices& s) { return s.GetPressureReference(f); }},
        {"SetPressureReference", [&](CMVeskServices& s) { return s.SetPressureReference(0.0f); }},
        {"GetLevelMeasurementMode", [&](CMVeskServices& s) { return s.GetLevelMeasurementMode(u16); }},
        {"SetLevelMeasurementMode", [&](CMVeskServices& s) { return s.SetLevelMeasurementMode(3); }},
        {"EnableAnalogOutput", [&](CMVeskServices& s) { return s.EnableAnalogOutput(); }},
        {"DisableAnalogOutput", [&](CMVeskServices& s) { return s.DisableAnalogOutput(); }},
        {"GetAnalogOutputState", [&](CMVeskServices& s) { return s.GetAnalogOutputState(u32); }},
        {"GetAnalogParameterNumber", [&](CMVeskServices& s) { return s.GetAnalogParameterNumber(a, b); }},
        {"SetAnalogParameterNumber", [&](CMVeskServices& s) { return s.SetAnalogParameterNumber(1, 1); }},
        {"GetAnalogScaling", [&](CMVeskServices& s) { return s.GetAnalogScaling(f, f); }},
        {"SetAnalogScaling", [&](CMVeskServices& s) { return s.SetAnalogScaling(1.0f, 0.0f); }},
        {"HoldAnalogZeroScale", [&](CMVeskServices& s) { return s.HoldAnalogZeroScale(); }},
        {"HoldAnalogFullScale", [&](CMVeskServices& s) { return s.HoldAnalogFullScale(); }},
        {"ClearAnalogHold", [&](CMVeskServices& s) { return s.ClearAnalogHold(); }},
        {"GetDynamicSpecificGravityFactor",
         [&](CMVeskServices& s) { return s.GetDynamicSpecificGravityFactor(f); }},
        {"SetDynamicSpecificGravityFactor",
         [&](CMVeskServices& s) { return s.SetDynamicSpecificGravityFactor(0.5f); }},
        {"CheckConnected", [&](CMVeskServices& s) { return s.CheckConnected(0); }},
    };
    for (const CheckedOperation& op : operations) {
        // The rows share one assertion line, so the trace is what names the operation in a failure
        // message.
        SCOPED_TRACE(op.name);
        // EXPECT lets the loop go on after a failure, so one run reports each operation that lacks
        // the check.
        EXPECT_EQ(op.call(services), kServiceDeviceNotConnected);
    }
    // These two return a bool instead of a result code, so they cannot be rows of the table;
    // without a connection both must be false.
    EXPECT_FALSE(services.GetSoftwareBit());
    EXPECT_FALSE(services.IsConnected());
}

// Shutdown is called while the connection is still open, so it has to do two things by itself:
// close the connection and withdraw the settings store that Initialize published through
// GetSettingsInterface. TearDown calls Disconnect again afterwards, so disconnecting after
// Shutdown must stay possible.
TEST_F(ServicesOperations, InitializeTakesTheStoreAndShutdownReleasesItWithTheConnection)
{
    ASSERT_EQ(services.Initialize(), 0u);
    EXPECT_NE(GetSettingsInterface(), nullptr);
    // Serve contains fatal assertions, but those return only from Serve itself. The asserted
    // ConnectTcp that follows is what ends the test body when the instrument did not start.
    Serve(Instrument(1));
    ASSERT_EQ(ConnectTcp(), 0u);
    EXPECT_EQ(services.Shutdown(), 0u);
    EXPECT_FALSE(services.IsConnected());
    EXPECT_EQ(GetSettingsInterface(), nullptr);
}

TEST_F(ServicesOperations, OutputsThatStartAtZeroStayZeroWithoutAConnection)
{
    // The starting value 9 makes the check meaningful: a zero afterwards can only have been
    // written by the call. The result codes are ignored here because the table above already
    // covers them, so what is tested is that these four clear their output even when they refuse.
    uint16_t maxLogs = 9, battery = 9, memory = 9;
    uint32_t analog = 9;
    services.GetMaxLogs(maxLogs);
    services.GetBatteryUsedPercent(battery);
    services.GetMemoryUsedPercent(memory);
    services.GetAnalogOutputState(analog);
    EXPECT_EQ(maxLogs, 0);
    EXPECT_EQ(battery, 0);
    EXPECT_EQ(memory, 0);
    EXPECT_EQ(analog, 0u);
}

TEST_F(ServicesOperations, ChangeCommSettingsSendsTheInstrumentIndexAndKeepsTheServicesIndex)
{
    // ServeOnPty must come before Connect, since it registers the pseudo-terminal's path as the
    // extra serial port that SerialConnection names.
    ServeOnPty(Instrument(1), velsim::Framing::Rtu);
    CConnectionParams connection = SerialConnection();
    TWSlaveIdRecord_s id;
    ASSERT_EQ(services.Connect(connection, id), 0u);

    // RTU, 19200 (index 1), 8 data bits, odd parity, one stop bit.
    ASSERT_EQ(services.ChangeCommSettings(0, 1, 1, 1, 0), 0u);
    // 19200 reached the instrument (its code for it is that of the factory settings), odd parity too.
    uint16_t settings = host.With([](velsim::Instrument& i) { return i.ReadRegisters(49201, 1).at(0); });
    // The low four bits of register 49201 hold the baud code. The factory value 0x0012 gives
    // 0x0012 & 0x0F = 2, so the instrument uses 2 where the services use index 1 for the same
    // 19200 baud.
    EXPECT_EQ(settings & 0x0F, 0x0012 & 0x0F);
    // With the low four bits equal, a different whole value means that the higher bits changed,
    // which is where the new parity shows.
    EXPECT_NE(settings, 0x0012);
    // The connection kept by the services must hold their own index, 1, and not the instrument's
    // code, 2. Storing the code here would shift the baud rate by one the next time these
    // parameters are used.
    EXPECT_EQ(services.GetCurrentConnection().baudIndex, 1u);
    EXPECT_EQ(services.GetCurrentConnection().parityIndex, 1u);

    // Reading the settings back tests the opposite conversion: the instrument's 2 must come out as
    // 1 again. The 9s ensure that the expected values come from the call.
    uint16_t mode = 9, baud = 9, dataBits = 9, parity = 9, stopBits = 9;
    ASSERT_EQ(services.GetSerialConfiguration(mode, baud, dataBits, parity, stopBits), 0u);
    EXPECT_EQ(baud, 1);
    EXPECT_EQ(parity, 1);
}

TEST_F(ServicesOperations, PercentagesAboveOneHundredAreCapped)
{
    struct Case
    {
        uint32_t used;
        uint16_t expected;
    };
    // The cases lie above, on and just below the limit: 150 is cut to 100, 100 stays, and 99 must
    // pass through unchanged, which rules out rounding up to the cap.
    for (const Case& c : {Case{150, 100}, Case{100, 100}, Case{99, 99}}) {
        SCOPED_TRACE(c.used);
        velsim::InstrumentDescription desc = Instrument(1);
        // A total of 100 makes the used ticks equal to the percentage, so 150 used ticks are 150
        // percent before the cap.
        desc.device.batteryTotal = 100;
        desc.device.batteryUsed = c.used;
        // The instrument lives for one pass of the loop while the services object outlives it. The
        // Disconnect at the end of the pass therefore has to run before this object and its server
        // are destroyed.
        CaseInstrument instrument(clock);
        // ConnectToCase is a void helper whose fatal assertions leave only the helper. Without
        // this wrapper the case would carry on with an instrument that is not connected.
        ASSERT_NO_FATAL_FAILURE(ConnectToCase(instrument, desc));
        uint16_t percent = 0;
        ASSERT_EQ(services.GetBatteryUsedPercent(percent), 0u);
        EXPECT_EQ(percent, c.expected);
        services.Disconnect();
    }
}

// Each measurement mode reaches the sensor as the level parameter it logs: surface water depth as a
// depth, gauge height/stage and its elevation as an elevation.
TEST_F(ServicesOperations, LevelModesMapToThreeFourAndFive)
{
    Serve(Instrument(1));
    ASSERT_EQ(ConnectTcp(), 0u);
    struct Case
    {
        uint16_t written;
        uint16_t read;
    };
    // Six written modes collapse to three read ones: 3 and 6 read as 3, 4 reads as 4, and 5, 7 and
    // 8 read as 5. A caller therefore cannot recover the original mode from the instrument. Mode 6
    // is tried after 4, and 8 after 6, so in those cases the value read must really change from 4
    // to 3 and from 3 to 5.
    for (const Case& c : {Case{3, 3}, Case{5, 5}, Case{7, 5}, Case{4, 4}, Case{6, 3}, Case{8, 5}}) {
        SCOPED_TRACE(c.written);
        ASSERT_EQ(services.SetLevelMeasurementMode(c.written), 0u);
        uint16_t mode = 0;
        ASSERT_EQ(services.GetLevelMeasurementMode(mode), 0u);
        EXPECT_EQ(mode, c.read);
    }
}

// The connection is up here, so the refusals come from the kind of instrument and not from the
// connection check. Callers have to expect two codes: the level operations return kFailure, while
// the dynamic gravity pair returns kServiceInvalidDeviceType.
TEST_F(ServicesOperations, ABarometricLoggerHasNoLevelInterfaceAndNoDynamicGravity)
{
    Serve(Instrument(3));
    ASSERT_EQ(ConnectTcp(), 0u);
    float f = 0;
    uint16_t mode = 0;
    EXPECT_EQ(services.Calibrate(0, 0, 0), kFailure);
    EXPECT_EQ(services.GetSpecificGravity(f), kFailure);
    EXPECT_EQ(services.SetSpecificGravity(1.0f), kFailure);
    EXPECT_EQ(services.GetPressureOffset(f), kFailure);
    EXPECT_EQ(services.SetPressureOffset(0.0f), kFailure);
    EXPECT_EQ(services.GetLevelReference(f), kFailure);
    EXPECT_EQ(services.SetLevelReference(0.0f), kFailure);
    EXPECT_EQ(services.GetPressureReference(f), kFailure);
    EXPECT_EQ(services.SetPressureReference(0.0f), kFailure);
    EXPECT_EQ(services.GetLevelMeasurementMode(mode), kFailure);
    EXPECT_EQ(services.SetLevelMeasurementMode(3), kFailure);
    EXPECT_EQ(services.GetDynamicSpecificGravityFactor(f), kServiceInvalidDeviceType);
    EXPECT_EQ(services.SetDynamicSpecificGravityFactor(0.5f), kServiceInvalidDeviceType);
}

TEST_F(ServicesOperations, RegisterReadsByDataType)
{
    Serve(Instrument(1));
    ASSERT_EQ(ConnectTcp(), 0u);
    CMVeskServices::RegisterValue value;
    // The third argument is the number of registers and the fourth the data type, which selects
    // the member that is filled: type 0 reads one register into u16, type 4 reads two into u32.
    ASSERT_EQ(services.ReadRegisterValue(1, 49001, 1, 0, value), 0u);
    EXPECT_EQ(value.u16, 1); // device type
    ASSERT_EQ(services.ReadRegisterValue(1, 49002, 2, 4, value), 0u);
    EXPECT_EQ(value.u32, services.GetSlaveIdRecord().serialNumber);
    // The marker 77 shows whether a call wrote to the value. Data types 9 and 12 report success
    // yet leave u16 alone, so a result of 0 does not by itself mean that u16 holds a fresh
    // reading.
    value.u16 = 77;
    EXPECT_EQ(services.ReadRegisterValue(1, 49001, 1, 9, value), 0u);
    EXPECT_EQ(services.ReadRegisterValue(1, 49001, 1, 12, value), 0u);
    EXPECT_EQ(value.u16, 77);
    // Apart from the register number this call equals the first one, so the failure comes from
    // reading register 1 and not from the data type or the count.
    EXPECT_EQ(services.ReadRegisterValue(1, 1, 1, 0, value), kServiceReadRegisterFailed);
}

TEST_F(ServicesOperations, ClockDatesPast2020AreWrittenAsGiven)
{
    Serve(Instrument(1));
    ASSERT_EQ(ConnectTcp(), 0u);
    // Pinning the zone to UTC keeps the result independent of the machine's local time; a shift by
    // the local offset could otherwise move the hour, or even the day, that is compared below.
    ScopedEnvironment tz("TZ", "UTC");
    ASSERT_EQ(services.SetBatteryInstallDate(COleDateTime(2031, 7, 4, 12, 30, 0)), 0u);
    COleDateTime back;
    ASSERT_EQ(services.GetBatteryInstallDate(back), 0u);
    EXPECT_EQ(back.GetYear(), 2031);
    EXPECT_EQ(back.GetMonth(), 7);
    EXPECT_EQ(back.GetHour(), 12);
    // The date carries the invalid status, and the call must refuse it with kInvalidArgument
    // although the instrument is connected.
    EXPECT_EQ(services.SetDeviceTime(COleDateTime(0.0, COleDateTime::kInvalid)), kInvalidArgument);
}

TEST_F(ServicesOperations, NewLogNumberIsTheLowestFreeOne)
{
    velsim::InstrumentDescription desc = Instrument(1);
    // This is a copy, not a reference, because the list it comes from is cleared before the copy
    // is used to fill it again.
    velsim::LogDescription templateLog = desc.logs.front();
    templateLog.generatedRows = 0;
    templateLog.notes.clear();
    desc.logs.clear();
    for (uint16_t number : {1, 2, 4}) {
        templateLog.fileNumber = number;
        desc.logs.push_back(templateLog);
    }
    Serve(desc);
    ASSERT_EQ(ConnectTcp(), 0u);
    uint16_t next = 0;
    ASSERT_EQ(services.CheckNewLogAllowed(next), 0u);
    // The gap tells the rules apart: the number of logs plus one would be 4, which is taken, and
    // the highest number plus one would be 5. Only a search for the lowest free number gives 3.
    EXPECT_EQ(next, 3);

    CDynArray<TWDirectoryRecord_s> directory;
    ASSERT_EQ(services.ReadLogDirectory(directory, false), 0u);
    // The directory holds only the three logs: asking for a new number has not created one, and
    // the gap at 3 yields no record.
    EXPECT_EQ(directory.GetCount(), 3u);
}

TEST_F(ServicesOperations, AnEmptyDirectoryGivesLogOne)
{
    velsim::InstrumentDescription desc = Instrument(1);
    // Only the logs are removed and maxLogs keeps its default, so this is an instrument that can
    // log but has not yet done so. Numbering then starts at 1, not 0.
    desc.logs.clear();
    Serve(desc);
    ASSERT_EQ(ConnectTcp(), 0u);
    uint16_t next = 0;
    ASSERT_EQ(services.CheckNewLogAllowed(next), 0u);
    EXPECT_EQ(next, 1);
}

TEST_F(ServicesOperations, FillLogHeaderInfoComputesTheDepthOfProbeInPsiTerms)
{
    struct Case
    {
        float pressure;
        uint16_t unit;
    };
    // Both cases describe the same pressure, 1 in unit 19 and 1000 in unit 18, and so share one
    // expected depth. Using the raw number without converting its unit would make the second depth
    // a thousand times the first.
    for (const Case& c : {Case{1.0f, 19}, Case{1000.0f, 18}}) {
        SCOPED_TRACE(c.unit);
        velsim::InstrumentDescription desc = Instrument(1);
        desc.sensors.at(0).parameters.at(0).value = c.pressure;
        desc.sensors.at(0).parameters.at(0).unitId = c.unit;
        desc.device.name = u"Well 7";
        CaseInstrument instrument(clock);
        ASSERT_NO_FATAL_FAILURE(ConnectToCase(instrument, desc));

        CLogConfigurationData_s record;
        WizardParameter_s level;
        level.sensorConnection = 1;
        // The level is the sensor's third parameter, after pressure and temperature. The record
        // holds just this one, so FillLogHeaderInfo must fetch the pressure from the instrument
        // itself.
        level.parameterNumber = 3;
        level.parameterId = 3;
        level.unitsId = 38; // feet
        record.AddParameter(level);
        record.levelSetup.measurementMode = 4;
        record.levelSetup.specificGravity = 1.0f;
        ASSERT_EQ(services.FillLogHeaderInfo(record), 0u);
        EXPECT_NEAR(record.levelSetup.depthOfProbe, 0.33455f, 1e-4f);
        // The conversion applies to the depth alone. The reference pressure is stored as the
        // sensor reported it, so value and unit must be kept as a pair: 1000 stays 1000 with unit
        // 18.
        EXPECT_EQ(record.levelSetup.referencePressureUnitId, c.unit);
        EXPECT_FLOAT_EQ(record.levelSetup.referencePressure, c.pressure);
        EXPECT_EQ(record.deviceName.ToUtf8(), "Well 7");
        EXPECT_EQ(record.deviceSerialNumber.ToUtf8(),
                  std::to_string(services.GetSlaveIdRecord().serialNumber));
        services.Disconnect();
    }
}

// The level reference settings of a new level log come from the level parameter's own sensor: on the
// multiparameter sonde the first sensor measures dissolved oxygen.
TEST_F(ServicesOperations, FillLogHeaderInfoReadsTheLevelParametersOwnSensor)
{
    struct Case
    {
        uint16_t deviceType;
        size_t sensor; // the level sensor among the described sensors
        uint16_t port; // its port
    };
    // The second case carries the test: on type 18 the level sensor is at index 2 and port 3, so
    // code that takes the first sensor passes type 1 but fails here.
    for (const Case& c : {Case{1, 0, 1}, Case{18, 2, 3}}) {
        SCOPED_TRACE(c.deviceType);
        velsim::InstrumentDescription desc = Instrument(c.deviceType);
        velsim::SensorDescription& sensor = desc.sensors.at(c.sensor);
        // This guards the table against the default descriptions. If their sensor order changes,
        // the test stops here and does not go on to set the values of a different sensor.
        ASSERT_EQ(sensor.port, c.port);
        // Pressure, temperature and level, as a level sensor numbers them.
        sensor.parameters.at(0).value = 5.5f;
        // The three parameters get different unit ids, 17, 1 and 38, so each unit found in the
        // record shows which parameter it was read from.
        sensor.parameters.at(0).unitId = 17;
        sensor.parameters.at(1).value = 9.25f;
        sensor.parameters.at(1).unitId = 1;
        sensor.parameters.at(2).unitId = 38;
        CaseInstrument instrument(clock);
        ASSERT_NO_FATAL_FAILURE(ConnectToCase(instrument, desc));

        CLogConfigurationData_s record;
        WizardParameter_s level;
        level.sensorConnection = c.port;
        level.parameterNumber = 3;
        level.parameterId = 4;
        level.unitsId = 35; // metres
        record.AddParameter(level);
        record.levelSetup.measurementMode = 4;
        record.levelSetup.specificGravity = 1.0f;
        ASSERT_EQ(services.FillLogHeaderInfo(record), 0u);
        EXPECT_FLOAT_EQ(record.levelSetup.referencePressure, 5.5f);
        EXPECT_EQ(record.levelSetup.referencePressureUnitId, 17);
        EXPECT_FLOAT_EQ(record.levelSetup.referenceTemperature, 9.25f);
        EXPECT_EQ(record.levelSetup.referenceTemperatureUnitId, 1);
        // This field receives the unit the instrument has set for its level parameter, 38, and not
        // the 35 requested for the new log.
        EXPECT_EQ(record.levelSetup.reservedWord, 38);
        // The depth follows the log's unit, metres: 5.5 * 0.70307 is about 3.867 at a specific
        // gravity of 1. The instrument's own level unit, 38, must not affect it.
        EXPECT_NEAR(record.levelSetup.depthOfProbe, 5.5f * 0.70307f, 1e-4f);
        services.Disconnect();
    }
}

TEST_F(ServicesOperations, SaveLevelConfigurationWithModeThreeWritesGravityAndModeOnly)
{
    velsim::InstrumentDescription desc = Instrument(1);
    desc.device.software = 0x80000000u;                  // the reminder is on
    desc.sensors.at(0).parameters.at(2).parameterId = 4; // depth to water takes a reference
    Serve(desc);
    ASSERT_EQ(ConnectTcp(), 0u);
    CLevelConfigurationData_s level;
    // The reference mode and value are filled in already for this first save. The second save then
    // differs only in measurementMode and remindMeLater, so its effects come from those two.
    level.measurementMode = 3;
    level.specificGravity = 1.02f;
    level.levelReferenceMode = 3;
    level.levelReferenceValue = 12.5f;
    ASSERT_EQ(services.SaveLevelConfiguration(level), 0u);
    float gravity = 0;
    ASSERT_EQ(services.GetSpecificGravity(gravity), 0u);
    EXPECT_FLOAT_EQ(gravity, 1.02f);
    uint16_t mode = 0;
    ASSERT_EQ(services.GetLevelMeasurementMode(mode), 0u);
    EXPECT_EQ(mode, 3);
    EXPECT_TRUE(services.GetSoftwareBit()); // the reminder was not touched

    // With mode 4 the same structure also writes the reference, so 12.5 can be read back, and with
    // remindMeLater at 0 the reminder bit is cleared.
    level.measurementMode = 4;
    level.remindMeLater = 0;
    ASSERT_EQ(services.SaveLevelConfiguration(level), 0u);
    float reference = 0;
    ASSERT_EQ(services.GetLevelReference(reference), 0u);
    EXPECT_FLOAT_EQ(reference, 12.5f);
    EXPECT_FALSE(services.GetSoftwareBit());
}

TEST_F(ServicesOperations, GetActiveSensorsListsTheInstrumentSensors)
{
    Serve(Instrument(1));
    ASSERT_EQ(ConnectTcp(), 0u);
    std::vector<CSensor_s> sensors;
    ASSERT_EQ(services.GetActiveSensors(sensors), 0u);
    // This has to be fatal because the next lines index element 0; the size check on the
    // parameters below protects their first element in the same way.
    ASSERT_FALSE(sensors.empty());
    EXPECT_EQ(sensors[0].sensorPort, 1);
    EXPECT_EQ(sensors[0].serialNumber, 200001u);
    EXPECT_TRUE(sensors[0].lastFactoryCalDate.IsValid());

    std::vector<CSensorPortParameter_s> parameters;
    ASSERT_EQ(services.GetSensorParameters(parameters, true), 0u);
    ASSERT_GE(parameters.size(), 3u);
    // Parameter numbers start at 1 while the vector starts at 0, so element 0 is parameter 1.
    EXPECT_EQ(parameters[0].parameterNumber, 1);
    EXPECT_FALSE(parameters[0].unitText.IsEmpty());
}

TEST_F(ServicesOperations, TransmissionModeAndDelayGoIntoTheCurrentConnection)
{
    Serve(Instrument(1));
    ASSERT_EQ(ConnectTcp(), 0u);
    // The result for mode 7 is deliberately left unasserted; the point is that the connection
    // records the index as given. Mode 2 and the delay, by contrast, must also succeed.
    services.SetTransmissionMode(7);
    EXPECT_EQ(services.GetCurrentConnection().transmissionModeIndex, 7u);
    ASSERT_EQ(services.SetTransmissionMode(2), 0u);
    ASSERT_EQ(services.SetTransmissionDelay(40), 0u);
    EXPECT_EQ(services.GetCurrentConnection().transmissionDelay, 40u);
}

TEST_F(ServicesOperations, TheMultiSensorSondeSwitchesItsDynamicGravityOnByRegister)
{
    Serve(Instrument(18));
    ASSERT_EQ(ConnectTcp(), 0u);
    // On type 18 the factor acts as a switch: writing 0.5 leaves 1 in register 47003, not 0.5. The
    // register is read through the host, past the services, because the matching getter refuses
    // this type and so cannot confirm the write.
    ASSERT_EQ(services.SetDynamicSpecificGravityFactor(0.5f), 0u);
    uint16_t value = host.With([](velsim::Instrument& i) { return i.ReadRegisters(47003, 1).at(0); });
    EXPECT_EQ(value, 1);
    float factor = 0;
    EXPECT_EQ(services.GetDynamicSpecificGravityFactor(factor), kServiceInvalidDeviceType);
}

TEST_F(ServicesOperations, AnInstrumentWithoutLogsHasNoDirectoryRecords)
{
    velsim::InstrumentDescription desc = Instrument(1);
    // A maximum of 0 is what marks an instrument that cannot log. An empty list with a nonzero
    // maximum is a different case, in which log 1 may still be created.
    desc.device.maxLogs = 0;
    desc.logs.clear();
    Serve(desc);
    ASSERT_EQ(ConnectTcp(), 0u);
    TWDirectoryRecord_s record;
    EXPECT_EQ(services.ReadLogDirectoryRecord(1, record, false), kServiceLogTypeNotSupported);
}

TEST_F(ServicesOperations, EveryLogNumberTakenRefusesANewLog)
{
    velsim::InstrumentDescription desc = Instrument(1);
    velsim::LogDescription templateLog = desc.logs.front();
    // Dropping the rows and notes, and keeping one channel, makes the 999 copies small; only their
    // file numbers matter to the search.
    templateLog.generatedRows = 0;
    templateLog.notes.clear();
    templateLog.channels.resize(1);
    desc.logs.clear();
    desc.device.maxLogs = 999;
    for (uint16_t number = 1; number <= 999; ++number) {
        templateLog.fileNumber = number;
        desc.logs.push_back(templateLog);
    }
    Serve(desc);
    ASSERT_EQ(ConnectTcp(), 0u);
    // 1234 lies outside the range 1 to 999, so finding it again proves that a refused request
    // leaves the output untouched. Callers must therefore check the result code before using the
    // number.
    uint16_t next = 1234;
    EXPECT_EQ(services.CheckNewLogAllowed(next), kServiceMaxLog);
    EXPECT_EQ(next, 1234);
}

} // namespace
