/*
 * Exercises the connection store: saved connections in a list file, the default connection in the
 * registry, and a copied connection or log in a private runtime folder. A second CSettingsStore in
 * a test plays the next program run, so what it lists has to come from disk. Damage tests write
 * altered bytes between two stores and record what is on disk when the message box appears. Others
 * put folders or links in the way of a write and check that the return value reports it, or that
 * the link's target stays untouched.
 */
#include "StoreTestSupport.h"

#include "foundation/CRegistryKey.h"
#include "services/CSettingsStore.h"
#include "sitedb/ArchiveFile.h"
#include "sitedb/CArchive.h"
#include "sitedb/CConnectionHeader.h"
#include "sitedb/CLocationConnectionSettings.h"
#include "support/RecordingMessageSink.h"

#include <ostream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The id text of the default connection, both as the store returns it and in the copy at index 0
// of the list file.
constexpr char16_t kZeroId[] = u"00000000-0000-0000-0000-000000000000";

class SavedConnectionsTest : public StoreTest
{
protected:
    fs::path ConnectionFile() const { return ConfigurationFolder() / "Connections2.dat"; }

    // Builds a connection that is not the default one; the default carries 1 in defaultConnection.
    // The fields not set here keep the values of a new CConnectionParams.
    static CConnectionParams Saved(const char16_t* id, const char16_t* name)
    {
        CConnectionParams connection;
        connection.defaultConnection = 0;
        connection.idText = id;
        connection.name = name;
        return connection;
    }

    // Returns 0 when the key cannot be opened, so the tests compare only with values other than 0.
    static uint32_t CommValue(RegistryRoot root, const char16_t* name)
    {
        CRegistryKey key;
        uint32_t value = 0;
        if (key.Open(root, kCommKeyPath, KEY_READ) == ERROR_SUCCESS) {
            key.QueryDWORDValue(name, value);
        }
        return value;
    }

    // Keeps the order of the store's list, so comparisons check position as well as content. On a
    // new store this call is also what reads the file, and so what shows the box for a damaged
    // list.
    std::vector<CWideString> ListedNames(CSettingsStore& store)
    {
        std::vector<CConnectionParams> connections;
        store.GetSavedConnections(connections);
        std::vector<CWideString> names;
        for (const auto& connection : connections) {
            names.push_back(connection.name);
        }
        return names;
    }

    // Handed to every store in a test, so that a later store works with the same registry handler
    // as the one before.
    CWinRegistryHandler registry;
};

TEST_F(SavedConnectionsTest, FirstRunListsTheDefaultConnectionAndWritesNothing)
{
    CSettingsStore store(registry);
    EXPECT_EQ(ListedNames(store), std::vector<CWideString>{u"Default"});
    EXPECT_FALSE(fs::exists(ConnectionFile()));
    CConnectionParams found;
    // A value other than the default, to show that a failed search still overwrites the output:
    // the address comes back as 1, not 9.
    found.deviceAddress = 9;
    EXPECT_EQ(store.FindSavedConnection(u"", found), 0);
    EXPECT_EQ(found.deviceAddress, 1);
}

TEST_F(SavedConnectionsTest, SavedConnectionsComeBackOnceInAFreshStore)
{
    {
        CSettingsStore store(registry);
        EXPECT_EQ(store.SaveConnection(Saved(u"{1111}", u"Bridge")), 1);
        // Same id, new name: the record is replaced and not added, so one bridge is listed.
        EXPECT_EQ(store.SaveConnection2(Saved(u"{1111}", u"Bridge East")), 1);
        EXPECT_EQ(ListedNames(store), (std::vector<CWideString>{u"Default", u"Bridge East"}));
    }
    // Each run adds Weir and deletes it again, so the second run must find the list that the first
    // one found. A copy of the default connection read back as an ordinary entry would show up
    // here as a second "Default".
    for (int run = 0; run < 2; ++run) {
        CSettingsStore store(registry);
        EXPECT_EQ(ListedNames(store), (std::vector<CWideString>{u"Default", u"Bridge East"})) << run;
        CConnectionParams found;
        EXPECT_EQ(store.FindSavedConnection(u"{1111}", found), 1);
        EXPECT_EQ(found.name, u"Bridge East");
        // Saving writes index 0 too; the next run must not list it twice.
        EXPECT_EQ(store.SaveConnection(Saved(u"{2222}", u"Weir")), 1);
        EXPECT_EQ(store.DeleteSavedConnection(u"{2222}"), 1);
    }
    // Reads the file itself, past the store: two records, the default's copy at index 0 and Bridge
    // East after it.
    CConnectionHeader stored;
    ASSERT_EQ(LoadObjectFromFile(ConnectionFile(), stored), kArchiveFileOk);
    ASSERT_EQ(stored.Connections().size(), 2u);
    EXPECT_EQ(stored.Connections()[0]->idText, kZeroId);
}

