// Log set-up upload against the test instrument: the meta tags the configuration carries, the notes
// that follow it, the read-back and the log's identity, on both transfer paths.

#include "families/TransferFixture.h"

#include "device/DeviceResultCodes.h"
#include "foundation/CGuid.h"
#include "logfile/CTWLogFile.h"
#include "logfile/CTWUserNotes.h"
#include "logfile/LogFileReader.h"
#include "platform/SerialPortTable.h"
#include "transport/CSerialComm.h"

#include "SimServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

using namespace TWSystem;

// Linear and Event fill a log object through its setters, and a test then uploads that object.
// StoredTagIds parses the block the instrument kept, so the tag checks judge what arrived and not
// what the host meant to send.
class LogUpload : public TransferTest
{
protected:
    // The ASSERT macros return from this helper alone. A refused setter records a fatal failure
    // and skips the remaining set-up, but the calling test carries on with a half-filled log.
    // Channel parameters count from 1, so channels = 2 adds (1, 1) and (1, 2).
    static void Linear(CTWLogFile& log, uint32_t channels)
    {
        ASSERT_EQ(log.SetLogType(1, kConfigModeStandard), 0u);
        ASSERT_EQ(log.SetLogName(CWideString(u"Uploaded")), 0u);
        ASSERT_EQ(log.SetLinearSettings(LogIntervalSetting{60000, 0}), 0u);
        for (uint16_t p = 1; p <= channels; ++p) {
            ASSERT_EQ(log.AddChannel(1, p), 0u);
        }
    }
    // The two channel words hold the same 1 and 1 as the AddChannel call at the end, so the
    // trigger refers to a channel the log records. The flag selects the high trigger, and its
    // limit is 30.0.
    static void Event(CTWLogFile& log)
    {
        ASSERT_EQ(log.SetLogType(6, kConfigModeStandard), 0u);
        ASSERT_EQ(log.SetLogName(CWideString(u"Events")), 0u);
        EventLogSetting event;
        event.channelWordA = 1;
        event.channelWordB = 1;
        event.flags = EventLogSetting::kHighTrigger;
        event.samplesPerDefaultLog = 10;
        event.sampleIntervalMs = 60000;
        event.highTrigger = 30.0f;
        ASSERT_EQ(log.SetEventSettings(event), 0u);
        ASSERT_EQ(log.AddChannel(1, 1), 0u);
    }
    // The tag ids of the log's configuration as the instrument keeps it, in order.
    std::vector<uint16_t> StoredTagIds(uint16_t fileNumber)
    {
        // The lambda returns by value, so the block is copied inside the callback and stays valid
        // after it. The result of Find is dereferenced directly, so the log must exist: call this
        // after a successful upload to that file number.
        const velsim::Bytes block =
            host.With([fileNumber](velsim::Instrument& i) { return i.Logs().Find(fileNumber)->configBlock; });
        CTWLogFileCfg cfg;
        // EXPECT is used because ASSERT cannot stand in a function that returns a value. A parse
        // error is therefore recorded and the ids found so far are still returned.
        EXPECT_EQ(cfg.ParseCfgBlock(CByteBuffer(block.data(), static_cast<uint32_t>(block.size()))), 0u);
        std::vector<uint16_t> ids;
        for (const LogMetaTag& tag : cfg.GetMetaTags()) {
            ids.push_back(tag.GetTagId());
        }
        return ids;
    }
    static bool Has(const std::vector<uint16_t>& ids, uint16_t id)
    {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }
};

