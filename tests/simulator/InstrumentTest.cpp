// The instrument model at frame level: register map, sensors, both file-transfer paths, log
// directory, download, set-up upload, notes, firmware through the boot code and SDI-12 file.

#include "LogBlocks.h"
#include "ModbusException.h"
#include "ModelTable.h"
#include "SimTestSupport.h"

#include <bit>

using namespace velsim;
using simtest::LoadFixture;
using simtest::Master;
using simtest::Reply;

namespace {

constexpr uint32_t kMarch1 = 1709251200; // 2024-03-01T00:00:00Z

// Each test installs an instrument into m_host and speaks to it through m_master, whose address
// must be that of the installed instrument. Installing again replaces the instrument, and the
// master is made anew with it. Time moves only when a test moves m_clock, so times and row counts
// can be compared exactly.
class InstrumentTest : public ::testing::Test
{
protected:
    // The fixture's level logger: register map 2, register protocol, address 7.
    void InstallFixture()
    {
        std::string error;
        ASSERT_TRUE(m_host.Install(LoadFixture("pellix.desc"), error)) << error;
        m_master = std::make_unique<Master>(m_host, 7);
    }
    // A default instrument of a type: register map 3, extended path, address 1.
    void InstallDefault(uint16_t type)
    {
        std::string error;
        ASSERT_TRUE(m_host.Install(InstrumentDescription::Defaults(type), error)) << error;
        m_master = std::make_unique<Master>(m_host, 1);
    }

    // Stands one day after the first row of the fixture's log. It is declared before m_host, which
    // is built on it.
    ManualClock m_clock{kMarch1 + 86400};
    InstrumentHost m_host{m_clock};
    std::unique_ptr<Master> m_master;
};

// Builds a set-up with one reading a minute from parameters 1 and 2 of port 1. The site name given
// here is expected again in the log's directory record.
Bytes SimpleConfig(const std::u16string& name)
{
    LogSettings s;
    s.formatVersion = 2;
    s.name = name;
    s.logGuid = NewGuid();
    s.logType = 1;
    s.intervalMs = 60000;
    s.channels = {{1, 1}, {1, 2}};
    return BuildConfigBlock(s, {{u"SiteName", 9, 0, 0, u"Upload site"}});
}

} // namespace

TEST_F(InstrumentTest, SensorBlockDescribesThePortsAndParameters)
{
    InstallFixture();
    std::vector<uint16_t> block = m_master->Read(49300, 3);
    ASSERT_EQ(block.size(), 3u);
    EXPECT_EQ(block[0], 1);                             // one port
    EXPECT_EQ(uint32_t(block[1]) << 16 | block[2], 1u); // a sensor on port 1
    std::vector<uint16_t> port = m_master->Read(49303, 5);
    ASSERT_EQ(port.size(), 5u);
    // The fifth word of the port entry is the distance of the sensor's registers from 40000. A
    // header of 37 registers stands there, followed by 8 registers for each parameter, so the
    // second parameter begins at base + 37 + 8.
    uint16_t base = static_cast<uint16_t>(40000 + port[4]);
    std::vector<uint16_t> header = m_master->Read(base, 37);
    ASSERT_EQ(header.size(), 37u);
    EXPECT_EQ(header[0], 4); // sensor type
    EXPECT_EQ(uint32_t(header[1]) << 16 | header[2], 770001u);
    EXPECT_EQ(header[18], 3); // parameters
    std::vector<uint16_t> p2 = m_master->Read(static_cast<uint16_t>(base + 37 + 8), 8);
    ASSERT_EQ(p2.size(), 8u);
    // The value is a 32-bit float with its high word first: 9.75f is 0x411C0000, so the second
    // word would be 0.
    EXPECT_EQ(p2[0], 0x411C); // 9.75f
    EXPECT_EQ(p2[2], 1);      // temperature
    EXPECT_EQ(p2[3], 1);      // celsius
    // The unit id is writable, the parameter id is not.
    EXPECT_EQ(m_master->Write(static_cast<uint16_t>(base + 37 + 8 + 3), {2}), 0);
    EXPECT_EQ(m_master->Write(static_cast<uint16_t>(base + 37 + 8 + 2), {2}), kWriteReadOnly);
}