TEST_F(SavedConnectionsTest, SavingTheDefaultRecordWritesTheCommValuesToBothHives)
{
    CSettingsStore store(registry);
    CConnectionParams connection = store.GetDefaultConnection();
    EXPECT_EQ(connection.idText, kZeroId);
    EXPECT_EQ(connection.defaultConnection, 1u);
    // Values that differ from the defaults of 1, so that a write that never happened cannot pass.
    connection.serialPort = 6;
    connection.deviceAddress = 12;
    connection.linkPassword = u"pw";
    EXPECT_EQ(store.SaveConnection(connection), 1);
    for (RegistryRoot root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        EXPECT_EQ(CommValue(root, u"Serial Port"), 6u);
        EXPECT_EQ(CommValue(root, u"Device Address"), 12u);
    }
    const CConnectionParams read = store.GetDefaultConnection();
    EXPECT_EQ(read.serialPort, 6u);
    EXPECT_EQ(read.linkPassword, u"pw");

    // The reset puts the port and the address back to 1, in the machine hive as well.
    store.ResetDefaultConnection();
    EXPECT_EQ(CommValue(HKEY_LOCAL_MACHINE, u"Serial Port"), 1u);
    EXPECT_EQ(store.GetDefaultConnection().deviceAddress, 1);
}

TEST_F(SavedConnectionsTest, AFailedWriteOfTheListIsReported)
{
    // A folder that is not empty stands where the file belongs, so it can neither be opened for
    // writing nor removed as an empty folder. The save answers 0, but the connection stays in the
    // store's list in memory.
    fs::create_directories(ConnectionFile() / "in the way");
    CSettingsStore store(registry);
    EXPECT_EQ(store.SaveConnection(Saved(u"{1111}", u"Bridge")), 0);
    EXPECT_EQ(ListedNames(store), (std::vector<CWideString>{u"Default", u"Bridge"}));
}

// One way to damage the list file: damage edits the bytes in place, and listed names what must
// still be readable afterwards.
struct ListDamage
{
    const char* name;
    void (*damage)(std::vector<uint8_t>& bytes);
    std::vector<CWideString> listed; // after the default connection
};

// GoogleTest finds this by argument type and uses it to print the parameter; without it a failure
// would show the raw bytes of the struct.
void PrintTo(const ListDamage& damage, std::ostream* out)
{
    *out << damage.name;
}

// The list begins with its count, a DWORD; the file holds its copy of the default connection, "Bridge"
// and "Weir".
const ListDamage kListDamages[] = {
    {"count 0", [](std::vector<uint8_t>& b) { b[0] = 0; }, {}},
    {"count one short", [](std::vector<uint8_t>& b) { b[0] = 2; }, {u"Bridge"}},
    {"count far too large", [](std::vector<uint8_t>& b) { b[3] = 0x40; }, {}},
    {"truncated", [](std::vector<uint8_t>& b) { b.erase(b.end() - 9, b.end()); }, {u"Bridge"}},
};

