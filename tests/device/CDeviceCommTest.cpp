// The device object itself against the test instrument: attach and detach, the entry checks in their
// order, the register-number table by family and map version, device commands and the online state,
// the sensor cache and the probe-block readings.

#include "support/SimDeviceFixture.h"

#include "device/DeviceResultCodes.h"
#include "modbus/ModbusCommSettings.h"
#include "modbus/ModbusResultCodes.h"
#include "foundation/CRegistryKey.h"
#include "foundation/ResultCodes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using namespace TWSystem;

// A device whose tag no longer says it is one: what a stale or corrupted pointer looks like.
class CorruptedDevice : public CDeviceComm
{
public:
    using CDeviceComm::CDeviceComm;
    // Overwrites the tag that the device's methods check on entry. The rest of the object stays
    // intact, so the refusals can be tested without undefined behaviour.
    void Corrupt() { m_tag = 0x12345678; }
    // Has to run before the object goes out of scope, so that the base class is destroyed with a
    // valid tag.
    void Restore() { m_tag = kDeviceTag; }
};

class DeviceCore : public SimDeviceTest
{
protected:
    // Asks the instrument at address 1 for its identification over the channel, without a device
    // object. EXPECT is used because the ASSERT macros return without a value and cannot stand in
    // a function that returns a record. The request counts on the line, so a test that counts
    // requests clears them afterwards.
    TWSlaveIdRecord_s Identify()
    {
        TWSlaveIdRecord_s record;
        EXPECT_EQ(channel->ReportSlaveId(1, record, 500, 1), 0u);
        return record;
    }
};

TEST_F(DeviceCore, AttachRefusesBadAddressesNullChannelsAndASecondChannel)
{
    Install(Instrument(7));
    const TWSlaveIdRecord_s record = Identify();
    CDeviceComm device(record);
    // Modbus device addresses run from 1 to 247. 0 is the broadcast address and 248 is the first
    // one past the end.
    EXPECT_EQ(device.Attach(0, record, channel), kMbInvalidDeviceAddress);
    EXPECT_EQ(device.Attach(248, record, channel), kMbInvalidDeviceAddress);
    EXPECT_EQ(device.Attach(1, record, nullptr), kNullArgument);
    // 255 is the address of a device that is not attached. Seeing it here shows that the three
    // refused calls left nothing behind.
    EXPECT_EQ(device.GetDeviceAddress(), 255);

    ASSERT_EQ(device.Attach(1, record, channel), 0u);
    auto other = CModbusComm::Create();
    // An attached device does not move to another channel: the call fails, and both the first
    // channel and address 1 stay, although address 2 was asked for.
    EXPECT_EQ(device.Attach(2, record, other), kFailure);
    EXPECT_EQ(device.GetModbusComm(), channel);
    EXPECT_EQ(device.GetDeviceAddress(), 1);
}

TEST_F(DeviceCore, PacketSizeIsTheSettingUntilAttachThenTheInstrumentsWithinLimits)
{
    Install(Instrument(7));
    TWSlaveIdRecord_s record = Identify();
    // The size from the identification record is held between 20 and 1024: 4000 becomes 1024, 512
    // stays, and 8 becomes 20. The record is edited here, not the instrument, so the held size has
    // to come from the record.
    for (const auto& [reported, held] : {std::pair<uint16_t, uint16_t>{4000, 1024}, {512, 512}, {8, 20}}) {
        record.maxPacketSize = reported;
        CDeviceComm device(record);
        ASSERT_EQ(device.Attach(1, record, channel), 0u);
        uint16_t bytes = 0;
        ASSERT_EQ(device.GetMaxPacketSize(bytes), 0u);
        EXPECT_EQ(bytes, held) << reported;
    }

    record.maxPacketSize = 512;
    CDeviceComm device(record);
    ASSERT_EQ(device.Attach(1, record, channel), 0u);
    // With 512 in force, 1024 would raise the limit and 19 lies below the minimum of 20; both are
    // refused. 256 lies between and is taken.
    EXPECT_EQ(device.SetPacketSizeLimit(1024), kDevInvalidParameter); // only lowered
    EXPECT_EQ(device.SetPacketSizeLimit(19), kDevInvalidParameter);
    EXPECT_EQ(device.SetPacketSizeLimit(256), 0u);
    uint16_t bytes = 0;
    ASSERT_EQ(device.GetMaxPacketSize(bytes), 0u);
    EXPECT_EQ(bytes, 256);
}

