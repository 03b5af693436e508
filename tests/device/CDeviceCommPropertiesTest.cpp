// The property accessors against the test instrument: direct reads without a cache, answers from the
// cache without transactions, the status refresh interval, the clock between refreshes, setters that
// keep the cache equal to the instrument, the active log, percentages and software register bits.

#include "support/SimDeviceFixture.h"

#include "device/DeviceNotes.h"
#include "device/DeviceResultCodes.h"
#include "modbus/ModbusResultCodes.h"

#include <gtest/gtest.h>

namespace {

using namespace TWSystem;

// Builds a second log by copying the first log of desc, so desc.logs must not be empty: front() on
// an empty vector is undefined. The notes are cleared so that a note found in this log later was
// written during the test. Status 12 is the value ActiveLogAndLoggingState expects back from the
// device.
velsim::LogDescription RunningLog(const velsim::InstrumentDescription& desc, uint16_t fileNumber)
{
    velsim::LogDescription log = desc.logs.front();
    log.fileNumber = fileNumber;
    log.name = u"Running";
    log.status = 12;
    log.generatedRows = 0;
    log.notes.clear();
    return log;
}

class Properties : public SimDeviceTest
{
};

TEST_F(Properties, WithoutCacheEveryGetterReadsTheInstrument)
{
    velsim::InstrumentDescription desc = Instrument(7);
    desc.device.name = u"Well 12";
    desc.device.site = u"North field";
    // The three coordinates are exact in binary, so the comparison after the round trip does not
    // depend on rounding.
    desc.device.latitude = 51.5;
    desc.device.longitude = -0.125;
    desc.device.elevation = 14.0;
    desc.device.maxLogs = 9;
    Install(desc);
    auto device = Connect();
    ASSERT_TRUE(device);

    CWideString name;
    CWideString site;
    ASSERT_EQ(device->GetDeviceName(name), 0u);
    ASSERT_EQ(device->GetSiteName(site), 0u);
    EXPECT_EQ(name, CWideString(u"Well 12"));
    EXPECT_EQ(site, CWideString(u"North field"));
    double latitude = 0;
    double longitude = 0;
    double elevation = 0;
    ASSERT_EQ(device->GetCoordinates(latitude, longitude, elevation), 0u);
    EXPECT_DOUBLE_EQ(latitude, 51.5);
    EXPECT_DOUBLE_EQ(longitude, -0.125);
    EXPECT_DOUBLE_EQ(elevation, 14.0);
    uint16_t maxLogs = 0;
    ASSERT_EQ(device->GetMaxLogs(maxLogs), 0u);
    EXPECT_EQ(maxLogs, 9);
    CDeviceTime manufactured;
    ASSERT_EQ(device->GetManufactureDate(manufactured), 0u);
    EXPECT_EQ(manufactured, CDeviceTime(desc.device.manufactured.seconds, 0));
    // Five getter calls cost seven requests, so at least one of them needs more than a single
    // transaction. The count starts at zero after Connect; the requests made while connecting are
    // not in it.
    EXPECT_EQ(line->RequestCount(), 7u);
    EXPECT_FALSE(device->IsCacheInitialised());

    // Asking for the same name again costs one more request, which shows that the first answer was
    // not kept.
    ASSERT_EQ(device->GetDeviceName(name), 0u);
    EXPECT_EQ(line->RequestCount(), 8u);
}

// The host clock moves in milliseconds. At 2000 the answers still come from the cache; at 2000 +
// 8000 = 10000 the next status call has to read. The refresh interval therefore lies above 2000
// and at or below 10000.
TEST_F(Properties, AnInitialisedCacheAnswersWithoutTransactionsWithinTheRefreshInterval)
{
    Install(Instrument(7));
    auto device = ConnectWithCache();
    ASSERT_TRUE(device);

    CWideString name;
    uint32_t value = 0;
    uint16_t percent = 0;
    CDeviceTime time;
    uint16_t file = 0;
    EXPECT_EQ(device->GetDeviceName(name), 0u);
    EXPECT_EQ(device->GetTotalLogMemory(value), 0u);
    EXPECT_EQ(device->GetDeviceStatus(value), 0u);
    EXPECT_EQ(device->GetDeviceTime(time), 0u);
    EXPECT_EQ(device->GetPercentBatteryUsed(percent), 0u);
    // The same variables are passed for several outputs because this call is checked for its
    // result code and for causing no request, not for its values.
    EXPECT_EQ(device->GetCurrentState(time, value, percent, percent, file, value), 0u);
    deviceClock.Advance(2000);
    EXPECT_EQ(device->GetUsedLogMemory(value), 0u);
    EXPECT_EQ(line->RequestCount(), 0u);

    // Once the interval has passed, one status block read serves the next calls again.
    deviceClock.Advance(8000);
    EXPECT_EQ(device->GetDeviceStatus(value), 0u);
    // Served from the block that GetDeviceStatus has just fetched, so the request count stays at
    // one.
    EXPECT_EQ(device->GetUsedBatteryTicks(value), 0u);
    const auto reads = RequestsOf(3);
    ASSERT_EQ(line->RequestCount(), 1u);
    ASSERT_EQ(reads.size(), 1u);
    // Word takes a byte offset into the request: the function code is byte 0, the start address is
    // at 1 and the register count at 3. Modbus addresses start at zero for register 40001, so
    // 49097 goes out as 9096, and 11 registers cover 49097 to 49107.
    EXPECT_EQ(reads[0].Word(1), 49097 - 40001);
    EXPECT_EQ(reads[0].Word(3), 11);
}

TEST_F(Properties, TheCachedClockAdvancesInSecondsAndFractionBeyond2020)
{
    simClock.Set(1900000000); // 2030-03-17
    Install(Instrument(7));
    auto device = ConnectWithCache();
    ASSERT_TRUE(device);
    deviceClock.Advance(1500);
    CDeviceTime time;
    ASSERT_EQ(device->GetDeviceTime(time), 0u);
    // The time is the cached reading plus the elapsed host time: 1500 ms adds one whole second,
    // and the other 500 ms become 0x8000, half of 65536. No request is needed for it.
    EXPECT_EQ(time, CDeviceTime(1900000001, 0x8000));
    EXPECT_EQ(line->RequestCount(), 0u);
}

TEST_F(Properties, ANameIsCachedAsTheInstrumentKeepsIt)
{
    Install(Instrument(7));
    auto device = ConnectWithCache();
    ASSERT_TRUE(device);
    // The text is longer than the 32 characters the instrument keeps. The cut falls right after
    // "cut ", so the last character kept is a space, and the expected length of 32 holds only if
    // that trailing space survives in the cache.
    const CWideString longName(u"A name of forty characters, cut at 32..");
    ASSERT_EQ(device->SetDeviceName(longName), 0u);
    const std::u16string stored =
        host.With([](velsim::Instrument& i) { return i.Bank().GetText(49019, 32); });
    CWideString cached;
    ASSERT_EQ(device->GetDeviceName(cached), 0u);
    EXPECT_EQ(cached, CWideString(stored));
    EXPECT_EQ(cached.GetLength(), 32);
}

TEST_F(Properties, ACoordinateWriteThatFailsHalfWayLeavesTheCacheAsTheInstrument)
{
    velsim::InstrumentDescription desc = Instrument(7);
    desc.device.latitude = 1.0;
    desc.device.longitude = 2.0;
    desc.device.elevation = 3.0;
    Install(desc);
    auto device = ConnectWithCache();
    ASSERT_TRUE(device);
    // Transactions gives the number of the next transaction. The rule starts one later and applies
    // once, to function 16 (write multiple registers), so the first coordinate is written and the
    // second is refused with exception 4.
    const uint64_t next = host.Faults().Transactions();
    host.Faults().Add(velsim::FaultRule{velsim::FaultKind::Exception, 4, next + 1, 1, 16});

    EXPECT_EQ(device->SetCoordinates(10.0, 20.0, 30.0), kMbExceptionBase + 4);
    // A double fills four registers, hence the steps from 49083 to 49087 and 49091. The values are
    // taken straight from the instrument's bank, so they are independent of the device's cache.
    const double onInstrument[3] = {host.With([](velsim::Instrument& i) { return i.Bank().GetF64(49083); }),
                                    host.With([](velsim::Instrument& i) { return i.Bank().GetF64(49087); }),
                                    host.With([](velsim::Instrument& i) { return i.Bank().GetF64(49091); })};
    double cached[3] = {};
    ASSERT_EQ(device->GetCoordinates(cached[0], cached[1], cached[2]), 0u);
    EXPECT_DOUBLE_EQ(onInstrument[0], 10.0);
    EXPECT_DOUBLE_EQ(onInstrument[1], 2.0);
    // The cache must now hold 10, 2, 3: the written latitude and the two old values. Updating it
    // only after complete success would leave 1 for the latitude, and updating it up front would
    // give 20 and 30 for the others.
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(cached[i], onInstrument[i]) << i;
    }
}