TEST_F(InstrumentTest, AChangedUnitIdReportsTheValueInTheNewUnit)
{
    InstallFixture();
    const uint16_t base = static_cast<uint16_t>(40000 + m_master->Read(49303, 5)[4]);
    const uint16_t block = static_cast<uint16_t>(base + 37 + 8); // temperature, 9.75 C
    // Joins the two value registers, high word first, and reads the same bits as a float.
    auto value = [&] {
        std::vector<uint16_t> w = m_master->Read(block, 2);
        return std::bit_cast<float>(uint32_t(w[0]) << 16 | w[1]);
    };
    ASSERT_EQ(m_master->Write(static_cast<uint16_t>(block + 3), {2}), 0); // fahrenheit
    // 9.75 * 1.8 + 32 = 49.55; in kelvin below, 9.75 + 273.15 = 282.9.
    EXPECT_NEAR(value(), 49.55f, 1e-4);
    ASSERT_EQ(m_master->Write(static_cast<uint16_t>(block + 3), {3}), 0); // kelvin
    EXPECT_NEAR(value(), 282.9f, 1e-3);
    // A unit of another quantity: the instrument cannot convert and keeps the number.
    ASSERT_EQ(m_master->Write(static_cast<uint16_t>(block + 3), {35}), 0);
    EXPECT_NEAR(value(), 282.9f, 1e-3);
}

TEST_F(InstrumentTest, ALevelModeWriteRenamesTheLevelParameterOfPortOne)
{
    InstallDefault(1); // pressure, temperature, depth on port 1
    const uint16_t base = static_cast<uint16_t>(40000 + m_master->Read(49303, 5)[4]);
    // Collects the parameter ids, which are the third word of each 8-register parameter block.
    auto ids = [&] {
        std::vector<uint16_t> out;
        for (uint16_t k = 0; k < 3; ++k) {
            out.push_back(m_master->Read(static_cast<uint16_t>(base + 37 + 8 * k + 2), 1)[0]);
        }
        return out;
    };
    EXPECT_EQ(ids(), (std::vector<uint16_t>{2, 1, 3}));
    // The loop ends on 3, the id the parameter started with, and the write of 9 further down is
    // then expected to leave that 3 in place.
    for (const uint16_t mode : {4, 5, 3}) {
        ASSERT_EQ(m_master->Write(40056, {mode}), 0);
        EXPECT_EQ(ids(), (std::vector<uint16_t>{2, 1, mode}));
        EXPECT_EQ(m_master->Read(40056, 1), std::vector<uint16_t>{mode});
    }
    // A value that names no level output is stored but renames nothing.
    ASSERT_EQ(m_master->Write(40056, {9}), 0);
    EXPECT_EQ(ids(), (std::vector<uint16_t>{2, 1, 3}));
}

TEST_F(InstrumentTest, ALevelModeGivenByTheDescriptionNamesTheLevelParameter)
{
    for (const uint16_t mode : {4, 5}) {
        InstrumentDescription desc = InstrumentDescription::Defaults(1);
        // The mode is set in the description before the install, so the parameter must carry the
        // right id without any write by the master.
        desc.device.registers[40056] = mode;
        std::string error;
        ASSERT_TRUE(m_host.Install(desc, error)) << error;
        m_master = std::make_unique<Master>(m_host, 1);
        const uint16_t base = static_cast<uint16_t>(40000 + m_master->Read(49303, 5)[4]);
        // The third parameter's id lies at base + 37 + 16 + 2, that is base + 55.
        EXPECT_EQ(m_master->Read(static_cast<uint16_t>(base + 37 + 8 * 2 + 2), 1),
                  std::vector<uint16_t>{mode});
    }
}

