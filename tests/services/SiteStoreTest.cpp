/*
 * Exercises the store that keeps sites, their groups, connections, log files, notes and photos in
 * Locations.dat, along with the small file of coordinate units. Tests usually write the database
 * directly through the archive functions, run one or more store operations and read the file back,
 * so results are checked on disk and not only through the store. Names are matched without regard
 * to letter case, and much of the code pins down what that means for duplicates and for records
 * that differ only in case. Another large part covers damage: a database that cannot be read whole
 * stays as it is, its bytes are copied beside it, and the user is told once for each damage.
 * Tables of cases feed shared test bodies, and the notifier and message sinks record what views
 * and user would have seen.
 */
#include "StoreTestSupport.h"
#include "foundation/ErrorLog.h"

#include "services/CSiteStore.h"
#include "services/StoreResultCodes.h"
#include "sitedb/ArchiveFile.h"

#include "support/RecordingMessageSink.h"
#include "support/RecordingViewNotifier.h"
#include "support/TestDataFolder.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The store is never handed the notifier, yet its messages arrive there. Members are destroyed in
// reverse order, so declaring the notifier first lets it outlive the store.
class SiteStoreTest : public StoreTest
{
protected:
    fs::path DatabaseFile() const { return ConfigurationFolder() / "Locations.dat"; }

    // Goes through the store, so it is a read with side effects: on a missing or empty database it
    // creates the default site and tells the views.
    std::vector<CWideString> Names(bool skipGroups = false, bool skipDefault = false)
    {
        std::vector<CWideString> names;
        EXPECT_EQ(store.GetSiteNames(names, skipGroups, skipDefault), kStoreOk);
        return names;
    }

    static CLocation Site(const char16_t* name, const char16_t* group = u"")
    {
        CLocation site;
        site.name = name;
        site.group = group;
        return site;
    }

    // Writes the database file directly, records in the given order.
    void WriteDatabase(std::vector<CLocation> records)
    {
        // Bypasses the store, so neither the default site nor the duplicate checks interfere. That
        // is the only way here to get case variants and empty databases onto the disk.
        CLocationHeader header;
        for (auto& record : records) {
            header.locations.push_back(std::make_unique<CLocation>(record));
        }
        fs::create_directories(ConfigurationFolder());
        ASSERT_EQ(SaveObjectToFile(DatabaseFile(), header), kArchiveFileOk);
    }

    // Reads the file without the store and so shows every record, including those LoadSites leaves
    // out.
    CLocationHeader StoredDatabase()
    {
        CLocationHeader header;
        EXPECT_EQ(LoadObjectFromFile(DatabaseFile(), header), kArchiveFileOk);
        return header;
    }

    RecordingViewNotifier notifier;
    CSiteStore store;
};

TEST_F(SiteStoreTest, FirstReadCreatesTheDefaultSiteAndTellsTheViews)
{
    EXPECT_EQ(Names(), std::vector<CWideString>{u"Default Site"});

    // Compared byte for byte with a reference file, so a change in the archive format shows even
    // if the store could still read its own output.
    const fs::path golden = TestDataFolder() / "services" / "DefaultSiteOnly.dat";
    EXPECT_EQ(FileBytes(DatabaseFile()), FileBytes(golden));
    EXPECT_EQ(FileBytes(DatabaseFile()).size(), 119u);

    EXPECT_EQ(notifier.dashboardRefills, 1);
    ASSERT_EQ(notifier.treeRequests.size(), 1u);
    // The request must not be null here: one added site is announced as a single tree item, with
    // the same text as key.
    const MyDataTreeRefreshRequest_s& request = *notifier.treeRequests[0];
    EXPECT_EQ(request.actionCode, 5u);
    EXPECT_EQ(request.parentKind, 5u);
    EXPECT_EQ(request.parentName, u"Site Data");
    EXPECT_EQ(request.itemKind, 7u);
    EXPECT_EQ(request.itemText, u"Default Site");
    EXPECT_EQ(request.itemKey, u"Default Site");

    // The site is there now: nothing more is written or told.
    EXPECT_EQ(Names(), std::vector<CWideString>{u"Default Site"});
    EXPECT_EQ(notifier.treeRequests.size(), 1u);
}

TEST_F(SiteStoreTest, AnEmptyDatabaseGetsTheDefaultSite)
{
    // The file exists but holds no record, which has to end the same way as having no file at all.
    WriteDatabase({});
    EXPECT_EQ(Names(), std::vector<CWideString>{u"Default Site"});
    EXPECT_EQ(StoredDatabase().locations.size(), 1u);
}

TEST_F(SiteStoreTest, TheDefaultSiteIsAddedWhereItIsMissing)
{
    // The file and the caller's list start out different, "North" on disk and "South" in memory,
    // so the checks can tell that the default site is appended to each without mixing them.
    WriteDatabase({Site(u"North")});
    CLocationHeader header;
    header.locations.push_back(std::make_unique<CLocation>(Site(u"South")));
    EXPECT_EQ(store.EnsureDefaultSite(&header), kStoreOk);
    ASSERT_EQ(header.locations.size(), 2u);
    EXPECT_EQ(header.locations[1]->name, u"Default Site");
    EXPECT_EQ(Names(), (std::vector<CWideString>{u"North", u"Default Site"}));
    EXPECT_EQ(notifier.treeRequests.size(), 1u);

    // A null list is allowed and leaves only the database to look after. As both places have the
    // default site by now, none of these calls adds or announces anything.
    EXPECT_EQ(store.EnsureDefaultSite(nullptr), kStoreOk);
    EXPECT_EQ(store.EnsureDefaultSite(&header), kStoreOk);
    EXPECT_EQ(header.locations.size(), 2u);
    EXPECT_EQ(notifier.treeRequests.size(), 1u);
    EXPECT_EQ(notifier.dashboardRefills, 1);
}