TEST_F(LogUpload, ALinearSetUpCarriesTheCommonTagsAndReadsBackAsSent)
{
    // The same set-up runs against register maps 1 and 3, with a fresh connection for each pass.
    // SCOPED_TRACE adds the map to a failure message, since the assertions themselves are shared.
    for (const uint16_t map : {1, 3}) {
        SCOPED_TRACE(map);
        auto device = Open(TwoLogs(map));
        ASSERT_TRUE(device);
        CTWLogFile log;
        Linear(log, 2);
        ASSERT_EQ(device->WriteLogConfiguration(7, &log), 0u);

        const std::vector<uint16_t> ids = StoredTagIds(7);
        ASSERT_GE(ids.size(), 2u);
        // The order is pinned for the first two tags alone, 16 and then 1. The ids after them are
        // checked for presence, so their order may change without breaking the test.
        EXPECT_EQ(ids[0], 16);
        EXPECT_EQ(ids[1], 1);
        for (const uint16_t id :
             {3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 17, 53, 252, 253, 254, 256, 257, 258, 261, 262}) {
            EXPECT_TRUE(Has(ids, id)) << "tag " << id;
        }
        // The measurement cache time-out register comes with register map 3.
        EXPECT_EQ(Has(ids, 52), map >= 3);
        // A linear set-up carries the full run from 54 to 65, whereas the event set-up tested
        // further down has 59 but not 60.
        for (uint16_t id = 54; id <= 65; ++id) {
            EXPECT_TRUE(Has(ids, id)) << "tag " << id;
        }
        // Tags 30 to 33 belong to an event set-up, and 255 needs a serial line, so a linear upload
        // over this connection must not have them.
        for (const uint16_t id : {30, 31, 32, 33, 66, 255}) {
            EXPECT_FALSE(Has(ids, id)) << "tag " << id;
        }
        LogMetaTag tag;
        // The values are read from the caller's own log object, which shows that the upload stamps
        // its tags into the object it was given. Tag 4 holds 7, the file number passed to
        // WriteLogConfiguration.
        ASSERT_EQ(log.GetMetaTagValue(1, tag), 0u);
        EXPECT_EQ(tag.GetValueAsUInt32(), 2u);
        ASSERT_EQ(log.GetMetaTagValue(4, tag), 0u);
        EXPECT_EQ(tag.GetValueAsInt16(), 7);
        ASSERT_EQ(log.GetMetaTagValue(53, tag), 0u);
        EXPECT_EQ(tag.GetValueAsInt16(), 2);

        // The log is the active log now; the read-back is the block the instrument took.
        uint16_t active = 0;
        ASSERT_EQ(device->GetActiveLogFileNumber(active, false), 0u);
        EXPECT_EQ(active, 7);
        // The map number is part of the name, giving readback1.vml and readback3.vml, so the
        // second pass cannot pass on the file left by the first.
        const std::filesystem::path path = temp.Path() / ("readback" + std::to_string(map) + ".vml");
        ASSERT_EQ(device->ReadLogConfigurationToFile(7, CWideString::FromUtf8(path.string())), 0u);
        LogFileReader reader;
        ASSERT_EQ(reader.Open(CWideString::FromUtf8(path.string())), 0u);
        CByteBuffer readBack;
        ASSERT_EQ(reader.GetConfiguration(readBack), 0u);
        reader.Close();
        const velsim::Bytes stored =
            host.With([](velsim::Instrument& i) { return i.Logs().Find(7)->configBlock; });
        // The comparison is byte for byte against the instrument's own block, so a difference that
        // a parser would tolerate still fails.
        EXPECT_EQ(velsim::Bytes(readBack.GetData(), readBack.GetData() + readBack.GetLength()), stored);

        GUID guid{};
        ASSERT_EQ(device->ReadLogGuid(7, guid), 0u);
        EXPECT_TRUE(IsEqualGuid(guid, log.GetLogGuid()));
        // The guid starts as all zeros. Without this check, an identity missing on both sides
        // would compare equal and pass.
        EXPECT_FALSE(CGuid(guid).IsNull());
        // A memory-and-battery note follows the set-up.
        const std::vector<uint32_t> notes = UserNoteSubtypes(7);
        EXPECT_EQ(std::count(notes.begin(), notes.end(), uint32_t{kUserNoteMemoryBattery}), 1);
    }
}

TEST_F(LogUpload, TheRegisterPathCommitsWithTheIdleWordTwiceAndANoteIsOneBlock)
{
    auto device = Open(TwoLogs(1));
    ASSERT_TRUE(device);
    CTWLogFile log;
    Linear(log, 2);
    ASSERT_EQ(device->WriteLogConfiguration(7, &log), 0u);
    const std::vector<uint16_t> words = CommandWords();
    // The first five words are the set-up: 0, 1, the write command, then 0 twice to commit. The
    // last four are the note: 0, 1, its command, and a single 0. The whole list is compared, so an
    // extra or missing idle word fails.
    const std::vector<uint16_t> expected = {0, 1, kCmdWriteCfg, 0, 0, 0, 1, kCmdWriteNote, 0};
    EXPECT_EQ(words, expected);
    // The memory-and-battery note: one block at offset 0.
    const std::vector<velsim::Bytes> blocks = Pdus(101);
    ASSERT_FALSE(blocks.empty());
    // The note goes out after the set-up, so its data is in the last block sent. A note split over
    // several blocks would end with a block at a non-zero offset, which is why looking at the last
    // one is enough.
    const velsim::Bytes& note = blocks.back();
    EXPECT_EQ(velsim::Bytes(note.begin(), note.begin() + 4), (velsim::Bytes{0, 0, 0, 0}));
}