// Both level loggers answer 2 in the first register of their own set. The second install also
// shows that the set of the first instrument is gone: reading 47000 is then an illegal address.
TEST_F(InstrumentTest, FamilyRegistersFollowTheDeviceType)
{
    InstallDefault(6); // level logger of the 47000 set
    EXPECT_EQ(m_master->Read(47000, 1), std::vector<uint16_t>{2});
    EXPECT_EQ(m_master->Read(47008, 10).size(), 10u); // scratch pad
    InstallDefault(1);                                // level logger of the 40108 set
    EXPECT_EQ(m_master->Read(40108, 1), std::vector<uint16_t>{2});
    uint8_t ex = 0;
    m_master->Read(47000, 1, &ex);
    EXPECT_EQ(ex, kIllegalAddress);
    InstallDefault(21); // multi-sensor sonde: four ports
    EXPECT_EQ(m_master->Read(49300, 1), std::vector<uint16_t>{4});
}

TEST_F(InstrumentTest, DirectoryFileOnTheRegisterProtocolHasVersion1Records)
{
    InstallFixture();
    Bytes dir = m_master->ReadFileRegisters(0xF000, Instrument::kDirectoryFile, 100);
    // A header of 4 bytes and one record of 190 bytes, since the fixture holds one log.
    ASSERT_EQ(dir.size(), 4u + 190u);
    ByteReader r(dir);
    EXPECT_EQ(r.U16(), 1);
    EXPECT_EQ(r.U16(), 1);
    EXPECT_EQ(r.U16(), 3);  // file number
    EXPECT_EQ(r.U16(), 14); // stopped
    EXPECT_EQ(r.FixedText(32), u"Spring survey");
    EXPECT_EQ(r.U16(), 1); // linear
    // These fields are not checked, but they must be passed over for the next reads to fall on the
    // right bytes.
    r.Skip(4 + 2 + 4);
    EXPECT_EQ(r.U32(), 10u); // used records
    EXPECT_EQ(r.U32(), kMarch1);
    // A single record with command 0xF009 is a directory file of one record.
    Bytes one = m_master->ReadFileRegisters(0xF009, 3);
    EXPECT_EQ(one, dir);
    // The extended path does not exist below register map 3.
    uint8_t ex = 0;
    m_master->Setup(0xF000, Instrument::kDirectoryFile, 0, 0, 0, &ex);
    EXPECT_EQ(ex, kIllegalFunction);
}

TEST_F(InstrumentTest, DirectoryOnTheExtendedPathHasVersion2RecordsAndFunction103)
{
    InstallDefault(5);
    Bytes dir = m_master->ReadFileExtended(0xF000, Instrument::kDirectoryFile, 100);
    ASSERT_EQ(dir.size(), 4u + 224u);
    EXPECT_EQ(GetU16(&dir[0]), 2);
    // Function 103 asks for the record of one file, here number 1, in a single exchange. The
    // answer is the function byte and the same 224 bytes that follow the directory file's 4-byte
    // header. File 9 does not exist and is refused.
    Reply r = m_master->Send({103, 0x00, 0x01});
    ASSERT_EQ(r.exception, 0);
    ASSERT_EQ(r.pdu.size(), 1u + 224u);
    EXPECT_TRUE(std::equal(r.pdu.begin() + 1, r.pdu.end(), dir.begin() + 4));
    EXPECT_EQ(m_master->Send({103, 0x00, 0x09}).exception, kBadFileNumber);
    // Long-form blocks end with a byte that is 1 only for the last block of the file.
    uint32_t size = m_master->Setup(0xF000, Instrument::kDirectoryFile);
    Bytes first = m_master->ReadBlock(0, 100, true);
    EXPECT_EQ(first.back(), 0);
    // The file has 4 + 224 = 228 bytes, so a block of 100 from offset 200 yields the remaining 28
    // and the closing byte, 29 in all.
    Bytes last = m_master->ReadBlock(200, 100, true);
    EXPECT_EQ(last.size(), size - 200 + 1);
    EXPECT_EQ(last.back(), 1);
    m_master->Setup(0, Instrument::kDirectoryFile);
    // The file registers belong to the register protocol only.
    EXPECT_EQ(m_master->Write(49150, {0}), kIllegalAddress);
}