TEST_F(SiteStoreTest, DamagedAndUnreadableDatabasesAreReportedAndKept)
{
    fs::create_directories(ConfigurationFolder());
    WriteBytes(DatabaseFile(), {0x05, 0x00, 0xFF});
    std::vector<CWideString> names;
    EXPECT_EQ(store.GetSiteNames(names, false, false), kStoreUnableToRead);
    // AddSiteRecord reports this failure as 1, while the other operations return the store's read
    // error.
    EXPECT_EQ(store.AddSiteRecord(Site(u"North")), 1);
    // Both names are filled in, because an empty one would be refused as an invalid parameter
    // before the damage came into play.
    EXPECT_EQ(store.UpdateSiteConnection(u"North", u"Old", CConnectionParams()), kStoreUnableToRead);
    EXPECT_EQ(FileBytes(DatabaseFile()), (std::vector<uint8_t>{0x05, 0x00, 0xFF}));
    EXPECT_TRUE(names.empty());

    fs::remove(DatabaseFile());
    // A directory in the file's place cannot be opened as a file, which gives a different code
    // from content that opens but does not read.
    fs::create_directories(DatabaseFile());
    EXPECT_EQ(store.GetSiteNames(names, false, false), kStoreCannotOpen);
    EXPECT_TRUE(notifier.treeRequests.empty());
}

// One way to spoil a valid database: the function changes the bytes in place, and the name ends up
// in the test's name.
struct DatabaseDamage
{
    const char* name;
    void (*damage)(std::vector<uint8_t>& bytes);
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failing case would be printed as raw bytes.
void PrintTo(const DatabaseDamage& damage, std::ostream* out)
{
    *out << damage.name;
}

// The count is the file's first word; the second record begins with the class index 0x8001.
const DatabaseDamage kDatabaseDamages[] = {
    {"count 0", [](std::vector<uint8_t>& b) { b[0] = 0; }},
    {"count one short", [](std::vector<uint8_t>& b) { b[0] = 1; }},
    {"count one more", [](std::vector<uint8_t>& b) { b[0] = 3; }},
    {"count far too large", [](std::vector<uint8_t>& b) { b[0] = 0xFE; }},
    {"truncated", [](std::vector<uint8_t>& b) { b.erase(b.end() - 9, b.end()); }},
    {"a byte flipped in a record",
     [](std::vector<uint8_t>& b) {
         // The class index 0x8001 lies in the file low byte first. The search takes the last
         // match, so an earlier chance occurrence of the pair is passed over; the flip then turns
         // 0x01 into 0x07, an index of 0x8007.
         const std::vector<uint8_t> tag{0x01, 0x80};
         const auto second = std::find_end(b.begin(), b.end(), tag.begin(), tag.end());
         ASSERT_NE(second, b.end());
         *second ^= 0x06;
     }},
};

// Runs each test once for every entry of kDatabaseDamages, on a database of two sites that was
// valid until the damage was applied.
class SiteStoreDamageTest : public SiteStoreTest, public ::testing::WithParamInterface<DatabaseDamage>
{
protected:
    // Records each box with what the database and its damaged copy held at the moment it was shown.
    class DamageBoxSink : public RecordingMessageSink
    {
    public:
        explicit DamageBoxSink(fs::path database) : m_database(std::move(database)) {}
        // Takes both snapshots before passing the request on, which proves the order: by the time
        // the user reads that a copy is kept, the copy is already complete.
        int Show(const MessageBoxRequest& request) override
        {
            std::lock_guard lock(m_mutex);
            databaseAtBox.push_back(FileBytes(m_database));
            // Looks at the first copy only; a ".damaged-2" made later is not captured here.
            copyAtBox.push_back(FileBytes(m_database.string() + ".damaged"));
            return RecordingMessageSink::Show(request);
        }
        // Entry i of both lists belongs to the box at index i of Requests().
        std::vector<std::vector<uint8_t>> databaseAtBox;
        std::vector<std::vector<uint8_t>> copyAtBox;

    private:
        std::mutex m_mutex;
        fs::path m_database;
    };

    // A database of two sites with the damage applied; its bytes.
    std::vector<uint8_t> WriteDamagedDatabase()
    {
        // Two records are needed, since the damages lower and raise the count of 2 and look for
        // the start of a second record.
        WriteDatabase({Site(u"North"), Site(u"South")});
        std::vector<uint8_t> bytes = FileBytes(DatabaseFile());
        // Confirms that the count sits in the first byte, which the count damages overwrite.
        EXPECT_EQ(bytes[0], 2u);
        GetParam().damage(bytes);
        WriteBytes(DatabaseFile(), bytes);
        return bytes;
    }
    // The suffix is appended to the full file name, giving "Locations.dat.damaged" and not a
    // changed extension.
    fs::path Copy(const char* suffix = ".damaged") const { return DatabaseFile().string() + suffix; }
    std::string ErrorLog() const
    {
        std::ifstream log(GetErrorLogPath().ToUtf8());
        return {std::istreambuf_iterator<char>(log), {}};
    }
    std::string BoxText(const fs::path& copy) const
    {
        return "The site database \"" + DatabaseFile().string() +
               "\" cannot be read whole and is left as it is. A copy of it is kept as \"" + copy.string() +
               "\".";
    }
};

// The store never writes over a database it cannot read whole: its bytes are kept beside it, named in
// the error log and in one box, before anything else happens, and every operation fails.
TEST_P(SiteStoreDamageTest, TheDatabaseStaysAsItIsAndItsBytesAreKeptAndNamedInOneBox)
{
    const std::vector<uint8_t> damaged = WriteDamagedDatabase();
    // Has to exist before the first operation: the box comes only once, and a sink made later
    // would miss it.
    DamageBoxSink boxes(DatabaseFile());
    std::vector<CWideString> names;
    EXPECT_EQ(store.GetSiteNames(names, false, false), kStoreUnableToRead);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(store.AddSiteRecord(Site(u"East")), 1);
    // The last argument allows a new site to be created, and even so nothing is written.
    EXPECT_EQ(store.AddLogFileToSite(u"North", CLocationLogFile(), 1), kStoreUnableToRead);
    CLocationHeader header;
    EXPECT_EQ(store.LoadSites(header, 0), kStoreUnableToRead);

    EXPECT_EQ(FileBytes(DatabaseFile()), damaged);
    EXPECT_EQ(FileBytes(Copy()), damaged);
    // Four operations ran into the same damage, yet there is one copy and one box.
    EXPECT_FALSE(fs::exists(Copy(".damaged-2")));
    const std::vector<MessageBoxRequest> shown = boxes.Requests();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text.ToUtf8(), BoxText(Copy()));
    EXPECT_EQ(boxes.databaseAtBox[0], damaged);
    EXPECT_EQ(boxes.copyAtBox[0], damaged);
    const std::string log = ErrorLog();
    EXPECT_NE(log.find("kept as \"" + Copy().string() + "\""), std::string::npos) << log;
    // An unreadable database must not be taken for an empty one, which would have got the default
    // site and a tree request.
    EXPECT_TRUE(notifier.treeRequests.empty());
}