TEST_F(LogUpload, AnEventSetUpAddsTheEventTags)
{
    auto device = Open(TwoLogs(3));
    ASSERT_TRUE(device);
    CTWLogFile log;
    Event(log);
    ASSERT_EQ(device->WriteLogConfiguration(7, &log), 0u);
    const std::vector<uint16_t> ids = StoredTagIds(7);
    // Tags 30 to 33 are the ones a linear set-up leaves out, while 54 and 59 occur in both kinds.
    for (const uint16_t id : {30, 31, 32, 33, 54, 59}) {
        EXPECT_TRUE(Has(ids, id)) << "tag " << id;
    }
    EXPECT_FALSE(Has(ids, 60));
}

TEST_F(LogUpload, AnUnreadableMemoryLeavesOnlyItsTagOut)
{
    auto device = Open(TwoLogs(3));
    ASSERT_TRUE(device);
    // The hook sees a request before the instrument answers it, and a rule starting at the current
    // transaction count hits that very request. Address 49104 - 40001 = 9103 is the one to refuse.
    // A new one-shot rule is added each time it is asked for, so a repeated read fails as well.
    line->SetHook([this](const SimLine::Request& r) {
        if (r.Function() == 3 && r.Word(1) == 49104 - 40001) {
            host.Faults().Add(
                velsim::FaultRule{velsim::FaultKind::Exception, 4, host.Faults().Transactions(), 1, 3});
        }
    });
    CTWLogFile log;
    Linear(log, 1);
    ASSERT_EQ(device->WriteLogConfiguration(7, &log), 0u);
    const std::vector<uint16_t> ids = StoredTagIds(7);
    // The upload still succeeds. Tag 257 is missing, and its neighbour 258 shows that filling went
    // on after the failed read.
    EXPECT_FALSE(Has(ids, 257));
    EXPECT_TRUE(Has(ids, 258));
    EXPECT_TRUE(Has(ids, 59));
}

TEST_F(LogUpload, OnlyASerialLineStampsItsCommunicationSettings)
{
    const velsim::InstrumentDescription desc = TwoLogs(3);
    {
        // Modbus-IP: no line settings to record.
        auto device = Open(desc, velsim::Framing::Ip);
        ASSERT_TRUE(device);
        CTWLogFile log;
        Linear(log, 1);
        ASSERT_EQ(device->FillLogMetaTags(log), 0u);
        LogMetaTag tag;
        EXPECT_NE(log.GetMetaTagValue(255, tag), 0u);
    }
    Install(desc);
    velsim::SimServer server(host);
    std::string error;
    velsim::ServerOptions options;
    options.line = velsim::ServerOptions::Line::Pty;
    options.framing = velsim::Framing::Rtu;
    ASSERT_TRUE(server.Start(options, error)) << error;
    // The pseudo-terminal has no ordinary port number. Registering its path as the first extra
    // port lets CSerialComm open it by number, and the path is taken after the server has started.
    platform::SetExtraSerialPortPaths({server.PtyPath()});
    TWTools::CSerialComm serial;
    ASSERT_EQ(serial.Open(platform::kFirstExtraSerialPort), 0u);
    std::shared_ptr<CModbusComm> serialChannel = CModbusComm::Create();
    ASSERT_EQ(serialChannel->AttachConnectionTransport(serial), 0u);
    ASSERT_EQ(serialChannel->SetTransmissionMode(kModbusRtu), 0u);
    {
        std::shared_ptr<CDeviceComm> device;
        ASSERT_EQ(CreateDeviceComm(serialChannel, 1, device, 500, 3), 0u);
        auto family = std::dynamic_pointer_cast<CFamilyDeviceComm>(device);
        ASSERT_TRUE(family);
        CTWLogFile log;
        Linear(log, 1);
        ASSERT_EQ(family->FillLogMetaTags(log), 0u);
        LogMetaTag tag;
        ASSERT_EQ(log.GetMetaTagValue(255, tag), 0u);
        // 19200 baud, 8 data bits, even parity, 1 stop bit, RTU: the instrument's register as it holds it.
        EXPECT_EQ(static_cast<uint16_t>(tag.GetValueAsInt16()), 0x0012);
    }
    // The order matters: the inner block has already released the device, then the channel goes,
    // then the port it was attached to, and the server last. Closing the port earlier would leave
    // the channel attached to a closed transport.
    serialChannel.reset();
    serial.Close();
    server.Stop();
}