TEST_F(InstrumentTest, LogDownloadOnTheRegisterProtocol)
{
    InstallFixture();
    // The commands differ by what they fetch from log 3: 0xF002 its set-up, 0xF004 its notes and
    // 0xF007 its data.
    Bytes cfg = m_master->ReadFileRegisters(0xF002, 3);
    LogSettings s;
    std::string error;
    ASSERT_TRUE(ParseConfigBlock(cfg, s, error)) << error;
    EXPECT_EQ(s.name, u"Spring survey");
    EXPECT_EQ(s.channels.size(), 2u);
    EXPECT_EQ(s.siteName, u"North field");

    Bytes notes = m_master->ReadFileRegisters(0xF004, 3);
    ASSERT_GE(notes.size(), 12u);
    // A note begins with its own length, counting that byte, followed by the time in seconds. Its
    // kind is at byte 7 and its body starts at byte 8.
    EXPECT_EQ(notes[0], notes.size()); // one record
    EXPECT_EQ(GetU32(&notes[1]), kMarch1 + 300);
    EXPECT_EQ(notes[7], 0); // user note
    EXPECT_EQ(Bytes(notes.begin() + 8, notes.begin() + 12), (Bytes{0, 2, 0, 0}));

    Bytes data = m_master->ReadFileRegisters(0xF007, 3, 57);
    size_t header = DataHeaderSize(2);
    ASSERT_EQ(data.size(), header + 10 * DataRowSize(2));
    EXPECT_EQ(GetU16(&data[2]), 1);        // device type in the site header
    EXPECT_EQ(GetU32(&data[4]), 4242001u); // device serial
    EXPECT_EQ(GetU32(&data[header]), kMarch1);

    // An interval read: rows 2..4 by time.
    ASSERT_EQ(m_master->Write(49150, {0}), 0);
    ASSERT_EQ(m_master->Write(49150, {1}), 0);
    ASSERT_EQ(m_master->Write(49151, {3}), 0);
    // Start and end are three words each: the seconds, high word first, and a word left at 0. With
    // a row each minute, the range from 120 to 240 seconds takes in the rows at 120, 180 and 240.
    // Both ends count, which gives the three rows expected below.
    ASSERT_EQ(m_master->Write(49154, {static_cast<uint16_t>((kMarch1 + 120) >> 16),
                                      static_cast<uint16_t>(kMarch1 + 120), 0,
                                      static_cast<uint16_t>((kMarch1 + 240) >> 16),
                                      static_cast<uint16_t>(kMarch1 + 240), 0}),
              0);
    ASSERT_EQ(m_master->Write(49150, {0xF008}), 0);
    std::vector<uint16_t> size = m_master->Read(49152, 2);
    EXPECT_EQ(uint32_t(size[0]) << 16 | size[1], header + 3 * DataRowSize(2));
    ASSERT_EQ(m_master->Write(49150, {2}), 0); // ready for the next block
    ASSERT_EQ(m_master->Write(49150, {0}), 0);
}

// A file command or a block read needs an opened transfer, and a second 1 without a 0 between is
// refused. An unknown file number is accepted when written and refused only when a command uses
// it.
TEST_F(InstrumentTest, FileCommandsOutOfSequenceAreRefused)
{
    InstallFixture();
    EXPECT_EQ(m_master->Write(49150, {0xF002}), kBadFileCommandSequence);
    uint8_t ex = 0;
    m_master->ReadBlock(0, 10, false, &ex);
    EXPECT_EQ(ex, kBadFileCommandSequence);
    ASSERT_EQ(m_master->Write(49150, {1}), 0);
    EXPECT_EQ(m_master->Write(49150, {1}), kBadFileCommandSequence);
    ASSERT_EQ(m_master->Write(49151, {44}), 0);
    EXPECT_EQ(m_master->Write(49150, {0xF002}), kBadFileNumber);
}

