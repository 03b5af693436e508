/*
 * Fixes the stored form of connection records, in the current list file and in the older one, and
 * checks the record's description, defaults and address parsing. Expected bytes are built by hand
 * and compared with a stored default record, so a change in field order or width shows up at once.
 * The fixture points the settings folder to a temporary one, on which the sealing of link
 * passwords also depends. The file name passed to LoadBytes decides which of the two list forms is
 * read.
 */
#include "ArchiveTestSupport.h"

#include "platform/XdgFolders.h"
#include "sitedb/CArchive.h"
#include "sitedb/CConnectionHeader.h"
#include "sitedb/CConnectionParams.h"
#include "sitedb/CLocationConnectionSettings.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <algorithm>
#include <tuple>

namespace {

const char16_t kNullGuid[] = u"00000000-0000-0000-0000-000000000000";

// A default record up to the phone number (the end of a version-2 record).
ArchiveBytes DefaultRecordUpToPhone(uint32_t version)
{
    ArchiveBytes b;
    b.DWord(version)
        .DWord(1)
        .Text(kNullGuid)
        .Text(u"Default")
        .Hex("01 00 00 00, 01 00, 03 00, 00 00 00 00, 00 04");
    for (uint32_t v : {1, 1, 1, 0, 0, 1, 1, 0}) {
        b.DWord(v);
    }
    // B9 0B is 0x0BB9, port 3001.
    b.Text(u"127.0.0.1").Hex("B9 0B").Text(u"").Text(u"");
    return b;
}

ByteRun DefaultRecord()
{
    // Version 3 adds two strings, the link password and the reserved text, both empty here.
    return DefaultRecordUpToPhone(3).Text(u"").Text(u"");
}

class ConnectionRecordsTest : public ::testing::Test
{
protected:
    TempDir m_temp;
    // Declared after m_temp because it takes its path, and so destroyed before it.
    ScopedEnvironment m_config{"VELMORA_CONFIG_DIR", (m_temp.Path() / "config").string()};
};

TEST_F(ConnectionRecordsTest, DefaultRecordStoresItsFieldsInOrder)
{
    CConnectionParams record;
    EXPECT_BYTES(StoreBytes(record), DefaultRecord());
}

TEST_F(ConnectionRecordsTest, ConnectionListFileIsCountThenRecords)
{
    CConnectionHeader header;
    header.Append(std::make_unique<CConnectionParams>());
    const ByteRun bytes = StoreBytes(header);
    // 4 bytes of count and 188 of record: each text takes 4 bytes of marker and length plus 2 per
    // character, so the 36-character id takes 76.
    ASSERT_EQ(bytes.size(), 192u);
    EXPECT_BYTES(bytes, ArchiveBytes().DWord(1).Append(DefaultRecord()));

    CConnectionHeader empty;
    EXPECT_BYTES(StoreBytes(empty), ArchiveBytes().Hex("00 00 00 00"));
}

TEST_F(ConnectionRecordsTest, LoadingAppendsToTheList)
{
    CConnectionHeader stored;
    stored.Append(std::make_unique<CConnectionParams>());
    stored.Append(std::make_unique<CConnectionParams>());
    stored.Connections()[1]->name = u"Well 7";
    const ByteRun bytes = StoreBytes(stored);

    CConnectionHeader loaded;
    loaded.Append(std::make_unique<CConnectionParams>());
    loaded.Connections()[0]->name = u"Already here";
    ASSERT_EQ(LoadBytes(bytes, loaded, u"Connections2.dat"), kArchiveFileOk);
    ASSERT_EQ(loaded.Connections().size(), 3u);
    EXPECT_EQ(loaded.Connections()[0]->name, u"Already here");
    EXPECT_EQ(loaded.Connections()[2]->name, u"Well 7");
}

TEST_F(ConnectionRecordsTest, DescriptionOfTheDefaultRecord)
{
    CConnectionParams record;
    // The second line shows on an unchanged record and goes once the serial settings differ.
    EXPECT_EQ(record.GetDescription(), u"Comm: 1 Addr: 1 (RTU,19200,8,E,1)\nFactory Defaults");
    record.serialPort = 4;
    record.deviceAddress = 12;
    record.baudIndex = 7;
    record.parityIndex = 2;
    record.transmissionModeIndex = 1;
    EXPECT_EQ(record.GetDescription(), u"Comm: 4 Addr: 12 (ASCII,256000,8,N,1)");
    // Indexes outside the known choices show as a question mark.
    record.baudIndex = 8;
    record.stopBitsIndex = 9;
    EXPECT_EQ(record.GetDescription(), u"Comm: 4 Addr: 12 (ASCII,?,8,N,?)");
}

TEST_F(ConnectionRecordsTest, VersionTwoRecordLoadsWithoutPasswordAndStoresBackAsVersionThree)
{
    const ByteRun older = DefaultRecordUpToPhone(2);
    CConnectionParams record;
    // Filled first, to prove that loading empties the fields a version 2 record doesn't have
    // instead of leaving old content.
    record.linkPassword = u"left over";
    ASSERT_EQ(LoadBytes(older, record), kArchiveFileOk);
    EXPECT_TRUE(record.linkPassword.IsEmpty());
    EXPECT_TRUE(record.reserved.IsEmpty());
    EXPECT_BYTES(StoreBytes(record), DefaultRecord());
}

TEST_F(ConnectionRecordsTest, LinkPasswordIsNeverStoredInTheClear)
{
    CConnectionParams record;
    record.connectionMethod = kConnectionTcpIp;
    record.linkPassword = u"secret";
    record.reserved = u"kept";
    const ByteRun bytes = StoreBytes(record);

    // Looks for both the one-byte and the UTF-16 spelling; the second string needs its length of
    // 12, since it would otherwise end at its first zero.
    for (const std::string& needle : {std::string("secret"), std::string("s\0e\0c\0r\0e\0t\0", 12)}) {
        EXPECT_EQ(std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end()), bytes.end());
    }
    CConnectionParams loaded;
    ASSERT_EQ(LoadBytes(bytes, loaded), kArchiveFileOk);
    EXPECT_EQ(loaded.linkPassword, u"secret");
    EXPECT_EQ(loaded.reserved, u"kept");
}