// A later run names the copy kept before and keeps no second one; another damage gets a copy of its own.
TEST_P(SiteStoreDamageTest, TheSameDamageIsKeptOnceAndAnotherDamageAgain)
{
    const std::vector<uint8_t> damaged = WriteDamagedDatabase();
    {
        DamageBoxSink boxes(DatabaseFile());
        // A new store has no memory of earlier damage and so plays the part of another program
        // run. The block also ends the first sink, leaving the second with only the boxes of the
        // second run.
        CSiteStore firstRun;
        CLocationHeader header;
        EXPECT_EQ(firstRun.LoadSites(header, 0), kStoreUnableToRead);
    }
    DamageBoxSink boxes(DatabaseFile());
    CSiteStore secondRun;
    CLocationHeader header;
    EXPECT_EQ(secondRun.LoadSites(header, 0), kStoreUnableToRead);
    // The second run can only know of the first copy from the disk, so it has to recognise the
    // bytes there instead of adding ".damaged-2".
    EXPECT_FALSE(fs::exists(Copy(".damaged-2")));

    std::vector<uint8_t> other = damaged;
    // One more byte is enough to make it another damage. The same store then has to tell the user
    // again, although it has already shown a box.
    other.push_back(0x5A);
    WriteBytes(DatabaseFile(), other);
    EXPECT_EQ(secondRun.LoadSites(header, 0), kStoreUnableToRead);
    EXPECT_EQ(FileBytes(Copy()), damaged);
    EXPECT_EQ(FileBytes(Copy(".damaged-2")), other);
    const std::vector<MessageBoxRequest> shown = boxes.Requests();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text.ToUtf8(), BoxText(Copy()));
    EXPECT_EQ(shown[1].text.ToUtf8(), BoxText(Copy(".damaged-2")));
}

// After the user deleted an older copy, the damage still in the file is found in the newest copy, which
// the box names, and no second copy of it is made.
TEST_F(SiteStoreTest, ADeletedOlderCopyLeavesTheNewestCopyTheOneThatCounts)
{
    fs::create_directories(ConfigurationFolder());
    const fs::path newest = DatabaseFile().string() + ".damaged-3";
    // Three different last bytes make three damages: 0xA1 goes to ".damaged", 0xB2 to ".damaged-2"
    // and 0xC3 to ".damaged-3". The file still holds the third when the loop ends.
    for (const uint8_t last : {0xA1, 0xB2, 0xC3}) {
        WriteBytes(DatabaseFile(), {0x05, 0x00, last});
        CSiteStore run;
        CLocationHeader header;
        EXPECT_EQ(run.LoadSites(header, 0), kStoreUnableToRead);
    }
    ASSERT_EQ(FileBytes(newest), (std::vector<uint8_t>{0x05, 0x00, 0xC3}));
    // Leaves a gap in the numbers. A search that stopped at the first missing number would not
    // reach ".damaged-3" and would make a needless copy at 2.
    fs::remove(DatabaseFile().string() + ".damaged-2");

    // Created after the loop, so it holds only what the last run shows.
    RecordingMessageSink boxes;
    CSiteStore run;
    CLocationHeader header;
    EXPECT_EQ(run.LoadSites(header, 0), kStoreUnableToRead);
    // Neither the gap is filled nor the next number used, because the bytes in the database
    // already equal those of copy 3.
    EXPECT_FALSE(fs::exists(DatabaseFile().string() + ".damaged-2"));
    EXPECT_FALSE(fs::exists(DatabaseFile().string() + ".damaged-4"));
    const std::vector<MessageBoxRequest> shown = boxes.Requests();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.ToUtf8().find("\"" + newest.string() + "\""), std::string::npos)
        << shown[0].text.ToUtf8();
}