TEST_F(InstrumentTest, UploadedSetUpRunsAndIsReadBack)
{
    InstallDefault(1);
    Bytes cfg = SimpleConfig(u"Uploaded");
    uint8_t ex = 0;
    // The upload announces the file number and the full size first, then sends the blocks, and a
    // set-up with command 0 commits the file. The log is ready only after that commit.
    m_master->Setup(0xF003, 5, static_cast<uint32_t>(cfg.size()), 0, 0, &ex);
    ASSERT_EQ(ex, 0);
    for (size_t off = 0; off < cfg.size(); off += 50) {
        // The last block is cut to what is left; a set-up of 120 bytes would go as 50, 50 and 20.
        Bytes block(cfg.begin() + off, cfg.begin() + std::min(cfg.size(), off + 50));
        ASSERT_EQ(m_master->WriteBlock(static_cast<uint32_t>(off), block), 0);
    }
    m_master->Setup(0, 5, 0, 0, 0, &ex);
    ASSERT_EQ(ex, 0);
    EXPECT_EQ(m_master->Read(49106, 2), (std::vector<uint16_t>{5, 10})); // active, ready
    EXPECT_EQ(m_master->ReadFileExtended(0xF002, 5), cfg);

    // 0xF010 starts the log and 0xF014 stops it. Register 49107 goes from 10 to 12 on the start,
    // and after the stop both registers read 0 because no log is active.
    m_master->Setup(0xF010, 5, 0, 0, 0, &ex);
    ASSERT_EQ(ex, 0);
    EXPECT_EQ(m_master->Read(49107, 1), std::vector<uint16_t>{12});
    // Three intervals of a minute. The reading due at the very moment of the stop is kept too,
    // hence four rows and not three.
    m_clock.Advance(180000);
    m_master->Setup(0xF014, 5, 0, 0, 0, &ex);
    ASSERT_EQ(ex, 0);
    EXPECT_EQ(m_master->Read(49106, 2), (std::vector<uint16_t>{0, 0}));

    Bytes data = m_master->ReadFileExtended(0xF007, 5);
    EXPECT_EQ(data.size(), DataHeaderSize(2) + 4 * DataRowSize(2)); // samples at 0, 1, 2 and 3 min
    Bytes notes = m_master->ReadFileExtended(0xF004, 5);
    // Each note takes 8 bytes of head and 2 bytes of command code, 10 in all, so the codes lie at
    // bytes 8 and 18.
    ASSERT_EQ(notes.size(), 20u); // the start and stop command notes
    EXPECT_EQ(notes[7], 8);
    EXPECT_EQ(GetU16(&notes[8]), 0xF010);
    EXPECT_EQ(GetU16(&notes[18]), 0xF014);
    Reply r = m_master->Send({103, 0x00, 0x05});
    ASSERT_EQ(r.pdu.size(), 225u);
    // Starts after the function byte, so the reader sees only the 224-byte record.
    ByteReader rec(r.pdu.data() + 1, 224);
    rec.Skip(2);
    EXPECT_EQ(rec.U16(), 5);
    EXPECT_EQ(rec.U16(), 14);
    EXPECT_EQ(rec.FixedText(32), u"Uploaded");
    rec.Skip(16 + 2 + 4 + 2 + 4);
    EXPECT_EQ(rec.U32(), 4u);
    rec.Skip(18);
    EXPECT_EQ(rec.FixedText(32), u"Upload site");

    // A set-up for a channel without a sensor is refused at the commit.
    LogSettings bad;
    bad.name = std::u16string(u"Bad"); // built, not assigned: GCC 12 misreads a short assign as an overread
    bad.channels = {{2, 1}};
    Bytes badCfg = BuildConfigBlock(bad, {});
    m_master->Setup(0xF003, 6, static_cast<uint32_t>(badCfg.size()));
    // The block is accepted although its content is wrong; the set-up is judged when the file is
    // committed.
    ASSERT_EQ(m_master->WriteBlock(0, badCfg), 0);
    m_master->Setup(0, 6, 0, 0, 0, &ex);
    EXPECT_EQ(ex, kNoSensorOnPort);
}