class SavedConnectionsDamageTest : public SavedConnectionsTest,
                                   public ::testing::WithParamInterface<ListDamage>
{
protected:
    // Records what the list file and its copy held when each box was shown.
    class ListBoxSink : public RecordingMessageSink
    {
    public:
        explicit ListBoxSink(fs::path file) : m_file(std::move(file)) {}
        // Takes both snapshots before the request is passed on, so entry i of each vector belongs
        // to entry i of Requests().
        int Show(const MessageBoxRequest& request) override
        {
            fileAtBox.push_back(FileBytes(m_file));
            copyAtBox.push_back(FileBytes(m_file.string() + ".damaged"));
            return RecordingMessageSink::Show(request);
        }
        std::vector<std::vector<uint8_t>> fileAtBox;
        std::vector<std::vector<uint8_t>> copyAtBox;

    private:
        fs::path m_file;
    };
};

TEST_P(SavedConnectionsDamageTest, ADamagedListIsKeptAndToldBeforeASaveWritesOverIt)
{
    {
        CSettingsStore store(registry);
        ASSERT_EQ(store.SaveConnection(Saved(u"{1111}", u"Bridge")), 1);
        ASSERT_EQ(store.SaveConnection(Saved(u"{2222}", u"Weir")), 1);
    }
    std::vector<uint8_t> damaged = FileBytes(ConnectionFile());
    // The low byte of the count comes first, and the damages rely on it being 3. Setting it to 2
    // leaves Weir's bytes unread, which counts as damage though Bridge is listed. Setting the
    // fourth byte to 0x40 makes the count 0x40000003, and no record is taken. Cutting 9 bytes from
    // the end breaks Weir alone.
    ASSERT_EQ(damaged[0], 3u);
    GetParam().damage(damaged);
    WriteBytes(ConnectionFile(), damaged);
    const fs::path copy = ConnectionFile().string() + ".damaged";

    // In place before the new store reads the list, since the box appears during that first read.
    ListBoxSink boxes(ConnectionFile());
    CSettingsStore store(registry);
    std::vector<CWideString> listed{u"Default"};
    listed.insert(listed.end(), GetParam().listed.begin(), GetParam().listed.end());
    EXPECT_EQ(ListedNames(store), listed);
    const std::vector<MessageBoxRequest> shown = boxes.Requests();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(
        shown[0].text.ToUtf8(),
        "The connection list \"" + ConnectionFile().string() +
            "\" cannot be read whole: the connections before the damage are listed and replace it at the "
            "next save. A copy of it is kept as \"" +
            copy.string() + "\".");
    // At the time of the box the list file is still unchanged and the copy is already complete, so
    // the copy is made first and nothing is overwritten before the user is told.
    EXPECT_EQ(boxes.fileAtBox[0], damaged);
    EXPECT_EQ(boxes.copyAtBox[0], damaged);

    // Told: the next save writes the list as shown, and the copy keeps the damaged bytes.
    EXPECT_EQ(store.SaveConnection(Saved(u"{3333}", u"Gauge")), 1);
    listed.push_back(u"Gauge");
    // Reads what was just written. The file is whole again, so the box count stays at one.
    CSettingsStore later(registry);
    EXPECT_EQ(ListedNames(later), listed);
    EXPECT_EQ(FileBytes(copy), damaged);
    EXPECT_EQ(boxes.Requests().size(), 1u);
}

// With no room for another copy (a thousand kept), a damaged list is told and never written.
TEST_F(SavedConnectionsTest, ADamagedListThatCannotBeKeptIsNeverWritten)
{
    fs::create_directories(ConfigurationFolder());
    // A count of 5 followed by a single byte, far too little for five records.
    const std::vector<uint8_t> damaged{0x05, 0x00, 0x00, 0x00, 0xFF};
    WriteBytes(ConnectionFile(), damaged);
    // Only the highest number is taken, with none of the lower ones present, and that already
    // leaves no name for a copy: gaps in the numbering are not filled.
    WriteBytes(ConnectionFile().string() + ".damaged-1000", {0x01});
    RecordingMessageSink boxes;
    CSettingsStore store(registry);
    // The save is the first use of this store, so it has to read the list, find the damage and
    // refuse before it writes.
    EXPECT_EQ(store.SaveConnection(Saved(u"{1111}", u"Bridge")), 0);
    EXPECT_EQ(FileBytes(ConnectionFile()), damaged);
    const std::vector<MessageBoxRequest> shown = boxes.Requests();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text.ToUtf8(),
              "The connection list \"" + ConnectionFile().string() +
                  "\" cannot be read whole and is left as it is: connections cannot be "
                  "saved until it is repaired or removed.");
}