TEST_F(Properties, ActiveLogAndLoggingState)
{
    Install(Instrument(1));
    auto device = ConnectWithCache();
    ASSERT_TRUE(device);
    // Starts at a nonzero value so that the 0 expected below proves the output is cleared when
    // there is no active log.
    uint16_t file = 9;
    EXPECT_EQ(device->GetActiveLogFileNumber(file, true), kDevNoActiveLog);
    EXPECT_EQ(file, 0);
    EXPECT_EQ(device->GetActiveLogFileNumber(file, false), kDevNoActiveLog);
    EXPECT_FALSE(device->IsLoggingActive(true));

    velsim::InstrumentDescription desc = Instrument(1);
    desc.logs.push_back(RunningLog(desc, 3));
    Install(desc);
    // Connecting again gives a device whose cache is built from the new instrument with the
    // running log.
    device = ConnectWithCache();
    ASSERT_TRUE(device);
    EXPECT_EQ(device->GetActiveLogFileNumber(file, true), 0u);
    EXPECT_EQ(file, 3);
    uint32_t status = 0;
    EXPECT_EQ(device->GetActiveLogStatus(status, false), 0u);
    EXPECT_EQ(status, 12u);
    EXPECT_TRUE(device->IsLoggingActive(true));
}

TEST_F(Properties, PercentagesAreTruncatedAndZeroWithoutATotal)
{
    const struct
    {
        uint32_t total;
        uint32_t used;
        // The percentage is used * 100 / total in whole numbers: 200 / 3 gives 66, and 1250000 /
        // 1000000 gives 1. That product no longer fits 16 bits. A total of zero gives 0 instead of
        // a division by zero.
        uint16_t percent;
    } cases[] = {{4, 3, 75}, {3, 2, 66}, {0, 5, 0}, {1000000, 12500, 1}};
    for (const auto& c : cases) {
        velsim::InstrumentDescription desc = Instrument(7);
        desc.device.batteryTotal = c.total;
        desc.device.batteryUsed = c.used;
        Install(desc);
        auto device = Connect();
        ASSERT_TRUE(device);
        // 99 is not among the expected results, so a getter that leaves its output untouched fails
        // the check.
        uint16_t percent = 99;
        EXPECT_EQ(device->GetPercentBatteryUsed(percent), 0u);
        EXPECT_EQ(percent, c.percent) << c.used << "/" << c.total;
        // From here on the same percentage has to come out of the cached totals, by way of
        // GetCurrentState.
        ASSERT_EQ(device->UpdateCache(), 0u);
        CDeviceTime time;
        uint32_t status = 0;
        uint16_t memory = 0;
        uint16_t file = 0;
        ASSERT_EQ(device->GetCurrentState(time, status, percent, memory, file, status), 0u);
        EXPECT_EQ(percent, c.percent);
    }
}