TEST_F(InstrumentTest, NoteIsWrittenIntoALogOnTheRegisterProtocol)
{
    InstallFixture();
    // Only the body is sent, with its text as two-byte characters, high byte first. The instrument
    // puts the 8-byte head with length and time in front, so 8 bytes sent become a note of 16.
    Bytes body{0x00, 0x02, 0x00, 0x00, 0x00, 0x48, 0x00, 0x69}; // text note "Hi"
    ASSERT_EQ(m_master->Write(49150, {0}), 0);
    ASSERT_EQ(m_master->Write(49150, {1}), 0);
    ASSERT_EQ(m_master->Write(49151, {3}), 0);
    // The size has to be given before 0xF006, as two words with the high one first.
    ASSERT_EQ(m_master->Write(49152, {0, static_cast<uint16_t>(body.size())}), 0);
    ASSERT_EQ(m_master->Write(49150, {0xF006}), 0);
    ASSERT_EQ(m_master->WriteBlock(0, body), 0);
    ASSERT_EQ(m_master->Write(49150, {0}), 0);
    Bytes notes = m_master->ReadFileRegisters(0xF004, 3);
    // The first note's length is also the offset of the second, so this finds the new note behind
    // the fixture's own. Its time is that of m_clock, which has not moved.
    size_t first = notes[0];
    ASSERT_EQ(notes.size(), first + 16u);
    EXPECT_EQ(notes[first], 16);
    EXPECT_EQ(GetU32(&notes[first + 1]), kMarch1 + 86400);
    EXPECT_EQ(Bytes(notes.begin() + static_cast<long>(first) + 8, notes.end()), body);
}

TEST_F(InstrumentTest, FirmwareGoesThroughTheBootCode)
{
    InstallFixture();
    // On this instrument the switch is accepted only straight after the start word; alone it is
    // out of sequence.
    EXPECT_EQ(m_master->Write(49018, {Instrument::kSwitchToBootCode}), kBadDeviceCommandSequence);
    ASSERT_EQ(m_master->Write(49018, {Instrument::kCommandStart}), 0);
    ASSERT_EQ(m_master->Write(49018, {Instrument::kSwitchToBootCode}), 0);
    Reply id = m_master->Send({17});
    ASSERT_EQ(id.pdu.size(), 25u);
    EXPECT_EQ(id.pdu[3], 0x00); // boot code runs
    uint8_t ex = 0;
    // While the boot code runs, this register of the application is not there, yet the file
    // registers used below still answer.
    m_master->Read(49001, 1, &ex);
    EXPECT_EQ(ex, kIllegalAddress);

    // The first two lines have 18 characters each with their line feed, and the last has 12. A
    // block of 20 would therefore end two characters into the second line, while 18 is a proper
    // cut.
    std::string text = ":10000000AABBCCDD\n:10001000EEFF0011\n:00000001FF\n";
    Bytes image(text.begin(), text.end());
    ASSERT_EQ(m_master->Write(49150, {0}), 0);
    ASSERT_EQ(m_master->Write(49150, {1}), 0);
    ASSERT_EQ(m_master->Write(49151, {Instrument::kFirmwareFile}), 0);
    ASSERT_EQ(m_master->Write(49152, {0, static_cast<uint16_t>(image.size())}), 0);
    ASSERT_EQ(m_master->Write(49150, {0xF001}), 0);
    // A block that does not end at a line end is refused.
    EXPECT_EQ(m_master->WriteBlock(0, Bytes(image.begin(), image.begin() + 20)), kBadFileBlock);
    // The refused block has stored nothing, so sending starts again at offset 0.
    ASSERT_EQ(m_master->WriteBlock(0, Bytes(image.begin(), image.begin() + 18)), 0);
    ASSERT_EQ(m_master->WriteBlock(18, Bytes(image.begin() + 18, image.end())), 0);
    // Ending the transfer is what makes the image complete and brings the application back.
    ASSERT_EQ(m_master->Write(49150, {0}), 0);
    EXPECT_EQ(m_host.With([](Instrument& i) { return i.FirmwareImage(); }), image);
    id = m_master->Send({17});
    EXPECT_EQ(id.pdu[3], 0xFF); // the application runs again
    EXPECT_EQ(m_master->Read(49001, 1), std::vector<uint16_t>{1});
}