INSTANTIATE_TEST_SUITE_P(EachDamage, SavedConnectionsDamageTest, ::testing::ValuesIn(kListDamages),
                         [](const ::testing::TestParamInfo<ListDamage>& info) {
                             std::string name;
                             // GoogleTest allows no spaces in test names, so "count one short"
                             // becomes "count_one_short".
                             for (const char c : std::string(info.param.name)) {
                                 name += c == ' ' ? '_' : c;
                             }
                             return name;
                         });

TEST_F(SavedConnectionsTest, TheOlderListIsReadWhenTheNewOneIsMissing)
{
    // Written as a count and one object of the older record type, which the store has to convert
    // to its own connection type.
    CLocationConnectionSettings older;
    older.name = u"Old bridge";
    older.idText = u"{0LD}";
    older.deviceAddress = 4;
    CArchive archive;
    archive.WriteCount(1);
    archive.WriteObject(&older);
    fs::create_directories(ConfigurationFolder());
    WriteBytes(ConfigurationFolder() / "Connections.dat", archive.GetStoredBytes());

    CSettingsStore store(registry);
    EXPECT_EQ(ListedNames(store), (std::vector<CWideString>{u"Default", u"Old bridge"}));
    CConnectionParams found;
    // The id is stored as {0LD} and searched as {0ld}: ids are compared without regard to case.
    ASSERT_EQ(store.FindSavedConnection(u"{0ld}", found), 1);
    EXPECT_EQ(found.deviceAddress, 4);
    // The save writes the whole list to the new file and leaves the older one where it is. The
    // fresh store then lists Old bridge once, so the two files are not merged.
    EXPECT_EQ(store.SaveConnection(Saved(u"{1}", u"A")), 1);
    EXPECT_TRUE(fs::exists(ConnectionFile()));
    EXPECT_TRUE(fs::exists(ConfigurationFolder() / "Connections.dat"));

    CSettingsStore fresh(registry);
    EXPECT_EQ(ListedNames(fresh), (std::vector<CWideString>{u"Default", u"Old bridge", u"A"}));
}

TEST_F(SavedConnectionsTest, TheCopiedConnectionIsPrivate)
{
    CSettingsStore store(registry);
    CWideString path;
    // 0 means that there is no copied connection yet; the path is filled in all the same. After
    // the save the answer is 1.
    EXPECT_EQ(store.GetCopiedConnectionPath(path), 0);
    const fs::path file = RuntimeFolder() / "velmora" / "VelmoraCopyConnection.dat";
    EXPECT_EQ(path, CWideString::FromUtf8(file.string()));

    CConnectionParams connection = Saved(u"{1}", u"Copied");
    connection.linkPassword = u"hidden";
    EXPECT_EQ(store.SaveCopiedConnection(connection), 1);
    EXPECT_EQ(store.GetCopiedConnectionPath(path), 1);
    struct stat info
    {
    };
    ASSERT_EQ(::stat(file.parent_path().c_str(), &info), 0);
    // The file carries the link password, so only the owner may enter the folder or read the file.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    CConnectionParams read;
    EXPECT_EQ(store.LoadCopiedConnection(read), 1);
    EXPECT_EQ(read.name, u"Copied");
    EXPECT_EQ(read.linkPassword, u"hidden");

    // A link planted in place of the file is neither read through nor written through.
    const fs::path target = m_temp.Path() / "target.dat";
    // The target holds a valid connection, so the load that fails below does so because of the
    // link and not because of bad content.
    WriteBytes(target, FileBytes(file));
    fs::remove(file);
    fs::create_symlink(target, file);
    EXPECT_EQ(store.LoadCopiedConnection(read), 0);
    // The save succeeds by putting a regular file in the link's place; the target still holds
    // "Copied".
    EXPECT_EQ(store.SaveCopiedConnection(Saved(u"{2}", u"Other")), 1);
    EXPECT_FALSE(fs::is_symlink(file));
    CConnectionParams fromTarget;
    ASSERT_EQ(LoadObjectFromBytes(FileBytes(target), u"x.dat", fromTarget), kArchiveFileOk);
    EXPECT_EQ(fromTarget.name, u"Copied");
}