TEST_F(Properties, CurrentStateWithoutCacheReadsTheStatusBlockAndTheTotals)
{
    velsim::InstrumentDescription desc = Instrument(7);
    desc.device.batteryTotal = 400;
    desc.device.batteryUsed = 100;
    desc.device.status = 0x100;
    Install(desc);
    auto device = Connect();
    ASSERT_TRUE(device);
    CDeviceTime time;
    uint32_t status = 0;
    uint16_t battery = 0;
    uint16_t memory = 0;
    uint16_t file = 0;
    uint32_t fileStatus = 0;
    ASSERT_EQ(device->GetCurrentState(time, status, battery, memory, file, fileStatus), 0u);
    EXPECT_EQ(status, 0x100u);
    EXPECT_EQ(battery, 25);
    EXPECT_EQ(time.GetSeconds(), simClock.Now().seconds);
    // The status block, then the two totals.
    EXPECT_EQ(RequestsOf(3).size(), 3u);
    // Reading the current state must not build the cache as a side effect.
    EXPECT_FALSE(device->IsCacheInitialised());
}

TEST_F(Properties, SoftwareRegisterBits)
{
    Install(Instrument(7));
    auto device = ConnectWithCache();
    ASSERT_TRUE(device);
    // Bits are numbered 0 to 31, so 32 is the first number refused.
    EXPECT_EQ(device->EnableSoftwareRegisterBit(32), kDevInvalidBitNumber);
    ASSERT_EQ(device->EnableSoftwareRegisterBit(31), 0u);
    ASSERT_EQ(device->EnableSoftwareRegisterBit(3), 0u);
    ASSERT_EQ(device->DisableSoftwareRegisterBit(31), 0u);
    // The value goes through 0x80000000 and 0x80000008 to 0x8: changing one bit keeps the others,
    // and bit 31 works like the rest of the 32-bit value.
    EXPECT_EQ(host.With([](velsim::Instrument& i) { return i.Bank().GetU32(49095); }), 0x8u);
    bool enabled = false;
    ASSERT_EQ(device->GetSoftwareRegisterBit(3, enabled), 0u);
    EXPECT_TRUE(enabled);
    ASSERT_EQ(device->GetSoftwareRegisterBit(31, enabled), 0u);
    EXPECT_FALSE(enabled);
}