TEST_F(LogUpload, MoreChannelsThanTagNamesAreRefusedBeforeAnyTag)
{
    auto device = Open(TwoLogs(3));
    ASSERT_TRUE(device);
    CTWLogFile log;
    ASSERT_EQ(log.SetLogType(1, kConfigModeStandard), 0u);
    // AddChannel accepts all 33 channels, so the refusal comes from FillLogMetaTags. The empty tag
    // list shows that the count is checked before the first tag is added.
    for (uint16_t k = 1; k <= 33; ++k) {
        ASSERT_EQ(log.AddChannel(k, 1), 0u);
    }
    EXPECT_EQ(device->FillLogMetaTags(log), kDevInvalidParameter);
    EXPECT_TRUE(log.GetMetaTags().IsEmpty());
}

TEST_F(LogUpload, SensorsPastTheirFactoryCalibrationLeaveANoteEach)
{
    // A model whose sensors carry a factory calibration due date.
    velsim::InstrumentDescription desc = Instrument(1);
    desc.logs.clear();
    ASSERT_GE(desc.sensors.size(), 1u);
    // The sensor is copied before the list is cleared, and the copy serves as template for ports 1
    // and 2 with serials 880001 and 880002.
    velsim::SensorDescription sensor = desc.sensors.front();
    desc.sensors.clear();
    for (const uint16_t port : {1, 2}) {
        sensor.port = port;
        sensor.serial = 880000 + port;
        sensor.nextFactoryCal = velsim::DeviceTime{1735689600, 0}; // 2025-01-01
        desc.sensors.push_back(sensor);
    }
    auto device = Open(desc);
    ASSERT_TRUE(device);
    CTWLogFile log;
    Linear(log, 1);
    ASSERT_EQ(device->WriteLogConfiguration(7, &log), 0u);
    const std::vector<uint32_t> notes = UserNoteSubtypes(7);
    // The whole list is compared, so the order counts: one expiry note per sensor, not merged
    // although they are of the same kind, and then the memory-and-battery note.
    EXPECT_EQ(notes, (std::vector<uint32_t>{kUserNoteFactoryCalExpired, kUserNoteFactoryCalExpired,
                                            kUserNoteMemoryBattery}));
}

TEST_F(LogUpload, AnUploadFromAFileAndATextNote)
{
    auto device = Open(TwoLogs(3));
    ASSERT_TRUE(device);
    CTWLogFile log;
    Linear(log, 1);
    log.SetFormatVersion(2);
    const std::filesystem::path path = temp.Path() / "setup.vml";
    ASSERT_EQ(log.SaveAs(CWideString::FromUtf8(path.string()), false, false), 0u);
    ASSERT_EQ(device->WriteLogConfigurationFromFile(7, CWideString::FromUtf8(path.string())), 0u);
    EXPECT_EQ(LogStatus(7), 10);
    ASSERT_EQ(device->WriteTextNoteToLog(7, CWideString(u"Sensor cleaned")), 0u);
    const std::vector<uint32_t> notes = UserNoteSubtypes(7);
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.back(), uint32_t{kUserNoteText});
    // An empty text and a null log are refused with different codes, kNullArgument for the text
    // and a code of its own for the log.
    EXPECT_EQ(device->WriteTextNoteToLog(7, CWideString()), kNullArgument);
    EXPECT_EQ(device->WriteLogConfiguration(7, nullptr), 0x8102006Du);
}

} // namespace
