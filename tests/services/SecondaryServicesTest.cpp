/*
 * Covers the services behind numbered interfaces: their creation and release, the trace log,
 * export lines, the site images folder and the saved wizard state. Apart from the interface test,
 * the tests call service objects owned by the fixture and compare store result codes with what is
 * on disk. Trace and export lines go only into files that already exist. A wizard file that cannot
 * be read is moved aside under a ".damaged" name by the load that finds it, after which loads
 * report no file until the next save.
 */
#include "StoreTestSupport.h"
#include "foundation/ErrorLog.h"

#include "foundation/Paths.h"
#include "services/CMVeskSecondaryServices.h"
#include "services/StoreResultCodes.h"
#include "sitedb/ArchiveFile.h"
#include "sitedb/CPersistWizard2.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class SecondaryServicesTest : public StoreTest
{
protected:
    // Runs after tests that never created the services too; releasing when there is nothing to
    // release is allowed and answers 1.
    void TearDown() override
    {
        ReleaseSecondaryServices();
        StoreTest::TearDown();
    }

    fs::path TraceFile() const { return m_temp.Path() / "state" / "Velmora" / "TraceLog.txt"; }
    fs::path LogWizardFile() const { return AppDataFolder() / "LgCfgWizard.dat"; }
    fs::path LevelWizardFile() const { return AppDataFolder() / "LevelCfgWizard.dat"; }

    static std::string Content(const fs::path& path)
    {
        const std::vector<uint8_t> bytes = FileBytes(path);
        return {bytes.begin(), bytes.end()};
    }

    // Used directly and not through the interface lookup, so these tests do not need
    // CreateSecondaryServices.
    CTraceLog trace;
    CExportData exportData;
    CWizardStateStore wizards;
};

TEST_F(SecondaryServicesTest, InterfacesAreFoundByNumber)
{
    // Points at itself just to be something other than null, so that the null checks prove the
    // call wrote to it. Before creation a known number answers true with a null pointer, so true
    // alone does not mean that the service exists; 0 and 6 are unknown and answer false.
    void* out = &out;
    EXPECT_TRUE(GetSecondaryServiceInterface(kSettingsInterface, &out));
    EXPECT_EQ(out, nullptr);
    for (int id : {0, 6}) {
        out = &out;
        EXPECT_FALSE(GetSecondaryServiceInterface(id, &out));
        EXPECT_EQ(out, nullptr);
    }

    EXPECT_EQ(CreateSecondaryServices(), 1);
    ILocationMaster* sites = GetLocationMasterInterface();
    ASSERT_NE(sites, nullptr);
    // A second creation answers 1 and keeps the existing objects, so pointers already handed out
    // stay valid.
    EXPECT_EQ(CreateSecondaryServices(), 1);
    EXPECT_EQ(GetLocationMasterInterface(), sites);
    ASSERT_TRUE(GetSecondaryServiceInterface(kLocationMasterInterface, &out));
    // The lookup passes the pointer as void*, so it must be cast to the very interface type the
    // number stands for.
    EXPECT_EQ(static_cast<ILocationMaster*>(out), sites);
    ASSERT_TRUE(GetSecondaryServiceInterface(kTraceLogInterface, &out));
    EXPECT_EQ(static_cast<ITraceLog*>(out), GetTraceLogInterface());
    ASSERT_TRUE(GetSecondaryServiceInterface(kLogDataHandlerInterface, &out));
    EXPECT_EQ(static_cast<ILogDataHandler*>(out), GetLogDataHandlerInterface());
    std::vector<CWideString> names;
    EXPECT_EQ(sites->GetSiteNames(names, false, false), kStoreOk);

    EXPECT_EQ(ReleaseSecondaryServices(), 1);
    EXPECT_EQ(ReleaseSecondaryServices(), 1);
    EXPECT_EQ(GetSettingsInterface(), nullptr);
}

TEST_F(SecondaryServicesTest, TraceLinesGoOnlyToAnExistingWritableFile)
{
    // A missing trace file is reported and not created.
    EXPECT_EQ(trace.WriteTraceLine(u"a", u"b"), kStoreFileNotFound);
    EXPECT_FALSE(fs::exists(TraceFile()));

    fs::create_directories(TraceFile());
    EXPECT_EQ(trace.WriteTraceLine(u"a", u"b"), kStorePathIsFolder);
    fs::remove(TraceFile());

    std::ofstream(TraceFile()).close();
    fs::permissions(TraceFile(), fs::perms::owner_read | fs::perms::group_read);
    EXPECT_EQ(trace.WriteTraceLine(u"a", u"b"), kStoreFileReadOnly);
    fs::permissions(TraceFile(), fs::perms::owner_read | fs::perms::owner_write);

    EXPECT_EQ(trace.WriteTraceLine(u"Connect", u"port 3"), kStoreOk);
    const std::string line = Content(TraceFile());
    // The expected ending is 16 characters long: two tabs, 7 for "Connect", 6 for "port 3" and the
    // line break makes 16. The time in front varies, so only its presence is checked, by the
    // length.
    EXPECT_EQ(line.substr(line.size() - 16), "\tConnect\tport 3\n");
    EXPECT_GT(line.size(), 20u); // the time stamp leads
}