TEST_F(InstrumentTest, Sdi12FileIsWrittenAndReadBack)
{
    InstallDefault(1);
    // The file consists of two-byte words, high byte first, and the first word is its version.
    // Changing byte 1 below therefore turns version 1 into 2.
    Bytes file{0x00, 0x01, 0x00, 0x61, 0x00, 0x02, 0x00, 0x01, 0x00, 0x02, 0x00, 0x02, 0x00, 0x05};
    uint8_t ex = 0;
    m_master->Setup(0xF001, Instrument::kSdi12File, static_cast<uint32_t>(file.size()), 0, 0, &ex);
    ASSERT_EQ(ex, 0);
    ASSERT_EQ(m_master->WriteBlock(0, file), 0);
    m_master->Setup(0, Instrument::kSdi12File, 0, 0, 0, &ex);
    ASSERT_EQ(ex, 0);
    EXPECT_EQ(m_master->ReadFileExtended(0xF000, Instrument::kSdi12File), file);
    // Version 2 is not an SDI-12 file of this instrument.
    file[1] = 2;
    m_master->Setup(0xF001, Instrument::kSdi12File, static_cast<uint32_t>(file.size()));
    // The block is taken as it comes; the version is refused only at the commit.
    ASSERT_EQ(m_master->WriteBlock(0, file), 0);
    m_master->Setup(0, Instrument::kSdi12File, 0, 0, 0, &ex);
    EXPECT_EQ(ex, kBadFileBlock);
}

TEST_F(InstrumentTest, AnswersNeverExceedThePacketSize)
{
    InstallFixture(); // packet size 512
    ASSERT_EQ(m_master->Write(49150, {0}), 0);
    ASSERT_EQ(m_master->Write(49150, {1}), 0);
    ASSERT_EQ(m_master->Write(49151, {3}), 0);
    ASSERT_EQ(m_master->Write(49150, {0xF007}), 0);
    uint8_t ex = 0;
    EXPECT_EQ(m_master->ReadBlock(0, 506, false, &ex).size(),
              DataHeaderSize(2) + 10 * DataRowSize(2)); // asks 6 + 506 = 512
    EXPECT_EQ(ex, 0);
    // One byte more would make 513. The limit is applied to the number of bytes asked for, because
    // the file is no longer than before and the answer would have fitted.
    m_master->ReadBlock(0, 507, false, &ex);
    EXPECT_EQ(ex, kIllegalValue);
}

TEST_F(InstrumentTest, NewAddressAndFactoryDefaultsTakeEffectAfterTheAnswer)
{
    InstallDefault(1);
    EXPECT_EQ(m_master->Write(49200, {0}), kIllegalFieldValue);
    ASSERT_EQ(m_master->Write(49200, {9}), 0); // answered from address 1
    // The old address falls silent once the change has been answered, so a new master is needed to
    // reach the instrument at 9.
    EXPECT_FALSE(m_master->Send({17}).answered);
    Master moved(m_host, 9);
    EXPECT_TRUE(moved.Send({17}).answered);
    ASSERT_EQ(moved.Write(49201, {0x00C7}), 0);
    ASSERT_EQ(moved.Write(49018, {0xD00C}), 0); // register map 3: no start word needed
    // The reset restores both the address and register 49201, so the first master, still set to
    // address 1, reaches the instrument again.
    EXPECT_EQ(m_master->Read(49200, 2), (std::vector<uint16_t>{1, 0x0012}));
}

TEST_F(InstrumentTest, ClockWriteMovesTheDeviceClockAndNotesIt)
{
    InstallDefault(1);
    uint32_t set = kMarch1 + 5000;
    // Three words: the seconds, high word first, and a fraction of 0. The clock must then run on
    // from the time set, so 2000 ms later it reads two seconds more.
    ASSERT_EQ(m_master->Write(49097, {static_cast<uint16_t>(set >> 16), static_cast<uint16_t>(set), 0}), 0);
    m_clock.Advance(2000);
    std::vector<uint16_t> clock = m_master->Read(49097, 3);
    EXPECT_EQ(uint32_t(clock[0]) << 16 | clock[1], set + 2);
}

