#include "ArchiveTestSupport.h"

#include "sitedb/CLocationHeader.h"
#include "support/ScopedEnvironment.h"

namespace {

// A site record of version 7 with default fields and the given name, lists empty.
ArchiveBytes DefaultSiteFields(std::u16string_view name)
{
    ArchiveBytes b;
    b.Word(7).Text(name).Double(0).Double(0).Double(0);
    b.DWord(0).Text(u"").DWord(0).Text(u"").DWord(10).DWord(0).DWord(38).Text(u"").DWord(0);
    b.Word(0).Word(0).Text(u"").Word(0).Word(0);
    return b;
}

std::unique_ptr<CLocation> Site(const char16_t* name)
{
    auto site = std::make_unique<CLocation>();
    site->name = name;
    return site;
}

class SiteDatabaseTest : public ::testing::Test
{
protected:
    ScopedEnvironment m_tz{"TZ", "UTC"};
};

TEST_F(SiteDatabaseTest, EmptyDatabaseIsTwoZeroBytes)
{
    CLocationHeader header;
    EXPECT_BYTES(StoreBytes(header), ArchiveBytes().Hex("00 00"));
}

TEST_F(SiteDatabaseTest, DefaultSiteAloneIs119Bytes)
{
    CLocationHeader header;
    header.locations.push_back(Site(u"Default Site"));
    const ByteRun bytes = StoreBytes(header);
    EXPECT_EQ(bytes.size(), 119u);
    EXPECT_BYTES(bytes,
                 ArchiveBytes().Word(1).NewClass(1, "CLocation").Append(DefaultSiteFields(u"Default Site")));
}

TEST_F(SiteDatabaseTest, ObjectNumberingRunsThroughNestedObjects)
{
    CLocationHeader header;
    header.locations.push_back(Site(u"A"));
    header.locations.push_back(Site(u"B"));
    header.locations.push_back(Site(u"C"));
    CLocationNote note;
    note.dateTime = COleDateTime(45000.5, COleDateTime::kValid);
    note.text = u"n";
    header.locations[1]->AddNote(note);
    header.locations[2]->AddNote(note);
    const ByteRun bytes = StoreBytes(header);

    // Site 1: class 1, object 2; site 2: object 3, note class 4, note 5; site 3: object 6, its note 04 80.
    const ByteRun noteRecord = ArchiveBytes().Word(1).DWord(0).Double(45000.5).Text(u"n");
    ArchiveBytes expected;
    expected.Word(3).NewClass(1, "CLocation").Append(DefaultSiteFields(u"A"));
    auto withNote = [&](std::u16string_view name, const ByteRun& noteReference) {
        ArchiveBytes site;
        site.Word(7).Text(name).Double(0).Double(0).Double(0);
        site.DWord(0).Text(u"").DWord(0).Text(u"").DWord(10).DWord(0).DWord(38).Text(u"").DWord(0);
        site.Word(1).Append(noteReference).Append(noteRecord).Word(0).Text(u"").Word(0).Word(0);
        return site.Get();
    };
    expected.Word(0x8001).Append(withNote(u"B", ArchiveBytes().NewClass(1, "CLocationNote")));
    expected.Word(0x8001).Append(withNote(u"C", ArchiveBytes().Hex("04 80")));
    EXPECT_BYTES(bytes, expected);

    CLocationHeader loaded;
    ASSERT_EQ(LoadBytes(bytes, loaded), kArchiveFileOk);
    ASSERT_EQ(loaded.locations.size(), 3u);
    ASSERT_EQ(loaded.locations[2]->notes.size(), 1u);
    EXPECT_EQ(loaded.locations[2]->notes[0]->text, u"n");
    EXPECT_BYTES(StoreBytes(loaded), bytes);
}

TEST_F(SiteDatabaseTest, FullSiteRoundTripsByteForByte)
{
    CLocationHeader header;
    auto site = Site(u"Well 7");
    site->group = u"North";
    site->longitude = -104.5;
    site->latitude = 40.25;
    site->elevation = 5280;
    site->reserved1 = 11;
    site->reserved2 = u"r2";
    site->reserved3 = 33;
    site->reserved4 = u"r4";
    site->reserved5 = 55;
    site->legacyEntries = {{1, 2, 3}, {0xFFFF, 0x8000, 7}, {9, 8, 7}};
    site->elevationUnit = 35;
    site->photo = u"well7.jpg";
    CConnectionParams connection;
    connection.name = u"Cable";
    site->AddConnection(connection);
    CLocationLogFile logFile;
    logFile.fileName = u"Level_2024-05-01.vml";
    site->AddLogFile(logFile);
    site->connectionIds = {u"{1111}", u"{2222}"};
    header.locations.push_back(std::move(site));
    const ByteRun bytes = StoreBytes(header);

    CLocationHeader loaded;
    ASSERT_EQ(LoadBytes(bytes, loaded), kArchiveFileOk);
    const CLocation& back = *loaded.locations[0];
    EXPECT_EQ(back.group, u"North");
    EXPECT_EQ(back.latitude, 40.25);
    ASSERT_EQ(back.legacyEntries.size(), 3u);
    EXPECT_EQ(back.legacyEntries[1], (LegacyLocationEntry{0xFFFF, 0x8000, 7}));
    EXPECT_EQ(back.connections[0]->name, u"Cable");
    EXPECT_EQ(back.logFiles[0]->fileName, u"Level_2024-05-01.vml");
    EXPECT_EQ(back.connectionIds[1], u"{2222}");
    EXPECT_BYTES(StoreBytes(loaded), bytes);
}

TEST_F(SiteDatabaseTest, LegacyEntriesKeepTheirFileBytes)
{
    const ByteRun entries = ArchiveBytes().Hex("01 02 03 04 05 06 A1 A2 A3 A4 A5 A6 F1 F2 F3 F4 F5 F6");
    ArchiveBytes file;
    file.Word(1).NewClass(1, "CLocation").Word(7).Text(u"S").Double(0).Double(0).Double(0);
    file.DWord(0).Text(u"").DWord(0).Text(u"").DWord(10).DWord(3).Append(entries);
    file.DWord(38).Text(u"").DWord(0).Word(0).Word(0).Text(u"").Word(0).Word(0);

    CLocationHeader header;
    ASSERT_EQ(LoadBytes(file, header), kArchiveFileOk);
    EXPECT_BYTES(StoreBytes(header), file.Get());
    CLocation copy(*header.locations[0]);
    EXPECT_EQ(copy.legacyEntries, header.locations[0]->legacyEntries);
}

TEST_F(SiteDatabaseTest, VersionOneRecordStoresBackWithAllItems)
{
    ArchiveBytes file;
    file.Word(1).NewClass(1, "CLocation").Word(1).Text(u"Old").Double(1).Double(2).Double(3);
    file.DWord(0).Text(u"").DWord(0).Text(u"").DWord(10).DWord(0);
    CLocationHeader header;
    ASSERT_EQ(LoadBytes(file, header), kArchiveFileOk);
    const CLocation& site = *header.locations[0];
    EXPECT_EQ(site.version, 1);
    EXPECT_EQ(site.elevationUnit, 38u);
    EXPECT_TRUE(site.group.IsEmpty());
    EXPECT_EQ(site.kind, 0u);
    EXPECT_EQ(site.elevation, 3.0);

    ArchiveBytes expected;
    expected.Word(1).NewClass(1, "CLocation").Word(7).Text(u"Old").Double(1).Double(2).Double(3);
    expected.DWord(0).Text(u"").DWord(0).Text(u"").DWord(10).DWord(0).DWord(38).Text(u"").DWord(0);
    expected.Word(0).Word(0).Text(u"").Word(0).Word(0);
    EXPECT_BYTES(StoreBytes(header), expected.Get());
}

TEST_F(SiteDatabaseTest, NullNameInAnyCaseLoadsAsDefaultSite)
{
    for (const char16_t* name : {u"NULL", u"null", u"Null"}) {
        CLocationHeader header;
        header.locations.push_back(Site(name));
        CLocationHeader loaded;
        ASSERT_EQ(LoadBytes(StoreBytes(header), loaded), kArchiveFileOk);
        EXPECT_EQ(loaded.locations[0]->name, u"Default Site");
    }
}

TEST_F(SiteDatabaseTest, LookupsIgnoreCaseAndReturnTheFirst)
{
    CLocationHeader header;
    CLocation* found = reinterpret_cast<CLocation*>(1);
    EXPECT_EQ(header.FindLocation(u"x", found), 0);
    EXPECT_EQ(found, nullptr);

    header.locations.push_back(Site(u"River"));
    header.locations.back()->elevation = 1;
    header.locations.push_back(Site(u"RIVER"));
    header.locations.back()->elevation = 2;
    auto group = Site(u"*");
    group->group = u"Basin";
    group->kind = kLocationKindSiteGroup;
    header.locations.push_back(std::move(group));

    ASSERT_EQ(header.FindLocation(u"river", found), 1);
    EXPECT_EQ(found->elevation, 1.0);
    CLocation copy;
    ASSERT_EQ(header.GetLocationCopy(u"rIvEr", copy), 1);
    EXPECT_EQ(copy.elevation, 1.0);
    EXPECT_TRUE(header.SiteExists(u"river"));
    EXPECT_FALSE(header.SiteExists(u"*"));
    EXPECT_TRUE(header.SiteGroupExists(u"basin"));
    EXPECT_FALSE(header.SiteGroupExists(u"River"));
    EXPECT_TRUE(header.locations[2]->IsSiteGroupRecord());
}

TEST_F(SiteDatabaseTest, CopiesAreDeep)
{
    CLocation site;
    CLocationNote note;
    note.text = u"first";
    site.AddNote(note);
    CConnectionParams connection;
    connection.name = u"Cable";
    site.AddConnection(connection);
    site.version = 3;

    CLocation copy;
    copy.AddNote(note);
    copy.connectionIds = {u"old"};
    copy = site;
    ASSERT_EQ(copy.notes.size(), 1u);
    EXPECT_TRUE(copy.connectionIds.empty());
    EXPECT_EQ(copy.version, CLocation::kVersion); // the record version is not copied
    copy.notes[0]->text = u"changed";
    copy.connections[0]->name = u"Other";
    EXPECT_EQ(site.notes[0]->text, u"first");
    EXPECT_EQ(site.connections[0]->name, u"Cable");
}

TEST_F(SiteDatabaseTest, ConnectionsByName)
{
    CLocation site;
    CConnectionParams kept;
    kept.name = u"Modem";
    kept.phoneNumber = u"555";
    kept.serialPort = 6;
    site.AddConnection(kept);
    EXPECT_TRUE(site.HasConnection(u"MODEM"));

    CConnectionParams out;
    out.phoneNumber = u"untouched";
    EXPECT_EQ(site.GetConnectionByName(u"", out), 0);
    EXPECT_EQ(site.GetConnectionByName(u"modem", out), 1);
    EXPECT_EQ(out.serialPort, 6u);
    EXPECT_EQ(out.phoneNumber, u"untouched");
    EXPECT_EQ(site.GetConnectionByName(u"missing", out), 1);

    CConnectionParams update;
    update.name = u"Modem";
    update.serialPort = 9;
    update.phoneNumber = u"999";
    EXPECT_EQ(site.UpdateConnectionByName(u"modem", update), 1);
    EXPECT_EQ(site.connections[0]->serialPort, 9u);
    EXPECT_EQ(site.connections[0]->phoneNumber, u"555");
}

TEST_F(SiteDatabaseTest, LogFilesAndConnectionIds)
{
    CLocation site;
    CLocationLogFile logFile;
    logFile.fileName = u"A.vml";
    site.AddLogFile(logFile);
    site.AddLogFile(logFile);
    EXPECT_TRUE(site.HasLogFile(u"a.VML"));
    EXPECT_EQ(site.RemoveLogFile(u"a.vml"), 1);
    EXPECT_EQ(site.logFiles.size(), 1u);

    EXPECT_EQ(site.RemoveStringListEntry(u"{1}"), 0);
    site.connectionIds = {u"{a}", u"{b}"};
    EXPECT_EQ(site.RemoveStringListEntry(u""), 0);
    EXPECT_EQ(site.RemoveStringListEntry(u"{x}"), 1);
    EXPECT_EQ(site.connectionIds.size(), 2u);
    EXPECT_EQ(site.RemoveStringListEntry(u"{A}"), 1);
    EXPECT_EQ(site.connectionIds, (std::vector<CWideString>{u"{b}"}));
}

} // namespace