TEST_F(SecondaryServicesTest, ATraceFileThatCannotBeOpenedIsReported)
{
    // A socket passes the attribute checks but cannot be opened as a file, not even by root.
    fs::create_directories(TraceFile().parent_path());
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socketFd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = TraceFile().string();
    // Strictly less, so that the zero-filled address keeps a terminating zero after the path.
    ASSERT_LT(path.size(), sizeof(address.sun_path));
    std::copy(path.begin(), path.end(), address.sun_path);
    // Binding is what creates the socket's entry at the trace path.
    ASSERT_EQ(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    EXPECT_EQ(trace.WriteTraceLine(u"a", u"b"), kStoreCannotOpen);
    ::close(socketFd);
}

TEST_F(SecondaryServicesTest, ExportLinesAreAppended)
{
    const fs::path file = WorkingFolder() / "export.csv";
    const CWideString path = CWideString::FromUtf8(file.string());
    // As with the trace log, the file has to exist first. The lines then follow the head, each
    // with its own line break.
    EXPECT_EQ(exportData.AppendExportLine(path, u"x"), kStoreFileNotFound);
    std::ofstream(file) << "head\n";
    EXPECT_EQ(exportData.AppendExportLine(path, u"1,2"), kStoreOk);
    EXPECT_EQ(exportData.AppendExportLine(path, u"3,4"), kStoreOk);
    EXPECT_EQ(Content(file), "head\n1,2\n3,4\n");
    EXPECT_EQ(exportData.AppendExportLine(CWideString::FromUtf8(WorkingFolder().string()), u"x"),
              kStorePathIsFolder);
}

TEST_F(SecondaryServicesTest, TheSiteImagesFolderIsMade)
{
    const CWideString folder = trace.GetSiteImagesFolder();
    // Joining an empty last part adds the trailing separator that the returned folder has. Asking
    // for the path is also what creates the folder.
    EXPECT_EQ(folder, CWideString::FromUtf8((ConfigurationFolder() / "Site Images" / "").string()));
    EXPECT_TRUE(fs::is_directory(ConfigurationFolder() / "Site Images"));
}

TEST_F(SecondaryServicesTest, TheLogWizardRemembersTheEntrySavedLast)
{
    CLogConfigurationData_s entry;
    entry.logName = u"Weekly";
    // The entry goes to record 2, and the file also notes 2 as the index saved last.
    ASSERT_EQ(wizards.SaveLogSetupWizardData(2, entry), kStoreOk);

    CPersistWizard2 stored;
    ASSERT_EQ(LoadObjectFromFile(LogWizardFile(), stored), kArchiveFileOk);
    EXPECT_EQ(stored.lastSavedIndex, 2);
    EXPECT_EQ(stored.records[2].logName, u"Weekly");
    for (size_t i : {0u, 1u, 3u, 6u}) {
        EXPECT_EQ(stored.records[i].logName, CLogConfigurationData_s().logName) << i;
    }

    CLogConfigurationData_s loaded;
    // Index 0 asks for the entry saved last and not for record 0, which still holds the defaults.
    ASSERT_EQ(wizards.LoadLogSetupWizardData(0, loaded), kStoreOk);
    EXPECT_EQ(loaded.logName, u"Weekly");

    // An index past the entries changes none but is remembered.
    ASSERT_EQ(wizards.SaveLogSetupWizardData(9, entry), kStoreOk);
    ASSERT_EQ(wizards.LoadLogSetupWizardData(0, loaded), kStoreOk);
    // The remembered index is now 9, which has no record, so index 0 gives the defaults although
    // record 2 still holds Weekly.
    EXPECT_EQ(loaded.logName, CLogConfigurationData_s().logName);
    ASSERT_EQ(wizards.LoadLogSetupWizardData(2, loaded), kStoreOk);
    EXPECT_EQ(loaded.logName, u"Weekly");
}

TEST_F(SecondaryServicesTest, ADamagedLevelWizardFileIsKeptBesideByTheFirstLoadAndTheDefaultsComeBack)
{
    CLevelConfigurationData_s level;
    EXPECT_EQ(wizards.LoadLevelSetupWizardData(level), kStoreFileNotFound);
    level.specificGravity = 1.024f;
    ASSERT_EQ(wizards.SaveLevelSetupWizardData(level), kStoreOk);
    std::vector<uint8_t> bytes = FileBytes(LevelWizardFile());
    // Half of a valid file, so reading starts well and then runs out of data.
    bytes.resize(bytes.size() / 2);
    WriteBytes(LevelWizardFile(), bytes);

    CLevelConfigurationData_s loaded;
    EXPECT_EQ(wizards.LoadLevelSetupWizardData(loaded), kStoreUnableToRead);
    EXPECT_FALSE(fs::exists(LevelWizardFile()));
    EXPECT_EQ(FileBytes(LevelWizardFile().string() + ".damaged"), bytes);
    // The first load moved the file away, so the second finds none and makes no second copy.
    EXPECT_EQ(wizards.LoadLevelSetupWizardData(loaded), kStoreFileNotFound);

    // A folder at the file's path is not treated as damage: loading and saving each report their
    // own code, and the folder is not moved aside.
    fs::create_directories(LogWizardFile());
    CLogConfigurationData_s entry;
    EXPECT_EQ(wizards.LoadLogSetupWizardData(1, entry), kStoreCannotOpen);
    EXPECT_EQ(wizards.SaveLogSetupWizardData(1, entry), kStoreCannotCreate);
    EXPECT_TRUE(fs::is_directory(LogWizardFile()));
}

TEST_F(SecondaryServicesTest, ADamagedLogWizardFileIsKeptBesideAndNamedInTheErrorLog)
{
    const std::vector<uint8_t> damaged = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'a', 'r', 'c', 'h', 'i', 'v', 'e'};
    fs::create_directories(AppDataFolder());
    WriteBytes(LogWizardFile(), damaged);
    CLogConfigurationData_s entry;
    EXPECT_EQ(wizards.LoadLogSetupWizardData(1, entry), kStoreUnableToRead);
    EXPECT_FALSE(fs::exists(LogWizardFile()));
    const fs::path kept = LogWizardFile().string() + ".damaged";
    EXPECT_EQ(FileBytes(kept), damaged);
    // The wizard load shows its caller only a code, so the error log is where the name of the kept
    // file can be found.
    EXPECT_NE(Content(GetErrorLogPath().ToUtf8()).find("kept as \"" + kept.string() + "\""), std::string::npos);
    // The defaults come back, and the next save starts a new file.
    ASSERT_EQ(wizards.SaveLogSetupWizardData(1, entry), kStoreOk);
    EXPECT_EQ(wizards.LoadLogSetupWizardData(1, entry), kStoreOk);
    EXPECT_EQ(FileBytes(kept), damaged);
}