TEST_F(DeviceCore, DetachLeavesOnlyTheChannelItIsGiven)
{
    Install(Instrument(7));
    auto device = Connect();
    ASSERT_TRUE(device);
    ASSERT_EQ(channel->GetDeviceCount(), 1u);

    auto other = CModbusComm::Create();
    // Detaching from a channel the device is not on counts as success and changes nothing: the
    // address and the real channel's list stay as they were.
    EXPECT_EQ(device->Detach(other.get()), 0u);
    EXPECT_EQ(device->GetDeviceAddress(), 1);
    EXPECT_EQ(channel->GetDeviceCount(), 1u);
    EXPECT_EQ(device->Detach(static_cast<CModbusComm*>(nullptr)), kNullArgument);

    EXPECT_EQ(device->Detach(channel.get()), 0u);
    EXPECT_EQ(device->GetDeviceAddress(), 255);
    EXPECT_EQ(channel->GetDeviceCount(), 0u);
    uint32_t status = 0;
    // A detached device stays usable as an object, but a call that needs the instrument now ends
    // with the connection error.
    EXPECT_EQ(device->GetDeviceStatus(status), kMbNoConnection);
}

TEST_F(DeviceCore, AReleasedDeviceLeavesTheChannelsListAndAGoneChannelIsForgotten)
{
    Install(Instrument(7));
    auto device = Connect();
    ASSERT_TRUE(device);
    ASSERT_EQ(channel->GetDeviceCount(), 1u);
    // The channel's list does not keep a device alive. Releasing the device destroys it and takes
    // it out of the list, so the channel is not left with a dangling entry.
    device.reset();
    EXPECT_EQ(channel->GetDeviceCount(), 0u);

    // A channel that is not shared goes away with the device still listed: the device forgets it.
    const TWSlaveIdRecord_s record = Identify();
    CDeviceComm survivor(record);
    {
        CModbusComm local;
        // The deleter does nothing because local lives on the stack: the end of the block destroys
        // the channel, whatever shared pointers still refer to it. A normal deleter would try to
        // free a stack object.
        ASSERT_EQ(survivor.Attach(1, record, std::shared_ptr<CModbusComm>(&local, [](CModbusComm*) {})), 0u);
        // Attach tells the device about its channel; AddDevice puts the device in the channel's
        // list. The list is what lets the dying channel reach the device and make it forget the
        // pointer.
        ASSERT_EQ(local.AddDevice(&survivor), 0u);
    }
    EXPECT_EQ(survivor.GetDeviceAddress(), 255);
    EXPECT_FALSE(survivor.GetModbusComm());
}

// Methods that return a result code answer kDevInvalidObject. Those that cannot carry a code fall
// back to a harmless value: 255 for the address and false for the logging state. The tag check
// comes before any traffic, so the request count stays at zero.
TEST_F(DeviceCore, ABadObjectAnswersItsInvalidObjectCodeEverywhere)
{
    Install(Instrument(7));
    const TWSlaveIdRecord_s record = Identify();
    CorruptedDevice device(record);
    ASSERT_EQ(device.Attach(1, record, channel), 0u);
    // Identify has already sent a request; without this the count at the end would not be zero.
    line->ClearRequests();
    device.Corrupt();

    uint32_t status = 0;
    CByteBuffer file;
    EXPECT_EQ(device.UpdateCache(), kDevInvalidObject);
    EXPECT_EQ(device.GetDeviceStatus(status), kDevInvalidObject);
    EXPECT_EQ(device.ReadDeviceFile(file, 65001), kDevInvalidObject);
    // The length is given explicitly because the data starts with a zero byte, which would end an
    // ordinary C string at once.
    EXPECT_EQ(device.WriteNoteToActiveLog(CByteBuffer(reinterpret_cast<const uint8_t*>("\0\2\0\0"), 4)),
              kDevInvalidObject);
    EXPECT_EQ(device.SetDeviceTimeWithNote(true), kDevInvalidObject);
    EXPECT_EQ(device.GetDeviceAddress(), 255);
    EXPECT_FALSE(device.IsLoggingActive(true));
    EXPECT_FALSE(CDeviceComm::IsDeviceComm(&device));
    EXPECT_FALSE(CDeviceComm::IsDeviceComm(nullptr));
    EXPECT_EQ(line->RequestCount(), 0u);
    device.Restore();
}