TEST(ModelTableTest, NamesFamiliesAndUnknownIds)
{
    EXPECT_STREQ(ModelName(0x8001), "Quenby AC");
    EXPECT_STREQ(ModelName(101), "Unknown");
    // A model with an empty name is not the same as an id the table does not know.
    EXPECT_STREQ(ModelName(27), "");
    EXPECT_EQ(FamilyOf(18), Family::Gravlock);
    EXPECT_EQ(FamilyOf(7), Family::Plain);
    // Every model of the table makes a working instrument.
    for (uint16_t type : AllDeviceTypes()) {
        ManualClock clock;
        Instrument instrument(clock);
        std::string error;
        EXPECT_TRUE(instrument.Install(InstrumentDescription::Defaults(type), error))
            << type << ": " << error;
        // Bytes 5 and 6 of the identification data carry the device type, so each model must
        // report the id it was made from.
        EXPECT_EQ(GetU16(&instrument.SlaveIdData()[5]), type);
    }
}

TEST_F(InstrumentTest, ReadingsOfARunningLogStayExactlyAnIntervalApart)
{
    InstrumentDescription desc = InstrumentDescription::Defaults(1);
    ASSERT_FALSE(desc.logs.empty());
    LogDescription& log = desc.logs.front();
    log.status = kRunning;
    log.intervalMs = 60000;
    m_clock.Set(log.start.seconds + 86400);
    // The fraction counts 1/65536 of a second, and 7 ms are 458.752 such units. Times rounded
    // separately from milliseconds could drift a unit apart, which the exact comparison below
    // would show.
    m_clock.Advance(7); // between two whole milliseconds of the device time's fraction
    std::string error;
    ASSERT_TRUE(m_host.Install(desc, error)) << error;
    m_clock.Advance(3 * log.intervalMs);
    const std::vector<uint64_t> times = m_host.With([&](Instrument& instrument) {
        // Tick takes the readings that have fallen due, so the rows exist only after it has run.
        instrument.Logs().Tick();
        const SimLog& kept = *instrument.Logs().Find(log.fileNumber);
        std::vector<uint64_t> units;
        // The last four rows are the reading taken when serving began and the three after it. At
        // least four rows must exist, since the unsigned subtraction would wrap round with fewer.
        for (size_t row = kept.rows.Size() - 4; row < kept.rows.Size(); ++row) {
            // Seconds and fraction become one count of 1/65536 seconds, in which a minute is 60 *
            // 65536 = 3,932,160.
            units.push_back((uint64_t(kept.rows.Time(row).seconds) << 16) + kept.rows.Time(row).fraction);
        }
        return units;
    });
    ASSERT_EQ(times.size(), 4u);
    for (size_t k = 1; k < times.size(); ++k) {
        EXPECT_EQ(times[k] - times[k - 1], uint64_t{60} << 16) << k;
    }
}

TEST_F(InstrumentTest, ALogDescribedAsRunningTakesItsNextReadingWhenServedNotTheMissedOnes)
{
    InstrumentDescription desc = InstrumentDescription::Defaults(1);
    ASSERT_FALSE(desc.logs.empty());
    LogDescription& log = desc.logs.front();
    log.status = kRunning;
    // Served a year after its last described row: it would have missed 525,600 readings.
    m_clock.Set(log.start.seconds + 365 * 86400);
    std::string error;
    ASSERT_TRUE(m_host.Install(desc, error)) << error;
    // Each call runs Tick first, so asking for the count also takes the readings then due.
    const auto usedRecords = [&] {
        return m_host.With([&](Instrument& instrument) {
            instrument.Logs().Tick();
            return instrument.Logs().Entry(*instrument.Logs().Find(log.fileNumber)).usedRecords;
        });
    };
    // One reading is taken on being served, whatever the gap before it. Three intervals later
    // there are three more, so the count is 4 above the described rows.
    EXPECT_EQ(usedRecords(), log.generatedRows + 1);
    m_clock.Advance(3 * log.intervalMs);
    EXPECT_EQ(usedRecords(), log.generatedRows + 4);
}