TEST_F(SecondaryServicesTest, ASecondDamagedWizardFileIsKeptBesideTheFirst)
{
    const std::vector<uint8_t> first = {'f', 'i', 'r', 's', 't'};
    const std::vector<uint8_t> second = {'s', 'e', 'c', 'o', 'n', 'd'};
    fs::create_directories(AppDataFolder());
    CLogConfigurationData_s entry;
    WriteBytes(LogWizardFile(), first);
    EXPECT_EQ(wizards.LoadLogSetupWizardData(1, entry), kStoreUnableToRead);
    // The first load moved the earlier file away, so this writes a new one at the same path. Its
    // copy has to take the next free name, ".damaged-2", or the first copy would be lost.
    WriteBytes(LogWizardFile(), second);
    EXPECT_EQ(wizards.LoadLogSetupWizardData(1, entry), kStoreUnableToRead);

    EXPECT_EQ(FileBytes(LogWizardFile().string() + ".damaged"), first);
    const fs::path kept = LogWizardFile().string() + ".damaged-2";
    EXPECT_EQ(FileBytes(kept), second);
    EXPECT_NE(Content(GetErrorLogPath().ToUtf8()).find("kept as \"" + kept.string() + "\""),
              std::string::npos);
}

TEST_F(SecondaryServicesTest, WithoutTheApplicationDataFolderTheWizardStateIsUnavailable)
{
    // The parent must exist for the stream to create a plain file where the application data
    // folder belongs. That folder then cannot be made, and both saving and loading report it with
    // the same code.
    fs::create_directories(m_temp.Path() / "data" / "Tarnix");
    std::ofstream(AppDataFolder()) << "a file in the way";
    CLevelConfigurationData_s level;
    EXPECT_EQ(wizards.SaveLevelSetupWizardData(level), kStoreNoAppDataFolder);
    EXPECT_EQ(wizards.LoadLevelSetupWizardData(level), kStoreNoAppDataFolder);
}

} // namespace