TEST_F(DeviceCore, EntryChecksComeInTheirOrder)
{
    Install(Instrument(7));
    const TWSlaveIdRecord_s record = Identify();
    CDeviceComm unattached(record);
    uint32_t status = 0;
    uint32_t serial = 0;
    EXPECT_EQ(unattached.GetDeviceStatus(status), kMbNoConnection);
    // The connection check also comes first for the serial number, although an attached device can
    // answer that one without a request, as the boot code case below shows.
    EXPECT_EQ(unattached.GetSerialNumber(serial), kMbNoConnection);

    // Boot code: identification works, the instrument's registers do not.
    velsim::InstrumentDescription boot = Instrument(7);
    boot.device.bootMode = true;
    Install(boot);
    // The argument is the result code expected from connecting. Running boot code is reported as a
    // code of its own, yet a usable device still comes back.
    auto device = Connect(kDevBootCodeRunning);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->GetSerialNumber(serial), 0u);
    EXPECT_EQ(serial, boot.device.serial);
    EXPECT_EQ(device->GetDeviceStatus(status), kDevNoApplication);
    // Both flags start as true, so the false expected below shows that they are cleared even when
    // the call is refused.
    bool offline = true;
    bool online = true;
    EXPECT_EQ(device->IsOffline(offline), kDevNoApplication);
    EXPECT_FALSE(offline);
    EXPECT_EQ(device->IsOnline(online), kDevNoApplication);
    EXPECT_FALSE(online);
    // The serial number came from the identification data, and the refused calls stopped before
    // sending anything.
    EXPECT_EQ(line->RequestCount(), 0u);
}

TEST_F(DeviceCore, IsOnlineIsFalseWhenTheStatusCannotBeRead)
{
    Install(Instrument(7));
    auto device = Connect();
    ASSERT_TRUE(device);
    // From transaction 0 on, without an end, reads with function 3 are answered with exception 4.
    // The rule is added after Connect, so connecting itself is not disturbed.
    host.Faults().Add(velsim::FaultRule{velsim::FaultKind::Exception, 4, 0, UINT64_MAX, 3});
    bool online = true;
    EXPECT_EQ(device->IsOnline(online), kMbExceptionBase + 4);
    // A device whose status is unknown must not count as online, so the starting value of true has
    // to be overwritten.
    EXPECT_FALSE(online);
}

TEST_F(DeviceCore, OfflineAndOnlineAreDeviceCommandsInBothProtocols)
{
    for (const uint16_t map : {2, 3}) {
        SCOPED_TRACE(map);
        Install(Instrument(7, map));
        auto device = Connect();
        ASSERT_TRUE(device);
        ASSERT_EQ(device->SetOffline(), 0u);
        bool offline = false;
        ASSERT_EQ(device->IsOffline(offline), 0u);
        EXPECT_TRUE(offline);

        std::vector<uint16_t> words;
        for (const SimLine::Request& r : RequestsOf(16)) {
            // Picks the writes that start at the command register, 49018, which is address 9017 on
            // the wire. In a function 16 request the address is at byte 1, the register count at 3
            // and the byte count at 5, so the first data word is at byte 6.
            if (r.Word(1) == 49018 - 40001) {
                words.push_back(r.Word(6));
            }
        }
        // Below map 3 the word goes inside a started sequence that the idle word ends.
        const std::vector<uint16_t> expected =
            map >= 3 ? std::vector<uint16_t>{0xD009} : std::vector<uint16_t>{0, 1, 0xD009, 0};
        EXPECT_EQ(words, expected);

        ASSERT_EQ(device->SetOnline(), 0u);
        bool online = false;
        ASSERT_EQ(device->IsOnline(online), 0u);
        EXPECT_TRUE(online);
        // Read from the instrument's bank, so this confirms the offline bit itself and not just
        // what the device reports.
        const uint32_t status = host.With([](velsim::Instrument& i) { return i.Bank().GetU32(49100); });
        EXPECT_EQ(status & kStatusOffline, 0u);
    }
}

// One row of the register table: instrument type, map version, the entry asked for and the
// register number expected. An expected 0 means that this combination has no such register.
struct RegisterCase
{
    uint16_t type;
    uint16_t map;
    RegisterEntry entry;
    uint16_t expected;
};

// The parameter interface is mixed in instead of deriving from TestWithParam, which would bring in
// a second testing::Test base beside the one of the fixture.
class RegisterTable : public SimDeviceTest, public testing::WithParamInterface<RegisterCase>
{
};

TEST_P(RegisterTable, FamilyAndMapVersionChooseTheRegisters)
{
    const RegisterCase c = GetParam();
    Install(Instrument(c.type, c.map));
    // The lookup goes through a connected device because the type and map version it depends on
    // come from the instrument.
    auto device = Connect();
    ASSERT_TRUE(device);
    EXPECT_EQ(device->GetRegisterNumber(c.entry), c.expected);
}