// With no room for another copy (a thousand kept), the box says the database is left as it is.
TEST_F(SiteStoreTest, ADamageThatCannotBeKeptIsToldAndTheDatabaseLeftAsItIs)
{
    fs::create_directories(ConfigurationFolder());
    const std::vector<uint8_t> damaged{0x05, 0x00, 0xFF};
    WriteBytes(DatabaseFile(), damaged);
    // A single file with the last number is enough: the next number follows the highest one
    // present, not the count of copies. Its content differs from the damage, so it does not pass
    // for a copy of it.
    WriteBytes(DatabaseFile().string() + ".damaged-1000", {0x01});
    RecordingMessageSink boxes;
    EXPECT_EQ(store.AddSiteRecord(Site(u"North")), 1);
    EXPECT_EQ(FileBytes(DatabaseFile()), damaged);
    const std::vector<MessageBoxRequest> shown = boxes.Requests();
    ASSERT_EQ(shown.size(), 1u);
    // Without a copy the sentence naming one is dropped, both here and in the notice below, so the
    // user is not sent to a file that does not exist.
    EXPECT_EQ(shown[0].text.ToUtf8(), "The site database \"" + DatabaseFile().string() +
                                          "\" cannot be read whole and is left as it is.");
    EXPECT_EQ(store.DamagedDatabaseNotice().ToUtf8(),
              "The site database \"" + DatabaseFile().string() +
                  "\" is damaged and is left as it is, so no site can be added or changed. The help says how "
                  "to get the sites back.");
}