TEST_F(ConnectionRecordsTest, PasswordOfAnotherUsersFileLoadsEmptyAndAPlainOneAsItStands)
{
    CConnectionParams record;
    record.linkPassword = u"secret";
    const ByteRun sealed = StoreBytes(record);

    // Another user: another key folder.
    TempDir otherHome;
    // From here on the first folder's key is out of reach. The sealed password then loads as
    // empty, but the record itself still loads without an error.
    ScopedEnvironment otherConfig("VELMORA_CONFIG_DIR", otherHome.Path().string());
    CConnectionParams foreign;
    ASSERT_EQ(LoadBytes(sealed, foreign), kArchiveFileOk);
    EXPECT_TRUE(foreign.linkPassword.IsEmpty());

    // A password that was stored unsealed is taken as it stands, so such files keep working.
    const ByteRun legacy = DefaultRecordUpToPhone(3).Text(u"plain pw").Text(u"");
    CConnectionParams plain;
    ASSERT_EQ(LoadBytes(legacy, plain), kArchiveFileOk);
    EXPECT_EQ(plain.linkPassword, u"plain pw");
}

// A hand-made older file: an array of two records with one class description.
ByteRun OlderConnectionFile()
{
    ArchiveBytes b;
    // A WORD count, then the class description; the class gets index 1, which the second record
    // names as 0x8001, class bit and index.
    b.Word(2).NewClass(1, "CLocationConnectionSettings");
    auto record = [&](std::u16string_view name, std::u16string_view id, uint32_t method, uint16_t address,
                      std::u16string_view ip) {
        b.Word(2).Text(name).DWord(method).Word(address).Word(5).DWord(20);
        for (uint32_t v :
             {3, 1, 4, 0, 2, 1, 1, 1, 1000, 1000}) { // port, mode, baud, bits, parity, stop, DTR, RTS
            b.DWord(v);
        }
        b.Text(ip).Word(502).DWord(1).Text(id);
    };
    record(u"Bench", u"{A-1}", 1, 7, u"10.0.0.1");
    b.Word(0x8001);
    record(u"Tower", u"{B-2}", 2, 9, u"10.0.0.2");
    return b;
}

TEST_F(ConnectionRecordsTest, OlderConnectionFileIsConverted)
{
    CConnectionHeader header;
    ASSERT_EQ(LoadBytes(OlderConnectionFile(), header, u"Connections.dat"), kArchiveFileOk);
    ASSERT_EQ(header.Connections().size(), 2u);
    const CConnectionParams& first = *header.Connections()[0];
    EXPECT_EQ(first.defaultConnection, 0u);
    EXPECT_EQ(first.name, u"Bench");
    EXPECT_EQ(first.idText, u"{A-1}");
    EXPECT_EQ(first.deviceAddress, 7);
    EXPECT_EQ(first.retryCount, 5);
    EXPECT_EQ(first.transmissionDelay, 20u);
    EXPECT_EQ(first.serialPort, 3u);
    EXPECT_EQ(first.transmissionModeIndex, 1u);
    EXPECT_EQ(first.baudIndex, 4u);
    EXPECT_EQ(first.dataBitsIndex, 0u);
    EXPECT_EQ(first.parityIndex, 2u);
    EXPECT_EQ(first.stopBitsIndex, 1u);
    EXPECT_EQ(first.dtr, 1u);
    EXPECT_EQ(first.rts, 1u);
    EXPECT_EQ(first.ipAddress, u"10.0.0.1");
    EXPECT_EQ(first.ipPort, 502);
    // The older file holds no 1024; the value is the new record's default.
    EXPECT_EQ(first.maxPacketSize, 1024);
    EXPECT_EQ(header.Connections()[1]->connectionMethod, kConnectionTcpIp);
    EXPECT_EQ(header.Connections()[1]->name, u"Tower");
}