// The rows come in contrasts. For MeasurementCacheTimeout, type 6 has 47007 at map 2 and 49463 at
// map 3, type 7 has 0 and 49463, and type 14 has none even at map 3. Type 0x8001 has
// ExternalVoltage at 47001 while type 1 has it at 40109, so the top bit must not be masked off
// before the lookup.
INSTANTIATE_TEST_SUITE_P(Cases, RegisterTable,
                         testing::Values(RegisterCase{7, 3, RegisterEntry::DeviceGuid, 49108},
                                         RegisterCase{7, 2, RegisterEntry::DeviceGuid, 0},
                                         RegisterCase{7, 3, RegisterEntry::MeasurementCacheTimeout, 49463},
                                         RegisterCase{14, 3, RegisterEntry::MeasurementCacheTimeout, 0},
                                         RegisterCase{7, 2, RegisterEntry::MeasurementCacheTimeout, 0},
                                         RegisterCase{7, 1, RegisterEntry::AnalogParameterNumber, 40115},
                                         RegisterCase{7, 2, RegisterEntry::AnalogParameterNumber, 49502},
                                         RegisterCase{7, 3, RegisterEntry::ExternalVoltage, 0},
                                         RegisterCase{1, 3, RegisterEntry::ExternalVoltage, 40109},
                                         RegisterCase{1, 3, RegisterEntry::ScratchPad, 40120},
                                         RegisterCase{1, 2, RegisterEntry::MeasurementCacheTimeout, 0},
                                         RegisterCase{6, 2, RegisterEntry::MeasurementCacheTimeout, 47007},
                                         RegisterCase{6, 3, RegisterEntry::MeasurementCacheTimeout, 49463},
                                         RegisterCase{6, 3, RegisterEntry::ScratchPad, 47008},
                                         RegisterCase{3, 3, RegisterEntry::TotalBatteryCounter, 40113},
                                         RegisterCase{9, 3, RegisterEntry::TotalBatteryCounter, 47005},
                                         RegisterCase{5, 3, RegisterEntry::ScratchPad, 47008},
                                         RegisterCase{5, 3, RegisterEntry::TotalMeasurementCounter, 47003},
                                         RegisterCase{11, 3, RegisterEntry::TotalBatteryCounter, 40113},
                                         RegisterCase{11, 2, RegisterEntry::MeasurementCacheTimeout, 0},
                                         RegisterCase{0x8001, 3, RegisterEntry::ExternalVoltage, 47001},
                                         RegisterCase{0x8001, 3, RegisterEntry::InternalBatteryVoltage, 0},
                                         RegisterCase{12, 3, RegisterEntry::ProbeRegisterMapVersion, 47000},
                                         RegisterCase{18, 3, RegisterEntry::ExternalVoltage, 47004},
                                         RegisterCase{13, 3, RegisterEntry::ProbeRegisterMapVersion, 0}));

TEST_F(DeviceCore, AttachReadsTheProbeMapVersionOfAFamily)
{
    velsim::InstrumentDescription desc = Instrument(6);
    desc.device.probeMap = 1;
    Install(desc);
    auto device = Connect();
    ASSERT_TRUE(device);
    EXPECT_EQ(device->GetProbeRegisterMapVersion(), 1);
    // Probe map 1: no scratch pad at 47008 for the sonde-type rule, the family's value stays.
    EXPECT_EQ(device->GetRegisterNumber(RegisterEntry::ScratchPad), 47008);

    // In boot code the instrument's registers cannot be read, so the probe map version has to come
    // from elsewhere. Map 2 differs from the 1 seen above, which makes the source visible.
    velsim::InstrumentDescription boot = Instrument(6, 2);
    boot.device.bootMode = true;
    Install(boot);
    device = Connect(kDevBootCodeRunning);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->GetProbeRegisterMapVersion(), 2); // the record's map version in the boot code
}

TEST_F(DeviceCore, ProbeBlockReadingsNeedAFamilyRegister)
{
    Install(Instrument(7));
    auto plain = Connect();
    ASSERT_TRUE(plain);
    // Starts nonzero to show that the output is cleared when the family has no register for the
    // reading. The refusal comes from the register table alone, without a request.
    uint16_t voltage = 7;
    EXPECT_EQ(plain->GetExternalVoltage(voltage), kDevNotSupported);
    EXPECT_EQ(voltage, 0);
    EXPECT_EQ(line->RequestCount(), 0u);

    velsim::InstrumentDescription desc = Instrument(6);
    desc.device.externalVoltage = 1234;
    // 99000 is 1 * 65536 + 33464, so it needs both registers of the counter; a 16-bit read would
    // lose the high word.
    desc.device.totalMeasurements = 99000;
    Install(desc);
    auto pellix = Connect();
    ASSERT_TRUE(pellix);
    EXPECT_EQ(pellix->GetExternalVoltage(voltage), 0u);
    EXPECT_EQ(voltage, 1234);
    uint32_t measurements = 0;
    EXPECT_EQ(pellix->GetTotalMeasurementCount(measurements), 0u);
    EXPECT_EQ(measurements, 99000u);
}

