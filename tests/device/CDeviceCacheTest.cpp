// The device cache against the test instrument: the blocks UpdateCache reads and nothing more, what it
// keeps, the swapped-instrument checks, the slave-id update and the log directory's staleness.

#include "support/SimDeviceFixture.h"

#include "device/DeviceResultCodes.h"
#include "modbus/ModbusResultCodes.h"

#include <gtest/gtest.h>

namespace {

using namespace TWSystem;

// Adds nothing to the fixture; it gives these tests a suite of their own.
class DeviceCacheTest : public SimDeviceTest
{
};

// A register read as start and length, with the start in the 4xxxx numbering that the tests use.
struct BlockRead
{
    uint16_t start;
    uint16_t count;
    // Lets whole lists of reads be compared, so order and number count as well as the values.
    friend bool operator==(const BlockRead&, const BlockRead&) = default;
};

// Expects register read requests, where the zero-based address is at byte 1 and the count at byte
// 3; address 8999 becomes 49000.
std::vector<BlockRead> Reads(const std::vector<SimLine::Request>& requests)
{
    std::vector<BlockRead> reads;
    for (const SimLine::Request& r : requests) {
        reads.push_back({static_cast<uint16_t>(r.Word(1) + 40001), r.Word(3)});
    }
    return reads;
}

TEST_F(DeviceCacheTest, UpdateCacheReadsTheReservedAndCommunicationBlocksOnly)
{
    // The length of the reserved block depends on the register map: 116 registers in map 3 and 108
    // in map 2. The communication block is the same three registers in both.
    for (const auto& [map, reserved] : {std::pair<uint16_t, uint16_t>{3, 116}, {2, 108}}) {
        SCOPED_TRACE(map);
        Install(Instrument(7, map));
        auto device = Connect();
        ASSERT_TRUE(device);
        ASSERT_EQ(device->UpdateCache(), 0u);
        EXPECT_TRUE(device->IsCacheInitialised());
        // Counts requests of whatever function, while the list below holds the register reads
        // alone. Together they show that nothing else was sent.
        EXPECT_EQ(line->RequestCount(), 2u);
        EXPECT_EQ(Reads(RequestsOf(3)), (std::vector<BlockRead>{{49000, reserved}, {49201, 3}}));
    }
}

// Gives the instrument recognisable values, fills the cache on connecting and then reads the
// values back through the getters.
TEST_F(DeviceCacheTest, TheCacheHoldsTheInstrumentsValues)
{
    velsim::InstrumentDescription desc = Instrument(7);
    desc.device.name = u"Cached name";
    desc.device.site = u"Cached site";
    desc.device.maxLogs = 12;
    desc.device.logMemory = 123456;
    desc.device.software = 0x81;
    desc.device.serialSettings = 0x0013; // ASCII, 19200, 8, even, 1
    desc.device.eos = 4000;
    ASSERT_TRUE(velsim::ParseGuid("{3F2504E0-4F89-11D3-9A0C-0305E82C3301}", desc.device.guid));
    Install(desc);
    auto device = ConnectWithCache();
    ASSERT_TRUE(device);

    CWideString text;
    EXPECT_EQ(device->GetDeviceName(text), 0u);
    EXPECT_EQ(text, CWideString(u"Cached name"));
    EXPECT_EQ(device->GetSiteName(text), 0u);
    EXPECT_EQ(text, CWideString(u"Cached site"));
    uint16_t maxLogs = 0;
    EXPECT_EQ(device->GetMaxLogs(maxLogs), 0u);
    EXPECT_EQ(maxLogs, 12);
    uint32_t value = 0;
    EXPECT_EQ(device->GetTotalLogMemory(value), 0u);
    EXPECT_EQ(value, 123456u);
    bool bit = false;
    // 0x81 has bits 7 and 0 set, so bit 7 must come out as true; the variable starts as false.
    EXPECT_EQ(device->GetSoftwareRegisterBit(7, bit), 0u);
    EXPECT_TRUE(bit);
    // The getters above were answered from the cache alone.
    EXPECT_EQ(line->RequestCount(), 0u);
}

// Once the swap is noticed, the device remembers it and refuses calls by itself, so a reading from
// the wrong instrument cannot pass for one of the first.
TEST_F(DeviceCacheTest, ASwappedInstrumentFailsEveryLaterCallUntilTheNextAttach)
{
    velsim::InstrumentDescription desc = Instrument(1);
    Install(desc);
    auto device = ConnectWithCache();
    ASSERT_TRUE(device);

    // A different serial number is enough to make it another instrument, though the rest of the
    // description is unchanged.
    desc.device.serial = 777777;
    Install(desc);
    EXPECT_EQ(device->UpdateCache(), kDevChanged);
    EXPECT_TRUE(device->IsDeviceChanged());
    // Noticing the swap took traffic of its own, which must not be counted against the calls
    // below.
    line->ClearRequests();

    uint32_t value = 0;
    uint16_t word = 0;
    CWideString text;
    CDeviceTime time;
    CByteBuffer file;
    bool flag = false;
    TWDirectoryRecord_s record;
    // A mix of cached reads, live reads, writes and file transfers, called in the order listed.
    // The index printed on failure gives the position of the call.
    const uint32_t results[] = {device->UpdateCache(),
                                device->GetDeviceStatus(value),
                                device->GetDeviceName(text),
                                device->GetSerialNumber(value),
                                device->GetDeviceTime(time),
                                device->SetDeviceName(u"x"),
                                device->SetOffline(),
                                device->IsOnline(flag),
                                device->BuildSensorCache(),
                                device->UpdateSlaveId(),
                                device->CheckDeviceChanged(),
                                device->GetActiveLogFileNumber(word, true),
                                device->ReadDeviceFile(file, kLogDirectoryFile),
                                device->ReadLogDirectoryRecord(1, record, false),
                                device->SetDeviceTimeWithNote(true)};
    for (size_t i = 0; i < std::size(results); ++i) {
        EXPECT_EQ(results[i], kDevChanged) << i;
    }
    // The refusals came without a single request.
    EXPECT_EQ(line->RequestCount(), 0u);

    // A new attach starts over with the instrument now on the line.
    ASSERT_EQ(device->Detach(channel.get()), 0u);
    // The identity is asked from the channel directly, since the device refuses calls until it is
    // attached again with a new record.
    TWSlaveIdRecord_s fresh;
    ASSERT_EQ(channel->ReportSlaveId(1, fresh, 500, 1), 0u);
    ASSERT_EQ(device->Attach(1, fresh, channel), 0u);
    EXPECT_EQ(device->UpdateCache(), 0u);
}

TEST_F(DeviceCacheTest, UpdateSlaveIdKeepsTheRecordOnFailureAndSeesAnotherInstrument)
{
    velsim::InstrumentDescription desc = Instrument(7);
    desc.device.firmware = 210;
    Install(desc);
    auto device = Connect();
    ASSERT_TRUE(device);

    // The serial number and type stay the same, so a firmware change from 210 to 305 is an update
    // of the same instrument.
    desc.device.firmware = 305;
    Install(desc);
    // Leaves the identity request, function 17, unanswered, so the update runs into its time-out.
    host.Faults().Add(velsim::FaultRule{velsim::FaultKind::Silence, 0, 0, UINT64_MAX, 17});
    EXPECT_EQ(device->UpdateSlaveId(), line->TimeoutCode());
    host.Faults().Clear();
    uint16_t firmware = 0;
    ASSERT_EQ(device->GetFirmwareVersion(firmware), 0u);
    // The failed update has left the old record whole; 305 appears after the next one succeeds.
    EXPECT_EQ(firmware, 210);

    ASSERT_EQ(device->UpdateSlaveId(), 0u);
    ASSERT_EQ(device->GetFirmwareVersion(firmware), 0u);
    EXPECT_EQ(firmware, 305);

    // Either difference alone, the serial number or the type, must count as another instrument.
    for (const bool otherType : {false, true}) {
        velsim::InstrumentDescription other = desc;
        if (otherType) {
            other.device.typeId = 22;
        } else {
            other.device.serial = 22;
        }
        Install(other);
        auto again = Connect();
        ASSERT_TRUE(again);
        // The device has connected to the other instrument; putting the first one back on the line
        // makes the swap that the update then meets.
        Install(desc);
        EXPECT_EQ(again->UpdateSlaveId(), kDevChanged) << otherType;
        EXPECT_TRUE(again->IsDeviceChanged());
    }
}

// The connection itself counts as a check, so the first call and the one 4999 ms later send
// nothing.
TEST_F(DeviceCacheTest, CheckDeviceChangedAsksAtMostEveryFiveSeconds)
{
    velsim::InstrumentDescription desc = Instrument(7);
    Install(desc);
    auto device = Connect();
    ASSERT_TRUE(device);
    EXPECT_EQ(device->CheckDeviceChanged(), 0u);
    deviceClock.Advance(4999);
    EXPECT_EQ(device->CheckDeviceChanged(), 0u);
    EXPECT_EQ(line->RequestCount(), 0u);

    // Exactly 5000 ms after connecting a request goes out and the interval starts again, so the
    // call right after it sends none.
    deviceClock.Advance(1);
    EXPECT_EQ(device->CheckDeviceChanged(), 0u);
    EXPECT_EQ(RequestsOf(17).size(), 1u);
    EXPECT_EQ(device->CheckDeviceChanged(), 0u);
    EXPECT_EQ(RequestsOf(17).size(), 1u);

    desc.device.serial = 31337;
    Install(desc);
    // Another full interval is needed, as the swap would otherwise stay unnoticed behind the time
    // limit.
    deviceClock.Advance(5000);
    EXPECT_EQ(device->CheckDeviceChanged(), kDevChanged);
    uint32_t status = 0;
    // The status read fails as well: the result is kept on the device, not just returned by the
    // check.
    EXPECT_EQ(device->GetDeviceStatus(status), kDevChanged);
}

// A stopped log does not change, so its directory entry can be kept; a running one keeps growing,
// so a directory with one has to be read again after a while.
TEST_F(DeviceCacheTest, ADirectoryOfStoppedLogsStaysCachedAndOneWithARunningLogExpires)
{
    velsim::InstrumentDescription desc = Instrument(1);
    Install(desc);
    auto device = ConnectWithCache();
    ASSERT_TRUE(device);
    CDynArray<TWDirectoryRecord_s> records;
    ASSERT_EQ(device->ReadLogDirectory(records, true), 0u);
    ASSERT_EQ(records.GetCount(), 1u);
    EXPECT_EQ(records[0].status, 14u);
    line->ClearRequests();
    // An hour later the directory still comes from memory, with no request of function 102 or 100.
    deviceClock.Advance(3600 * 1000);
    ASSERT_EQ(device->ReadLogDirectory(records, true), 0u);
    EXPECT_EQ(RequestsOf(102).size() + RequestsOf(100).size(), 0u);

    // A copy of the stopped log as file 2, with the status of a running one and no rows yet.
    velsim::LogDescription running = desc.logs.front();
    running.fileNumber = 2;
    running.status = 12;
    running.generatedRows = 0;
    desc.logs.push_back(running);
    Install(desc);
    // A new connection, so the directory of two logs is read from the instrument and not taken
    // from the device used before.
    device = ConnectWithCache();
    ASSERT_TRUE(device);
    ASSERT_EQ(device->ReadLogDirectory(records, true), 0u);
    ASSERT_EQ(records.GetCount(), 2u);
    line->ClearRequests();
    // After 5000 ms the directory is still served from memory. The further 5001 ms make 10001
    // since it was read, and the next call fetches it again. The read in between does not extend
    // its life.
    deviceClock.Advance(5000);
    ASSERT_EQ(device->ReadLogDirectory(records, true), 0u);
    EXPECT_TRUE(RequestsOf(102).empty());
    deviceClock.Advance(5001);
    ASSERT_EQ(device->ReadLogDirectory(records, true), 0u);
    EXPECT_FALSE(RequestsOf(102).empty());
}

// With an interval of 1000 ms the status is answered from the cache at 999 ms and costs one
// request at 1000 ms, so a value exactly as old as the interval is already stale.
TEST_F(DeviceCacheTest, RefreshIntervalsCanBeChanged)
{
    Install(Instrument(7));
    auto device = ConnectWithCache();
    ASSERT_TRUE(device);
    ASSERT_EQ(device->SetCacheRefreshInterval(1000), 0u);
    deviceClock.Advance(999);
    uint32_t status = 0;
    ASSERT_EQ(device->GetDeviceStatus(status), 0u);
    EXPECT_EQ(line->RequestCount(), 0u);
    deviceClock.Advance(1);
    ASSERT_EQ(device->GetDeviceStatus(status), 0u);
    EXPECT_EQ(line->RequestCount(), 1u);
}

} // namespace