TEST_F(Properties, SetDeviceTimeWithNoteNotesTheSyncInTheActiveLog)
{
    for (const uint16_t map : {2, 3}) {
        SCOPED_TRACE(map);
        velsim::InstrumentDescription desc = Instrument(1, map);
        desc.logs.push_back(RunningLog(desc, 3));
        Install(desc);
        auto device = ConnectWithCache();
        ASSERT_TRUE(device);
        // Taken before the call, so the clock that is set can be equal or later but not earlier.
        const uint32_t before = static_cast<uint32_t>(CDeviceTime::Now().GetSeconds());
        ASSERT_EQ(device->SetDeviceTimeWithNote(true), 0u);

        // The notes are copied out of the instrument, so the reference to the last one stays valid
        // after With returns.
        const auto notes = host.With([](velsim::Instrument& i) { return i.Logs().Find(3)->notes; });
        ASSERT_FALSE(notes.empty());
        const velsim::Bytes& record = notes.back();
        // The size must be checked before the bytes are indexed: the record has to hold at least
        // 30 bytes, and the checks below reach up to byte 13.
        ASSERT_GE(record.size(), 8u + 4 + 16 + 2);
        EXPECT_EQ(record[7], 0); // a user note
        EXPECT_EQ(velsim::Bytes(record.begin() + 8, record.begin() + 12), (velsim::Bytes{0, 2, 18, 0}));
        // The year is stored high byte first: 2030 would be 0x07 followed by 0xEE.
        const uint16_t year = static_cast<uint16_t>(record[12] << 8 | record[13]);
        EXPECT_EQ(year, CDeviceTime(before, 0).GetYear());
        const uint32_t clock = host.With([](velsim::Instrument& i) { return i.Bank().GetU32(49097); });
        EXPECT_GE(clock, before);
    }
}

// A missing active log is no error here, although GetActiveLogFileNumber reports kDevNoActiveLog
// for the same kind of instrument. The call succeeds and sends no request with function 101 or
// 102.
TEST_F(Properties, SetDeviceTimeWithNoteWithoutActiveLogSetsTheClockOnly)
{
    Install(Instrument(1));
    auto device = ConnectWithCache();
    ASSERT_TRUE(device);
    ASSERT_EQ(device->SetDeviceTimeWithNote(true), 0u);
    EXPECT_TRUE(RequestsOf(101).empty());
    EXPECT_TRUE(RequestsOf(102).empty());
}

} // namespace
