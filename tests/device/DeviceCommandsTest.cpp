// Device commands and communication settings against the test instrument: the serial settings word on
// the wire and the ids that do not fit it, the EOS floor, the address change, power management, the
// factory defaults, message counters, the I/O configuration queries and the scratch pad.

#include "support/SimDeviceFixture.h"

#include "device/DeviceResultCodes.h"
#include "modbus/ModbusResultCodes.h"
#include "device/SensorResultCodes.h"
#include "foundation/ResultCodes.h"

#include <gtest/gtest.h>

namespace {

using namespace TWSystem;

// The tests install a simulated instrument, usually connect a device object to it, and compare
// result codes with the requests recorded on the line and the registers the instrument ends up
// holding. A test that changes the description installs it again and reconnects before it goes on.
// Where a refusal is paired with a request count of zero, the command was stopped before it
// reached the wire. Counts cover what was recorded since the last ClearRequests, so tests that
// count after earlier traffic clear first.
constexpr uint16_t kSerialSettings = 49201;
constexpr uint16_t kDeviceCommand = 49018;

class DeviceCommands : public SimDeviceTest
{
protected:
    // Reads the instrument's own register bank through host instead of the line, so the check
    // depends neither on the device's cache nor on its decoding.
    uint16_t SimWord(uint16_t reg)
    {
        return host.With([&](velsim::Instrument& i) { return i.Bank().Get(reg); });
    }
    // The values written to one register, in order.
    std::vector<uint16_t> WordsWrittenTo(uint16_t reg) const
    {
        std::vector<uint16_t> words;
        for (const SimLine::Request& r : RequestsOf(16)) {
            // Requests carry a zero-based offset while the tests use 4xxxx register numbers, so
            // offset 9017 matches 49018. Word(6) is the first data word, after function, address,
            // quantity and byte count; further registers of the same request are not collected.
            if (r.Word(1) + 40001 == reg) {
                words.push_back(r.Word(6));
            }
        }
        return words;
    }
};

// Inherits the constructors, so it behaves as a normal device until Corrupt overwrites the tag by
// which a valid object is recognised.
class CorruptedCommandDevice : public CDeviceComm
{
public:
    using CDeviceComm::CDeviceComm;
    void Corrupt() { m_tag = 0x12345678; }
};

TEST_F(DeviceCommands, CommSettingsGoOutAsTheInstrumentsWord)
{
    velsim::InstrumentDescription desc = Instrument(7);
    // The second case asks for baud id 8, which must lie within what the instrument reports.
    desc.device.maxBaudId = 8;
    Install(desc);
    auto device = ConnectWithCache();
    struct Case
    {
        uint32_t mode, baud, dataBits, parity, stopBits;
        uint16_t word;
    };
    // The words follow from bit 0 = mode, bits 1-2 = baud id minus 5, bit 4 = data bits id, bits
    // 5-6 = parity and bit 7 = stop bits. Case two: 1 + (3 << 1) + (2 << 5) + (1 << 7) = 0xC7.
    for (const Case& c :
         {Case{0, 6, 1, 0, 0, 0x0012}, Case{1, 8, 0, 2, 1, 0x00C7}, Case{1, 5, 0, 1, 0, 0x0021}}) {
        line->ClearRequests();
        ASSERT_EQ(device->SetCommSettings(c.mode, c.baud, c.dataBits, c.parity, c.stopBits), 0u);
        const auto writes = RequestsOf(16);
        ASSERT_EQ(writes.size(), 1u);
        // Function 16, one register at 49201, two data bytes.
        EXPECT_EQ(writes[0].pdu, (velsim::Bytes{16, 0x23, 0xF0, 0, 1, 2, static_cast<uint8_t>(c.word >> 8),
                                                static_cast<uint8_t>(c.word)}));
        EXPECT_EQ(SimWord(kSerialSettings), c.word);
        // 9 is no value of any case, so an output that GetCommSettings leaves untouched fails the
        // comparison.
        uint32_t mode = 9, baud = 9, dataBits = 9, parity = 9, stopBits = 9;
        line->ClearRequests();
        ASSERT_EQ(device->GetCommSettings(mode, baud, dataBits, parity, stopBits), 0u);
        EXPECT_EQ(line->RequestCount(), 0u); // from the cache
        EXPECT_EQ(std::vector<uint32_t>({mode, baud, dataBits, parity, stopBits}),
                  std::vector<uint32_t>({c.mode, c.baud, c.dataBits, c.parity, c.stopBits}));
    }
}

TEST_F(DeviceCommands, CommSettingsThatDoNotFitTheWordAreRefused)
{
    velsim::InstrumentDescription desc = Instrument(7);
    // Set above every baud id tried here, so the refusals come from the width of the field and not
    // from the instrument's limit.
    desc.device.maxBaudId = 12;
    Install(desc);
    auto device = Connect();
    struct Case
    {
        uint32_t mode, baud, dataBits, parity, stopBits;
        uint32_t expected;
    };
    const Case cases[] = {
        {0, 4, 1, 0, 0, kDevInvalidBaudId},     // below 9600: would wrap into the framing bit
        {0, 9, 1, 0, 0, kDevInvalidBaudId},     // 115200: would spill into bit 3
        {0, 6, 0, 0, 0, kDevInvalidDataBitsId}, // RTU takes eight data bits
        {1, 6, 2, 0, 0, kDevInvalidDataBitsId}, {1, 6, 1, 3, 0, kDevInvalidParityId},
        {1, 6, 1, 0, 2, kDevInvalidStopBitsId}, {2, 6, 1, 0, 0, kMbInvalidMode},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(device->SetCommSettings(c.mode, c.baud, c.dataBits, c.parity, c.stopBits), c.expected)
            << c.mode << " " << c.baud << " " << c.dataBits << " " << c.parity << " " << c.stopBits;
    }
    // None of the refused calls sent anything, and the word is still the one the instrument
    // started with.
    EXPECT_EQ(line->RequestCount(), 0u);
    EXPECT_EQ(SimWord(kSerialSettings), 0x0012);
    // ASCII with seven data bits is a valid setting.
    EXPECT_EQ(device->SetCommSettings(1, 6, 0, 0, 0), 0u);
    // Mode 1 plus baud id 6 gives 1 + (1 << 1) = 3; data bits id 0 leaves bit 4 clear.
    EXPECT_EQ(SimWord(kSerialSettings), 0x0003);

    // Above what the instrument reports it can do.
    desc.device.maxBaudId = 6;
    Install(desc);
    device = Connect();
    // Baud id 7 fits the two-bit field as 2, so only the reported maximum of 6 can refuse it.
    EXPECT_EQ(device->SetCommSettings(0, 7, 1, 0, 0), kDevInvalidBaudId);
    EXPECT_EQ(line->RequestCount(), 0u);
}

TEST_F(DeviceCommands, EosIsRaisedToTheLongestTimeoutOfTheChannel)
{
    Install(Instrument(7));
    auto device = ConnectWithCache();
    // The delay is part of the floor: with 50 set, a request for 100 is raised to 550, while 5000
    // already lies above it and is written unchanged.
    ASSERT_EQ(channel->SetTransmissionDelay(50), 0u);
    for (const auto& [asked, written] : {std::pair<uint16_t, uint16_t>{100, 550}, {5000, 5000}}) {
        ASSERT_EQ(device->SetEos(asked), 0u);
        EXPECT_EQ(SimWord(49203), written) << asked;
        // GetEos must give the raised value, not the one asked for, so callers can't assume that
        // they read back what they set.
        uint16_t eos = 0;
        ASSERT_EQ(device->GetEos(eos), 0u);
        EXPECT_EQ(eos, written);
    }
    ASSERT_EQ(device->SetEom(7), 0u);
    uint16_t eom = 0;
    line->ClearRequests();
    ASSERT_EQ(device->GetEom(eom), 0u);
    EXPECT_EQ(eom, 7);
    EXPECT_EQ(line->RequestCount(), 0u);

    // Without a cache both are read.
    auto uncached = Connect();
    // The single request counted below is this read; the cached device above answered the same
    // question with none.
    ASSERT_EQ(uncached->GetEom(eom), 0u);
    EXPECT_EQ(eom, 7);
    EXPECT_EQ(line->RequestCount(), 1u);
}

TEST_F(DeviceCommands, AnotherAddressTakesEffectForEveryLaterTransaction)
{
    Install(Instrument(7));
    auto device = Connect();
    // 0 and 248 lie just outside the valid range 1 to 247, and are refused without a request.
    EXPECT_EQ(device->SetDeviceAddress(0), kMbInvalidDeviceAddress);
    EXPECT_EQ(device->SetDeviceAddress(248), kMbInvalidDeviceAddress);
    EXPECT_EQ(line->RequestCount(), 0u);
    ASSERT_EQ(device->SetDeviceAddress(247), 0u);
    EXPECT_EQ(device->GetDeviceAddress(), 247);
    uint16_t eom = 0;
    ASSERT_EQ(device->GetEom(eom), 0u);
    // The object's own address is not proof enough; the unit of the last recorded request shows
    // that the channel really uses the new one.
    EXPECT_EQ(line->Requests().back().unit, 247);
}

TEST_F(DeviceCommands, PowerManagementRunsAsACommandSequenceBelowMapThree)
{
    Install(Instrument(7, 3));
    auto device = Connect();
    // From register map 3 on, both calls are refused locally, before any command word is written.
    EXPECT_EQ(device->EnablePowerManagement(), kDevNotSupported);
    EXPECT_EQ(device->DisablePowerManagement(), kDevNotSupported);
    EXPECT_EQ(line->RequestCount(), 0u);

    Install(Instrument(7, 2));
    device = Connect();
    ASSERT_EQ(device->DisablePowerManagement(), 0u);
    // The words written to the command register, in order: 0 and 1 lead in, 0xD007 is the command
    // itself, and the closing 0 takes the register back to idle.
    EXPECT_EQ(WordsWrittenTo(kDeviceCommand), (std::vector<uint16_t>{0, 1, 0xD007, 0}));
    bool enabled = true;
    ASSERT_EQ(device->IsPowerManagementEnabled(enabled), 0u);
    EXPECT_FALSE(enabled);
    ASSERT_EQ(device->EnablePowerManagement(), 0u);
    ASSERT_EQ(device->IsPowerManagementEnabled(enabled), 0u);
    EXPECT_TRUE(enabled);
}

TEST_F(DeviceCommands, CountersAndStatusCommands)
{
    Install(Instrument(7));
    auto device = Connect();
    uint32_t good = 0;
    ASSERT_EQ(device->GetGoodMessageCount(good), 0u);
    EXPECT_GT(good, 0u);
    ASSERT_EQ(device->ClearMessageCounters(), 0u);
    ASSERT_EQ(device->GetGoodMessageCount(good), 0u);
    // Not tested for exactly zero, because the request that reads the counter may itself be
    // counted after the clear.
    EXPECT_LE(good, 1u);
    // Starts at 9 so that the zeros below must have been stored by the calls.
    uint16_t bad = 9;
    uint16_t exceptions = 9;
    ASSERT_EQ(device->GetBadMessageCount(bad), 0u);
    ASSERT_EQ(device->GetExceptionMessageCount(exceptions), 0u);
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(exceptions, 0);

    ASSERT_EQ(device->SetOffline(), 0u);
    ASSERT_EQ(device->ClearDeviceStatus(), 0u);
    EXPECT_EQ(WordsWrittenTo(kDeviceCommand).back(), 0xD00B);
}

TEST_F(DeviceCommands, FactoryDefaultsBringTheDeviceToAddressOne)
{
    for (const uint16_t map : {uint16_t{2}, uint16_t{3}}) {
        velsim::InstrumentDescription desc = Instrument(1, map);
        // Address and serial word both start away from their defaults, so the restore has
        // something to change in each.
        desc.device.address = 9;
        desc.device.serialSettings = 0x00C7;
        Install(desc);
        auto device = Connect();
        uint16_t id = 0;
        // Loads the sensors before the restore, so that there are sensors to read again
        // afterwards.
        ASSERT_EQ(device->GetSensorId(1, id), 0u);
        line->ClearRequests();
        ASSERT_EQ(device->RestoreFactoryDefaults(), 0u) << map;
        EXPECT_EQ(device->GetDeviceAddress(), 1);
        // The start of the sequence depends on the map: below 3 a 1 goes before 0xD00C, from 3 on
        // the command is written directly. Both end with 0.
        const std::vector<uint16_t> expected =
            map < 3 ? std::vector<uint16_t>{1, 0xD00C, 0} : std::vector<uint16_t>{0xD00C, 0};
        EXPECT_EQ(WordsWrittenTo(kDeviceCommand), expected) << map;
        EXPECT_EQ(SimWord(kSerialSettings), 0x0012);
        // The cache and the sensors were read again at the new address.
        EXPECT_TRUE(device->IsCacheInitialised());
        EXPECT_EQ(line->Requests().back().unit, 1);
        EXPECT_GE(RequestsOf(3).size(), 3u);
    }
}

TEST_F(DeviceCommands, IoConfigurationQueries)
{
    velsim::InstrumentDescription desc = Instrument(7, 3);
    // This value stays in desc for the later parts, so a "true" for logging or SDI-12 there can't
    // come from the register.
    desc.device.ioConfig = 0x0002; // analog output only
    Install(desc);
    auto device = Connect();
    EXPECT_FALSE(device->SupportsSdi12());
    EXPECT_FALSE(device->SupportsDataLogging());
    // One read of the I/O configuration answers both, and every later query of the connection.
    EXPECT_EQ(line->RequestCount(), 1u);
    EXPECT_TRUE(device->SupportsAnalogOutput());
    EXPECT_EQ(line->RequestCount(), 1u);

    desc.device.registerMap = 2;
    Install(desc);
    device = Connect();
    EXPECT_TRUE(device->SupportsDataLogging()); // without a read
    EXPECT_EQ(line->RequestCount(), 0u);
    // Below map 3 logging is taken as given, but SDI-12 still has to be looked up, which costs the
    // one read.
    EXPECT_FALSE(device->SupportsSdi12());
    EXPECT_EQ(line->RequestCount(), 1u);

    desc.device.typeId = 9;
    desc.device.registerMap = 3;
    Install(desc);
    device = Connect();
    EXPECT_TRUE(device->SupportsSdi12()); // this type always has it
    EXPECT_EQ(line->RequestCount(), 0u);
}

TEST_F(DeviceCommands, ScratchPadIsExactlyTwentyBytes)
{
    Install(Instrument(6)); // a level logger with its scratch pad at 47008
    auto device = Connect();
    ASSERT_TRUE(device->HasScratchPadRegister());
    // Five bytes more than the pad holds, numbered from 1 so that a shift or a wrong cut shows up.
    std::vector<uint8_t> bytes(25);
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(i + 1);
    }
    CByteBuffer data(bytes.data(), 25);
    ASSERT_EQ(device->WriteScratchPad(data), 0u);
    // The call shortens the caller's buffer too, so the bytes beyond 20 are gone from it
    // afterwards.
    EXPECT_EQ(data.GetLength(), 20u);
    auto written = RequestsOf(16);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].Word(1) + 40001, 47008);
    EXPECT_EQ(velsim::Bytes(written[0].pdu.begin() + 6, written[0].pdu.end()),
              velsim::Bytes(bytes.begin(), bytes.begin() + 20));

    line->ClearRequests();
    CByteBuffer three(bytes.data(), 3);
    ASSERT_EQ(device->WriteScratchPad(three), 0u);
    // A short write still sends all 20 bytes with zeros after the data, so nothing of the previous
    // contents remains in the pad.
    velsim::Bytes expected(20, 0);
    expected[0] = 1;
    expected[1] = 2;
    expected[2] = 3;
    written = RequestsOf(16);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(velsim::Bytes(written[0].pdu.begin() + 6, written[0].pdu.end()), expected);
    ASSERT_EQ(device->ClearScratchPad(), 0u);
    EXPECT_EQ(SimWord(47008), 0);

    Install(Instrument(7)); // no scratch pad
    device = Connect();
    EXPECT_FALSE(device->HasScratchPadRegister());
    EXPECT_EQ(device->WriteScratchPad(three), kDevNotSupported);
}

TEST_F(DeviceCommands, ScratchPadWritesReportABadObjectAndAMissingChannel)
{
    Install(Instrument(6));
    TWSlaveIdRecord_s record;
    // Fetches a genuine record of a type with a scratch pad, so the refusals below can't be blamed
    // on the device type.
    ASSERT_EQ(channel->ReportSlaveId(1, record, 500, 1), 0u);
    line->ClearRequests();
    CByteBuffer data;
    // Built from the record but never attached, so it has no channel to send on.
    CorruptedCommandDevice unattached(record);
    EXPECT_EQ(unattached.WriteScratchPad(data), kMbNoConnection);
    EXPECT_EQ(unattached.ClearScratchPad(), kMbNoConnection);
    unattached.Corrupt();
    // The object is still unattached, yet the result changes: the tag is checked before the
    // connection.
    EXPECT_EQ(unattached.WriteScratchPad(data), kDevInvalidObject);
    EXPECT_FALSE(unattached.HasScratchPadRegister());
    EXPECT_EQ(line->RequestCount(), 0u);
}

} // namespace