TEST_F(ConnectionRecordsTest, OnlyTheExactOlderFileNameSelectsTheOlderForm)
{
    CConnectionHeader current;
    EXPECT_EQ(LoadBytes(OlderConnectionFile(), current, u"Connections2.dat"), kArchiveFileUnreadable);
    CConnectionHeader otherCase;
    // The name is compared with its case; the older bytes are then read as the newer form and
    // fail.
    EXPECT_EQ(LoadBytes(OlderConnectionFile(), otherCase, u"connections.dat"), kArchiveFileUnreadable);

    // The older name always means the older form, even over a file of the newer one.
    CConnectionHeader stored;
    stored.Append(std::make_unique<CConnectionParams>());
    CConnectionHeader older;
    // The DWORD count 1 reads here as a WORD count of 1 and a zero WORD in the place of the class
    // reference, so no record results.
    LoadBytes(StoreBytes(stored), older, u"Connections.dat");
    EXPECT_TRUE(older.Connections().empty());
}

TEST_F(ConnectionRecordsTest, OlderFileWithAnotherClassFails)
{
    // This class is registered with schema 2, so the failure comes from its not belonging in the
    // older list.
    const ByteRun bytes = ArchiveBytes().Word(1).NewClass(2, "CConnectionParams").Append(DefaultRecord());
    CConnectionHeader header;
    EXPECT_EQ(LoadBytes(bytes, header, u"Connections.dat"), kArchiveFileUnreadable);
    EXPECT_TRUE(header.Connections().empty());
}

TEST_F(ConnectionRecordsTest, CutListKeepsTheRecordsReadSoFar)
{
    CConnectionHeader stored;
    stored.Append(std::make_unique<CConnectionParams>());
    stored.Append(std::make_unique<CConnectionParams>());
    ByteRun bytes = StoreBytes(stored);
    // An empty text takes 4 bytes, so the cut leaves 1 byte of the second record's last one. That
    // record is incomplete and isn't added; the first stays.
    bytes.resize(bytes.size() - 3);
    CConnectionHeader loaded;
    EXPECT_EQ(LoadBytes(bytes, loaded, u"Connections2.dat"), kArchiveFileUnreadable);
    EXPECT_EQ(loaded.Connections().size(), 1u);
}

TEST_F(ConnectionRecordsTest, FactoryDefaultSerialKeepsTheOtherFields)
{
    CConnectionParams record;
    record.connectionMethod = kConnectionTcpIp;
    record.ipAddress = u"192.168.0.9";
    record.ipPort = 4001;
    record.name = u"Telemetry";
    record.baudIndex = 4;
    record.retryCount = 9;
    record.maxPacketSize = 64;
    record.deviceAddress = 3;
    EXPECT_FALSE(record.IsFactoryDefaultSerial());
    record.SetFactoryDefaultSerial();
    EXPECT_TRUE(record.IsFactoryDefaultSerial());
    EXPECT_EQ(record.connectionMethod, kConnectionTcpIp);
    EXPECT_EQ(record.ipAddress, u"192.168.0.9");
    EXPECT_EQ(record.ipPort, 4001);
    EXPECT_EQ(record.name, u"Telemetry");
    // The reset covers more than the line settings: retries go from 9 to 3 and the packet size
    // from 64 to 1024, while method, IP address, port and name stay.
    EXPECT_EQ(record.retryCount, 3);
    EXPECT_EQ(record.maxPacketSize, 1024);
}

TEST(ParseIpAddressTest, SplitsAtDots)
{
    // Missing or non-numeric parts give 0, digits before a letter count (12x is 12), a fifth part
    // is ignored, and values aren't held to 255.
    const std::tuple<const char16_t*, int, int, int, int> cases[] = {
        {u"192.168.1", 192, 168, 1, 0}, {u"10.0.0.1.7", 10, 0, 0, 1}, {u"", 0, 0, 0, 0},
        {u"12x.y.3", 12, 0, 3, 0},      {u"999.1.2.3", 999, 1, 2, 3},
    };
    for (const auto& [text, a, b, c, d] : cases) {
        // Starts at -1, so an output that isn't written shows up.
        int out[4] = {-1, -1, -1, -1};
        ParseIpAddress(CWideString(text), out[0], out[1], out[2], out[3]);
        // The extra parentheses keep the macro from splitting the braced list at its commas.
        EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{a, b, c, d}))
            << CWideString(text).ToUtf8();
    }
}

} // namespace