// Every failure while the damage is kept can say why: the notice names the database and its copy, and it
// goes once the database reads whole again.
TEST_F(SiteStoreTest, TheDamageNoticeLastsWhileTheDamagedDatabaseIsKept)
{
    // An empty notice means no damage is known; a store that has read nothing yet starts that way.
    EXPECT_TRUE(store.DamagedDatabaseNotice().IsEmpty());
    fs::create_directories(ConfigurationFolder());
    WriteBytes(DatabaseFile(), {0x05, 0x00, 0xFF});
    RecordingMessageSink boxes;
    EXPECT_EQ(store.AddSiteRecord(Site(u"North")), 1);
    const std::string expected =
        "The site database \"" + DatabaseFile().string() +
        "\" is damaged and is left as it is, so no site can be added or changed. A copy of it is kept as \"" +
        DatabaseFile().string() + ".damaged\". The help says how to get the sites back.";
    EXPECT_EQ(store.DamagedDatabaseNotice().ToUtf8(), expected);
    // The second failure shows no new box, but the notice has to remain available for callers that
    // want to explain it.
    EXPECT_EQ(store.AddSiteRecord(Site(u"North")), 1);
    EXPECT_EQ(store.DamagedDatabaseNotice().ToUtf8(), expected);

    // The user puts the damaged file aside: the next read makes a new database and the notice goes.
    fs::rename(DatabaseFile(), DatabaseFile().string() + ".aside");
    // With the file gone the store starts a new database, and the successful operation is what
    // clears the notice.
    EXPECT_EQ(store.AddSiteRecord(Site(u"North")), kStoreOk);
    EXPECT_TRUE(store.DamagedDatabaseNotice().IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(EachDamage, SiteStoreDamageTest, ::testing::ValuesIn(kDatabaseDamages),
                         [](const ::testing::TestParamInfo<DatabaseDamage>& info) {
                             std::string name;
                             for (const char c : std::string(info.param.name)) {
                                 // GoogleTest allows only letters, digits and underscores in these
                                 // names, so "count 0" becomes "count_0". The cast is needed
                                 // because isalnum is undefined for negative char values.
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

TEST_F(SiteStoreTest, ACaseVariantSiteKeepsItsRecordThroughChanges)
{
    // The variant carries a note and a log file, so losing or rebuilding its record during a write
    // would show.
    CLocation second = Site(u"NORTH");
    CLocationNote note;
    note.text = u"keep me";
    second.AddNote(note);
    second.AddLogFile(CLocationLogFile{});
    WriteDatabase({Site(u"Default Site"), Site(u"North"), second});

    // Callers see the first of the two...
    EXPECT_EQ(Names(), (std::vector<CWideString>{u"Default Site", u"North"}));
    CLocationHeader sites;
    EXPECT_EQ(store.LoadSites(sites, 0), kStoreOk);
    // Two of the three records come back: "NORTH" is left out as a repeat of "North".
    EXPECT_EQ(sites.locations.size(), 2u);

    // ...but a change writes back every record the file held.
    EXPECT_EQ(store.AddSiteRecord(Site(u"South")), kStoreOk);
    // The lower-case name matches both records, so each gets the note. The variant then has two,
    // its own still first.
    EXPECT_EQ(store.AddSiteNote(u"north", note), kStoreOk);
    const CLocationHeader stored = StoredDatabase();
    // Three records from before and the new "South". Had the store written back what LoadSites
    // returns, there would be only three.
    ASSERT_EQ(stored.locations.size(), 4u);
    EXPECT_EQ(stored.locations[1]->notes.size(), 1u);
    EXPECT_EQ(stored.locations[2]->name, u"NORTH");
    ASSERT_EQ(stored.locations[2]->notes.size(), 2u); // its own and the one added to the name
    EXPECT_EQ(stored.locations[2]->notes[0]->text, u"keep me");
    EXPECT_EQ(stored.locations[2]->logFiles.size(), 1u);
}

TEST_F(SiteStoreTest, AReadKeepsTheFirstRecordOfEachSiteNameAndOfEachGroupName)
{
    // A group record has "*" as its name and carries the group's name in the group field, so
    // repeats among groups have to be found by that field.
    const auto group = [](const char16_t* name) {
        CLocation record;
        record.name = u"*";
        record.kind = kLocationKindSiteGroup;
        record.group = name;
        return record;
    };
    // A site may carry the name of a group: sites and group records are told apart.
    WriteDatabase({Site(u"Default Site"), Site(u"North", u"Lakes"), group(u"Lakes"),
                   Site(u"NORTH", u"Rivers"), group(u"lakes"), Site(u"LAKES"), Site(u"north"),
                   group(u"Rivers"), group(u"RIVERS")});

    // Of nine records five stay. Dropped are "NORTH" and "north" after "North", the group "lakes"
    // after "Lakes" and the group "RIVERS" after "Rivers". The site "LAKES" stays, since only a
    // group record has that name before it.
    CLocationHeader sites;
    ASSERT_EQ(store.LoadSites(sites, 0), kStoreOk);
    struct Kept
    {
        const char16_t* name;
        const char16_t* group;
    };
    const Kept expected[] = {
        {u"Default Site", u""}, {u"North", u"Lakes"}, {u"*", u"Lakes"}, {u"LAKES", u""}, {u"*", u"Rivers"},
    };
    ASSERT_EQ(sites.locations.size(), std::size(expected));
    // Compared by position, so the order of the file has to survive as well.
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(sites.locations[i]->name, expected[i].name) << i;
        EXPECT_EQ(sites.locations[i]->group, expected[i].group) << i;
    }
    // The file keeps every record.
    EXPECT_EQ(StoredDatabase().locations.size(), 9u);
}

// Pairs one write with a way to count its effect, so a single test body can check all of them.
struct EveryRecordCase
{
    const char* what;
    // Returns 1 for success. The lambdas translate store codes into that; DeleteSiteNotes returns
    // 1 by itself, even though it empties two records.
    int (*operation)(CSiteStore&);
    size_t (*count)(const CLocation&); // what the operation changes in a record
    // The count in each record, not the sum of both. AddSiteNote ends at 2, the note already there
    // plus the new one.
    size_t expected;
};

// Each runs against a database of "North" (a note) and its case variant "NORTH" (a note).
const EveryRecordCase kEveryRecordCases[] = {
    {"AddSiteNote",
     [](CSiteStore& s) {
         CLocationNote note;
         note.text = u"flood";
         return s.AddSiteNote(u"north", note) == kStoreOk ? 1 : 0;
     },
     [](const CLocation& r) { return r.notes.size(); }, 2},
    {"DeleteSiteNotes", [](CSiteStore& s) { return s.DeleteSiteNotes(u"north"); },
     [](const CLocation& r) { return r.notes.size(); }, 0},
    {"AddSiteConnection",
     [](CSiteStore& s) {
         CConnectionParams connection;
         connection.name = u"Modem";
         return s.AddSiteConnection(u"north", connection) == kStoreOk ? 1 : 0;
     },
     [](const CLocation& r) { return r.connections.size(); }, 1},
    {"AddLogFileToSite",
     [](CSiteStore& s) {
         CLocationLogFile file;
         file.fileName = u"b.vml";
         // The last argument is 0, so no new site may be created: the file has to land in the
         // records that exist.
         return s.AddLogFileToSite(u"north", file, 0) == kStoreOk ? 1 : 0;
     },
     [](const CLocation& r) { return r.logFiles.size(); }, 1},
};

// A class of its own because a test class can carry only one parameter type, and the damage tests
// already use another.
class SiteStoreEveryRecord : public SiteStoreTest, public ::testing::WithParamInterface<EveryRecordCase>
{
};

TEST_P(SiteStoreEveryRecord, AWriteToANameReachesEveryRecordOfIt)
{
    CLocationNote note;
    note.text = u"old";
    CLocation first = Site(u"North");
    first.AddNote(note);
    CLocation variant = Site(u"NORTH");
    variant.AddNote(note);
    // The default site serves as the control: a write that reached every record in the database,
    // and not only those of the name, would show there.
    WriteDatabase({Site(u"Default Site"), first, variant});
    EXPECT_EQ(GetParam().operation(store), 1);
    const CLocationHeader stored = StoredDatabase();
    ASSERT_EQ(stored.locations.size(), 3u);
    EXPECT_EQ(GetParam().count(*stored.locations[1]), GetParam().expected);
    EXPECT_EQ(GetParam().count(*stored.locations[2]), GetParam().expected);
    EXPECT_EQ(stored.locations[0]->notes.size(), 0u);
}

// The case names are plain identifiers and can be used as test names unchanged.
INSTANTIATE_TEST_SUITE_P(EachWrite, SiteStoreEveryRecord, ::testing::ValuesIn(kEveryRecordCases),
                         [](const auto& info) { return std::string(info.param.what); });

// Only the second record has the file. The check therefore has to cover all records of the name
// before any is changed, or "North" would have got the file before the refusal.
TEST_F(SiteStoreTest, ADuplicateInACaseVariantRecordWritesNothing)
{
    CLocation variant = Site(u"NORTH");
    CLocationLogFile file;
    file.fileName = u"b.vml";
    variant.AddLogFile(file);
    WriteDatabase({Site(u"Default Site"), Site(u"North"), variant});
    EXPECT_EQ(store.AddLogFileToSite(u"north", file, 0), kStoreDuplicateName);
    const CLocationHeader stored = StoredDatabase();
    EXPECT_EQ(stored.locations[1]->logFiles.size(), 0u);
}

// An operation that has to be refused because of a name already in use. In the group rename
// "Other" does not even exist: the clash of the new name alone decides the result.
struct DuplicateCase
{
    const char* what;
    int (*operation)(CSiteStore&);
};

// Each runs against a database of "Default Site", "North" (group "Hills", connection "Modem",
// file "a.vml") and the group record of "Hills".
const DuplicateCase kDuplicateCases[] = {
    {"group named like a site's group", [](CSiteStore& s) { return s.AddSiteGroup(u"hills"); }},
    {"group named like a group record", [](CSiteStore& s) { return s.AddSiteGroup(u"HILLS"); }},
    {"site named like a site",
     [](CSiteStore& s) {
         CLocation site;
         site.name = u"north";
         return s.AddSiteRecord(site);
     }},
    {"rename to a group in use", [](CSiteStore& s) { return s.RenameSiteGroup(u"Other", u"hills"); }},
    {"connection named like one of the site",
     [](CSiteStore& s) {
         CConnectionParams connection;
         connection.name = u"MODEM";
         return s.AddSiteConnection(u"North", connection);
     }},
    {"connection renamed in letter case only",
     [](CSiteStore& s) {
         // A connection's own old name counts as taken too, so "Modem" cannot become "MODEM" by an
         // update.
         CConnectionParams connection;
         connection.name = u"MODEM";
         return s.UpdateSiteConnection(u"North", u"Modem", connection);
     }},
    {"log file filed twice",
     [](CSiteStore& s) {
         CLocationLogFile file;
         file.fileName = u"A.VML";
         return s.AddLogFileToSite(u"North", file, 0);
     }},
};

TEST_F(SiteStoreTest, DuplicateNamesAreRefusedAndNothingIsWritten)
{
    CLocation north = Site(u"North", u"Hills");
    CConnectionParams modem;
    modem.name = u"Modem";
    north.AddConnection(modem);
    CLocationLogFile file;
    file.fileName = u"a.vml";
    north.AddLogFile(file);
    // "Hills" appears twice on purpose, as the group of a site and as a group record, for the
    // first two cases look for one each.
    CLocation group = Site(u"*", u"Hills");
    group.kind = kLocationKindSiteGroup;
    WriteDatabase({Site(u"Default Site"), north, group});
    const std::vector<uint8_t> before = FileBytes(DatabaseFile());

    for (const DuplicateCase& c : kDuplicateCases) {
        // All cases share one database, which works only as long as none of them writes; comparing
        // the bytes after each one names the case that did.
        EXPECT_EQ(c.operation(store), kStoreDuplicateName) << c.what;
        EXPECT_EQ(FileBytes(DatabaseFile()), before) << c.what;
    }
}

// The database is read again only when its bytes changed since the fingerprint, whoever wrote them: a
// change of the same length written behind the store's back counts as well.
TEST_F(SiteStoreTest, ALoadWhenChangedReadsOnlyADatabaseWhoseBytesChanged)
{
    WriteDatabase({Site(u"Well 1"), Site(u"Well 2")});
    // Zero means that nothing was read yet, so the first call has to load. A real fingerprint is
    // expected not to be zero, or it would be mistaken for this.
    uint64_t fingerprint = 0;
    bool changed = false;
    CLocationHeader header;
    ASSERT_EQ(store.LoadSitesWhenChanged(header, 0, fingerprint, changed), kStoreOk);
    EXPECT_TRUE(changed);
    EXPECT_NE(fingerprint, 0u);
    ASSERT_EQ(header.locations.size(), 2u);

    // An empty list goes in and has to come out empty: when nothing changed the caller's list is
    // left alone and must not be read as the content of the database.
    CLocationHeader untouched;
    const uint64_t first = fingerprint;
    ASSERT_EQ(store.LoadSitesWhenChanged(untouched, 0, fingerprint, changed), kStoreOk);
    EXPECT_FALSE(changed);
    EXPECT_TRUE(untouched.locations.empty());
    EXPECT_EQ(fingerprint, first);

    // "Well 2" becomes "Well 3", which keeps the file's length, so a comparison by size would miss
    // it.
    WriteDatabase({Site(u"Well 1"), Site(u"Well 3")});
    ASSERT_EQ(store.LoadSitesWhenChanged(header, 0, fingerprint, changed), kStoreOk);
    EXPECT_TRUE(changed);
    // The list already held two sites from the first load. Still two means that a load replaces
    // the content and does not append to it.
    ASSERT_EQ(header.locations.size(), 2u);
    EXPECT_EQ(header.locations[1]->name, u"Well 3");
    EXPECT_NE(fingerprint, first);

    // Without a fingerprint the database is read whatever it holds.
    fingerprint = 0;
    ASSERT_EQ(store.LoadSitesWhenChanged(header, 1, fingerprint, changed), kStoreOk);
    EXPECT_TRUE(changed);
}

TEST_F(SiteStoreTest, GroupsAreAddedRenamedAndRemoved)
{
    ASSERT_EQ(store.AddSiteRecord(Site(u"North", u"Hills")), kStoreOk);
    // Filed under "hills" while the first site has "Hills", so the rename below has to reach both
    // spellings.
    ASSERT_EQ(store.AddSiteRecord(Site(u"Ridge", u"hills")), kStoreOk);
    ASSERT_EQ(store.AddSiteGroup(u"Coast"), kStoreOk);
    EXPECT_EQ(store.IsGroupNameInUse(u"COAST"), 1);
    EXPECT_EQ(store.IsGroupNameInUse(u"Plains"), 0);
    EXPECT_EQ(store.AddSiteGroup(u""), kStoreInvalidParameter);

    // The old name matches in any letter case: "Ridge", filed under "hills", moves to "Uplands" as
    // well.
    EXPECT_EQ(store.RenameSiteGroup(u"HILLS", u"Uplands"), kStoreOk);
    CLocation site;
    ASSERT_EQ(store.GetSite(u"ridge", site), kStoreOk);
    EXPECT_EQ(site.group, u"Uplands");

    // Despite its name this sets the site's group: the removal of "Coast" below then clears it
    // again.
    EXPECT_EQ(store.SetSiteText(u"North", u"Coast"), 1);
    // Removing a group takes away its record and empties the group of its sites, but the sites
    // themselves stay.
    EXPECT_EQ(store.RemoveSiteGroup(u"Coast"), 1);
    ASSERT_EQ(store.GetSite(u"North", site), kStoreOk);
    EXPECT_EQ(site.group, u"");
    EXPECT_EQ(Names(), (std::vector<CWideString>{u"Default Site", u"North", u"Ridge"}));
    EXPECT_EQ(Names(false, true), (std::vector<CWideString>{u"North", u"Ridge"}));

    // The group is added again so that there is a group record to skip; it would otherwise be
    // listed as "*".
    ASSERT_EQ(store.AddSiteGroup(u"Coast"), kStoreOk);
    EXPECT_EQ(Names(true, false), (std::vector<CWideString>{u"Default Site", u"North", u"Ridge"}));
    CLocationHeader sites;
    ASSERT_EQ(store.LoadSites(sites, 1), kStoreOk);
    for (const auto& record : sites.locations) {
        EXPECT_NE(record->name, u"*");
    }
}

TEST_F(SiteStoreTest, LogFilesGoToTheDefaultSiteOrAreFiledUnderANewSite)
{
    CLocationLogFile file;
    file.fileName = u"log1.vml";
    // An empty site name files the log under the default site, which is created on the way as
    // there is no database yet.
    EXPECT_EQ(store.AddLogFileToSite(u"", file, 0), kStoreOk);
    EXPECT_EQ(store.AddLogFileToSite(u"", file, 0), kStoreDuplicateName);
    CLocation site;
    ASSERT_EQ(store.GetSite(u"Default Site", site), kStoreOk);
    ASSERT_EQ(site.logFiles.size(), 1u);

    // The last argument 1 creates the missing site. The same file name is accepted here because
    // duplicates are checked per site, not across the database.
    EXPECT_EQ(store.AddLogFileToSite(u"Lake", file, 1), kStoreOk);
    ASSERT_EQ(store.GetSite(u"Lake", site), kStoreOk);
    EXPECT_EQ(site.logFiles.size(), 1u);
    EXPECT_EQ(store.RemoveLogFileFromSite(u"Lake", u"LOG1.vml"), 1);
    ASSERT_EQ(store.GetSite(u"Lake", site), kStoreOk);
    EXPECT_TRUE(site.logFiles.empty());
    // An empty list of files removes nothing and reports 0.
    EXPECT_EQ(store.RemoveLogFilesFromSite(u"Lake", {}), 0);
}

TEST_F(SiteStoreTest, SiteConnectionsAndNotes)
{
    ASSERT_EQ(store.AddSiteRecord(Site(u"North")), kStoreOk);
    CConnectionParams modem;
    modem.name = u"Modem";
    modem.deviceAddress = 7;
    ASSERT_EQ(store.AddSiteConnection(u"North", modem), kStoreOk);

    CConnectionParams found;
    // A marker value. The call returns 1 even for an unknown site, so only the untouched 99 shows
    // that nothing was found.
    found.deviceAddress = 99;
    EXPECT_EQ(store.GetSiteConnection(u"Nowhere", u"Modem", found), 1);
    EXPECT_EQ(found.deviceAddress, 99);
    EXPECT_EQ(store.GetSiteConnection(u"north", u"modem", found), 1);
    EXPECT_EQ(found.deviceAddress, 7);

    modem.name = u"Radio";
    modem.deviceAddress = 8;
    // The old name finds the connection and the new object replaces it whole, name included.
    // Afterwards it is found as "Radio" with address 8.
    EXPECT_EQ(store.UpdateSiteConnection(u"North", u"Modem", modem), kStoreOk);
    EXPECT_EQ(store.GetSiteConnection(u"North", u"Radio", found), 1);
    EXPECT_EQ(found.deviceAddress, 8);
    EXPECT_EQ(store.UpdateSiteConnection(u"", u"Radio", modem), kStoreInvalidParameter);
    EXPECT_EQ(store.UpdateSiteConnection(u"North", u"", modem), kStoreInvalidParameter);

    CLocation site;
    ASSERT_EQ(store.GetSite(u"North", site), kStoreOk);
    site.connectionIds.push_back(u"{ABC}");
    ASSERT_EQ(store.UpdateSite(site), kStoreOk);
    // Looks through the lists of all sites and ignores letter case, so "{abc}" finds "{ABC}".
    EXPECT_EQ(store.IsNameInAnySiteList(u"{abc}"), 1);
    EXPECT_EQ(store.RemoveSiteListEntry(u"North", u"{ABC}"), 1);
    EXPECT_EQ(store.IsNameInAnySiteList(u"{abc}"), 0);

    CLocationNote note;
    note.text = u"fence repaired";
    EXPECT_EQ(store.AddSiteNote(u"North", note), kStoreOk);
    ObjectArray<CLocationNote> notes;
    EXPECT_EQ(store.GetSiteNotes(u"North", notes), 1);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0]->text, u"fence repaired");
    EXPECT_EQ(store.DeleteSiteNotes(u"North"), 1);
    // Emptied first, so the check below does not depend on whether the call clears the array
    // itself.
    notes.clear();
    EXPECT_EQ(store.GetSiteNotes(u"North", notes), 1);
    EXPECT_TRUE(notes.empty());

    // UpdateSite does not add a missing site, and an unknown name gives a different code from an
    // empty one.
    EXPECT_EQ(store.UpdateSite(Site(u"Nowhere")), kStoreRecordNotFound);
    EXPECT_EQ(store.GetSite(u"Nowhere", site), kStoreRecordNotFound);
    EXPECT_EQ(store.DeleteSite(u"Nowhere", 0), kStoreRecordNotFound);
    EXPECT_EQ(store.DeleteSite(u"", 0), kStoreInvalidParameter);
}

// Describes the photo of the site being deleted and whether its file may go with it.
struct PhotoCase
{
    const char* what;
    // "ABSOLUTE" is replaced in the test by the full path of the outside file, which is known only
    // at run time.
    const char16_t* photo;
    bool otherSiteShowsIt;
    // Speaks of "north.png" alone. The files outside the image folder and the default picture have
    // to survive in every case.
    bool deleted;
};

const PhotoCase kPhotoCases[] = {
    {"own photo", u"north.png", false, true},
    {"photo another site shows", u"north.png", true, false},
    {"the default picture in other letter case", u"defaultsitepicture.BMP", false, false},
    {"a name that climbs out", u"../outside.png", false, false},
    {"a name that climbs out with backslashes", u"sub\\..\\..\\outside.png", false, false},
    {"an absolute name", u"ABSOLUTE", false, false},
};

TEST_F(SiteStoreTest, DeletingASiteDeletesOnlyItsOwnPhotoInsideSiteImages)
{
    // The climbing names all lead to "outside.png" one level above this folder: "../outside.png"
    // directly, the other down into "sub" and then up twice.
    const fs::path images = ConfigurationFolder() / "Site Images";
    const fs::path outside = ConfigurationFolder() / "outside.png";
    for (const PhotoCase& c : kPhotoCases) {
        // The files are written anew for each case, since the first one deletes "north.png". The
        // default picture is written in two spellings so that the photo's name exists even where
        // file names are case-sensitive.
        fs::create_directories(images);
        std::ofstream(images / "north.png") << "photo";
        std::ofstream(images / "DefaultSitePicture.bmp") << "default";
        std::ofstream(images / "defaultsitepicture.BMP") << "default";
        std::ofstream(outside) << "outside";
        const CWideString photo = std::u16string_view(c.photo) == u"ABSOLUTE"
                                      ? CWideString::FromUtf8(outside.string())
                                      : CWideString(c.photo);
        CLocation north = Site(u"North");
        north.photo = photo;
        CLocation other = Site(u"Other");
        // When the other site shows the same photo, deleting the file would leave that site
        // without its picture.
        other.photo = c.otherSiteShowsIt ? photo : CWideString(u"");
        WriteDatabase({Site(u"Default Site"), north, other});

        // The flag 1 asks for the photo to be deleted too; the site's record goes in every case,
        // even when its photo may not be touched.
        EXPECT_EQ(store.DeleteSite(u"north", 1), kStoreOk) << c.what;
        EXPECT_EQ(Names(), (std::vector<CWideString>{u"Default Site", u"Other"})) << c.what;
        EXPECT_EQ(fs::exists(images / "north.png"), !(c.deleted)) << c.what;
        EXPECT_TRUE(fs::exists(outside)) << c.what;
        EXPECT_TRUE(fs::exists(images / "defaultsitepicture.BMP")) << c.what;
    }
}

TEST_F(SiteStoreTest, WithoutThePhotoFlagThePhotoStays)
{
    fs::create_directories(ConfigurationFolder() / "Site Images");
    std::ofstream(ConfigurationFolder() / "Site Images" / "north.png") << "photo";
    CLocation north = Site(u"North");
    north.photo = u"north.png";
    WriteDatabase({Site(u"Default Site"), north});
    // The flag 2 does not ask for the photo, so the file stays although no site uses it any more.
    EXPECT_EQ(store.DeleteSite(u"North", 2), kStoreOk);
    EXPECT_TRUE(fs::exists(ConfigurationFolder() / "Site Images" / "north.png"));
}

TEST_F(SiteStoreTest, ConcurrentChangesAreAllKept)
{
    // Creates the default site before the threads start, so the final count has a known base of
    // one.
    ASSERT_EQ(Names().size(), 1u);
    auto addSites = [this](char16_t prefix) {
        for (int i = 0; i < 50; ++i) {
            CLocation site;
            // The prefix keeps the names of the two threads apart, A0 to A49 and B0 to B49, so no
            // addition can fail as a duplicate.
            site.name.Format(u"%c%d", prefix, i);
            EXPECT_EQ(store.AddSiteRecord(site), kStoreOk);
        }
    };
    std::thread first(addSites, u'A');
    std::thread second(addSites, u'B');
    first.join();
    second.join();
    // Two times 50 sites and the default one. Each addition rewrites the database, so two that
    // overlapped without a lock would lose sites and end below 101.
    EXPECT_EQ(Names().size(), 101u);
}

TEST_F(SiteStoreTest, CoordinateUnitsFollowTheWizardFilePattern)
{
    CPersistSiteCoordinateUnit units;
    // Unlike the site database, a missing unit file is reported and not created with defaults.
    EXPECT_EQ(store.LoadSiteCoordinateUnits(units), kStoreFileNotFound);
    units.latitudeHemisphere = 1;
    units.elevationUnit = 35;
    ASSERT_EQ(store.SaveSiteCoordinateUnits(units), kStoreOk);
    CPersistSiteCoordinateUnit loaded;
    ASSERT_EQ(store.LoadSiteCoordinateUnits(loaded), kStoreOk);
    EXPECT_EQ(loaded.latitudeHemisphere, 1u);
    EXPECT_EQ(loaded.elevationUnit, 35u);

    WriteBytes(AppDataFolder() / "SiteCfgUnitData.dat", {1, 0});
    EXPECT_EQ(store.LoadSiteCoordinateUnits(loaded), kStoreUnableToRead);
    // Here the damaged file is taken out of the way, so it will not be met at the next load. The
    // site database, by contrast, stays in place when damaged.
    EXPECT_FALSE(fs::exists(AppDataFolder() / "SiteCfgUnitData.dat"));
}

TEST_F(SiteStoreTest, ADamagedCoordinateUnitFileIsKeptBesideAndNamedInTheErrorLog)
{
    const fs::path file = AppDataFolder() / "SiteCfgUnitData.dat";
    fs::create_directories(AppDataFolder());
    WriteBytes(file, {1, 0});
    CPersistSiteCoordinateUnit loaded;
    EXPECT_EQ(store.LoadSiteCoordinateUnits(loaded), kStoreUnableToRead);
    const fs::path kept = file.string() + ".damaged";
    // The original is gone from its place, so this copy is all that is left of the user's data;
    // its bytes must be the same and the log has to say where it is.
    EXPECT_EQ(FileBytes(kept), (std::vector<uint8_t>{1, 0}));
    std::ifstream log(GetErrorLogPath().ToUtf8());
    const std::string text((std::istreambuf_iterator<char>(log)), {});
    EXPECT_NE(text.find("kept as \"" + kept.string() + "\""), std::string::npos) << text;
}

} // namespace