TEST_F(DeviceCore, SensorCacheHoldsThePortRecordsOfTheConnectionBlock)
{
    Install(Instrument(1));
    auto device = Connect();
    ASSERT_TRUE(device);
    ASSERT_EQ(device->BuildSensorCache(), 0u);
    // A copy is taken, so the checks work on one fixed state of the cache.
    const CSensorCache cache = device->GetSensorCache();
    EXPECT_EQ(cache.built, 1u);
    // At least one port, and as many records as the header says, must be there before the first
    // record is indexed.
    ASSERT_GE(cache.portCount, 1);
    // Bit 0 of the mask stands for port 1.
    EXPECT_EQ(cache.connectedPortsMask & 1u, 1u);
    ASSERT_EQ(cache.ports.GetCount(), cache.portCount);
    const TWSensorPortInfo_s& port = cache.ports[0];
    EXPECT_EQ(port.portNumber, 1);
    EXPECT_EQ(port.deviceTypeId, 1);
    EXPECT_EQ(port.sensorBlockBaseRegister, 43000);
    EXPECT_EQ(port.commandRegister, 49305);
    EXPECT_EQ(port.secondEntryRegister, 49304);
    EXPECT_EQ(port.deviceSerialNumber, 100001u);
    // Two reads: the block header, then every port record.
    EXPECT_EQ(RequestsOf(3).size(), 2u);
}

TEST_F(DeviceCore, SensorCacheRefusesMoreThan32Ports)
{
    Install(Instrument(1));
    auto device = Connect();
    ASSERT_TRUE(device);
    for (const auto& [ports, expected] :
         {std::pair<uint16_t, uint32_t>{33, kDevInvalidSensorPort}, {32, 0}}) {
        // The port count is captured by a copy under a new name because C++17 does not let a
        // lambda capture a structured binding directly.
        host.With([&, count = ports](velsim::Instrument& i) {
            // Port records start at 49303 and take five registers, so 32 of them end at 49462. The
            // next register, 49463, is the measurement cache timeout in the table above. The block
            // must be defined first, so that the build with 32 ports finds all its registers.
            i.Bank().Define(49303, 5 * 32, false);
            i.Bank().Set(49300, count);
        });
        // The refused 33 comes first, so the 32 that follows also shows that a failed build does
        // not block a later one.
        EXPECT_EQ(device->BuildSensorCache(), expected) << ports;
    }
    EXPECT_EQ(device->GetSensorCache().ports.GetCount(), 32u);
}

TEST_F(DeviceCore, TheDeviceTraceFileTakesOnlyLevelOneLines)
{
    // A lambda that returns nothing, because the ASSERT macros need a void function. A failure in
    // it ends the lambda, not the test.
    const auto setDebugFlags = [](uint32_t value) {
        CRegistryKey key;
        ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, kModbusCommKey), 0u);
        ASSERT_EQ(key.SetDWORDValue(u"Debug Flags", value), 0u);
    };
    // Must be set before the device is created, or the creation line would be missing from the
    // file.
    setDebugFlags(1);
    Install(Instrument(7));
    {
        auto device = Connect();
        ASSERT_TRUE(device);
        uint32_t serial = 0;
        // Causes the cache line that must be missing below; without this call its absence would
        // prove nothing.
        ASSERT_EQ(device->GetSerialNumber(serial), 0u);
        ASSERT_EQ(device->SetOffline(), 0u);
    }
    // The setting is kept process-wide once read: leave it off for the other tests.
    setDebugFlags(0);
    // Called so that the process takes in the new setting; the result is not needed.
    IsDeviceTraceEnabled();

    std::ifstream in(temp.Path() / "state" / "Velmora" / "DeviceControlTraceLog.txt");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("New device created"), std::string::npos);
    EXPECT_NE(text.str().find("Device: 1 - set offline"), std::string::npos);
    // Creating a device and setting it offline are traced at level one. The cached serial number
    // belongs to another level, so flag value 1 keeps it out.
    EXPECT_EQ(text.str().find("read serial number from cache"), std::string::npos);
}

} // namespace