TEST_F(SavedConnectionsTest, APrivateFolderThatIsALinkIsRefused)
{
    const fs::path elsewhere = m_temp.Path() / "elsewhere";
    fs::create_directories(elsewhere);
    // The link leads to a real, writable folder, so following it would work. The empty folder at
    // the end shows that nothing was created through it.
    fs::create_directory_symlink(elsewhere, RuntimeFolder() / "velmora");
    CSettingsStore store(registry);
    EXPECT_EQ(store.SaveCopiedConnection(Saved(u"{1}", u"Copied")), 0);
    CWideString path;
    // -1 means that there is no usable folder, apart from 0 for a missing file and 1 for one that
    // exists.
    EXPECT_EQ(store.GetCopiedLogPath(path), -1);
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST_F(SavedConnectionsTest, TheCopiedLogPathSitsInThePrivateFolder)
{
    CSettingsStore store(registry);
    CWideString path;
    EXPECT_EQ(store.GetCopiedLogPath(path), 0);
    EXPECT_EQ(path, CWideString::FromUtf8((RuntimeFolder() / "velmora" / "VelmoraCopyLog.vml").string()));
    // A stream creates no folders, so the private folder has to exist by now.
    std::ofstream(path.ToUtf8()) << "log";
    EXPECT_EQ(store.GetCopiedLogPath(path), 1);
}

TEST_F(SavedConnectionsTest, ToolsMenuEntriesNeedTheirValues)
{
    CSettingsStore store(registry);
    // One item is put in beforehand: with no tools registered the call answers 0 and leaves the
    // vector alone, while the later successful call replaces its content.
    std::vector<ToolsMenuItem_s> items(1);
    EXPECT_EQ(store.GetToolsMenuItems(items), 0);
    EXPECT_EQ(items.size(), 1u);

    // Writes one tool as a registry key under the machine hive, with its values as strings. A
    // failed assertion leaves only the lambda.
    auto putTool = [](const char16_t* tool,
                      std::initializer_list<std::pair<const char16_t*, const char16_t*>> values) {
        CRegistryKey key;
        CWideString path;
        path.Format(u"Software\\Tarnix\\Tools\\%s", tool);
        ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, path.GetBuffer()), ERROR_SUCCESS);
        for (const auto& [name, text] : values) {
            ASSERT_EQ(key.SetStringValue(name, text), ERROR_SUCCESS);
        }
    };
    // Complete, with an empty shortcut and tip: empty text is accepted there. The next tool has no
    // MenuTip value at all and the third has an empty Path, and both are left out of the list.
    putTool(u"A Calc", {{u"MenuName", u"Calculator"},
                        {u"MenuShortCut", u""},
                        {u"MenuTip", u""},
                        {u"Path", u"/usr/bin/calc"},
                        {u"ToolName", u"calc"},
                        {u"ToolType", u"exe"}});
    putTool(u"B NoTip", {{u"MenuName", u"No tip"},
                         {u"MenuShortCut", u""},
                         {u"Path", u"/bin/x"},
                         {u"ToolName", u"x"},
                         {u"ToolType", u"exe"}});
    putTool(u"C NoPath", {{u"MenuName", u"No path"},
                          {u"MenuShortCut", u""},
                          {u"MenuTip", u"t"},
                          {u"Path", u""},
                          {u"ToolName", u"x"},
                          {u"ToolType", u"exe"}});
    EXPECT_EQ(store.GetToolsMenuItems(items), 1);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].menuName, u"Calculator");
    EXPECT_EQ(items[0].path, u"/usr/bin/calc");
    EXPECT_EQ(items[0].menuTip, u"");
}

} // namespace
