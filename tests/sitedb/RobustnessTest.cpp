/*
 * Feeds damaged, truncated and oversized archives to the loaders and checks that each one is
 * refused with the right result code. GoldenFiles pairs a filled root object with an empty one for
 * each kind of file, and the prefix test and the fuzz seed test both walk that table. Other tests
 * build hostile bytes by hand or go through real files in a temporary folder. A new kind of file
 * added to the table is covered by both walks, but it also needs a seed file.
 */
#include "ArchiveTestSupport.h"

#include "sitedb/CConnectionHeader.h"
#include "sitedb/CDataLog.h"
#include "sitedb/CGraphStackProperties.h"
#include "sitedb/CLocationHeader.h"
#include "sitedb/CPersistSiteCoordinateUnit.h"
#include "sitedb/CPersistWizard2.h"
#include "sitedb/CRealTimeGraphProperties.h"
#include "sitedb/ClassRegistry.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"
#include "support/TestDataFolder.h"
#include "texts/Texts.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sys/stat.h>

namespace {

// The name labels failures and forms the seed's file name. The file name is passed to the loader,
// because connection files with the same root class have a newer and an older layout.
struct GoldenFile
{
    const char* name;
    std::u16string fileName;
    std::function<std::unique_ptr<CObject>()> make;  // a filled root to store
    std::function<std::unique_ptr<CObject>()> fresh; // an empty root to load into
};

// Makes a default object behind the common base pointer. It also serves as the filled root for the
// level and unit files, whose defaults are enough to store.
template <class T> std::unique_ptr<CObject> Fresh()
{
    return std::make_unique<T>();
}

// Two records, with a text set in the second only, so that a reader that loses its place after the
// first one is noticed.
std::unique_ptr<CObject> Connections()
{
    auto header = std::make_unique<CConnectionHeader>();
    header->Append(std::make_unique<CConnectionParams>());
    header->Append(std::make_unique<CConnectionParams>());
    header->Connections()[1]->modemName = u"USB modem";
    return header;
}

// Every site gets one entry in each of its lists, so that cuts also fall inside nested records and
// their counts.
std::unique_ptr<CObject> Sites()
{
    auto header = std::make_unique<CLocationHeader>();
    for (const char16_t* name : {u"A", u"B"}) {
        auto site = std::make_unique<CLocation>();
        site->name = name;
        site->legacyEntries = {{1, 2, 3}};
        site->AddNote(CLocationNote());
        site->AddConnection(CConnectionParams());
        site->AddLogFile(CLocationLogFile());
        site->connectionIds = {u"{1}"};
        header->locations.push_back(std::move(site));
    }
    return header;
}

// The default graph already has all its channels, so loading adds none and the round trip stays
// byte-identical. The two older classes are included to cover their readers as well.
std::unique_ptr<CObject> Graphs()
{
    auto stack = std::make_unique<CGraphStackProperties>();
    stack->BuildDefaultGraphs();
    stack->graphs.push_back(std::make_unique<CStaticGraphProperties>());
    stack->graphs.push_back(std::make_unique<CRealTimeGraphProperties>());
    return stack;
}

// Steps and parameters go into different records, which exercises both variable-length lists.
std::unique_ptr<CObject> Wizard()
{
    auto wizard = std::make_unique<CPersistWizard2>();
    wizard->records[4].AddStep(LogIntervalSetting{1000, 5});
    wizard->records[1].AddParameter(WizardParameter_s{1, 2, 3, 4, 5});
    return wizard;
}

std::unique_ptr<CObject> LogObject()
{
    auto log = std::make_unique<CDataLog>();
    log->configuration.metaTags.Add(LogMetaTag(CWideString(u"SiteName"), CVariant(u"Well")));
    log->configuration.sampling.intervals.Add(LogIntervalSetting{1000, 0});
    return log;
}

std::vector<GoldenFile> GoldenFiles()
{
    return {
        {"connections", u"Connections2.dat", &Connections, &Fresh<CConnectionHeader>},
        {"sites", u"Locations.dat", &Sites, &Fresh<CLocationHeader>},
        {"graphs", u"Default Graph Settings.vmgt", &Graphs, &Fresh<CGraphStackProperties>},
        {"wizard", u"LgCfgWizard.dat", &Wizard, &Fresh<CPersistWizard2>},
        {"level", u"LevelCfgWizard.dat", &Fresh<CLevelConfigurationData_s>,
         &Fresh<CLevelConfigurationData_s>},
        {"units", u"SiteCfgUnitData.dat", &Fresh<CPersistSiteCoordinateUnit>,
         &Fresh<CPersistSiteCoordinateUnit>},
        {"log", u"log.cfg", &LogObject, &Fresh<CDataLog>},
    };
}

// The temporary folder is declared first because the configuration path is built from it. Pointing
// the configuration there keeps the tests away from the user's own key folder, and UTC fixes the
// stored default dates.
class RobustnessTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { InstallBuiltInTextTables(); }

    TempDir m_temp;
    ScopedEnvironment m_config{"VELMORA_CONFIG_DIR", (m_temp.Path() / "config").string()};
    ScopedEnvironment m_tz{"TZ", "UTC"};
};

// Each file is cut at every length from 0 to one byte short of the whole, and every cut must fail.
// That holds only while a format has no optional part at its end: a tail that may be missing would
// make some prefix load successfully.
TEST_F(RobustnessTest, EveryPrefixOfEachFileFailsCleanly)
{
    for (const GoldenFile& golden : GoldenFiles()) {
        const ByteRun bytes = StoreBytes(*golden.make());
        {
            // The whole file must load and store back unchanged first, otherwise the failing
            // prefixes would prove nothing.
            const auto whole = golden.fresh();
            ASSERT_EQ(LoadBytes(bytes, *whole, golden.fileName), kArchiveFileOk) << golden.name;
            EXPECT_BYTES(StoreBytes(*whole), bytes);
        }
        for (std::size_t length = 0; length < bytes.size(); ++length) {
            const ByteRun prefix(bytes.begin(), bytes.begin() + length);
            // A new root for each length, so that nothing read from an earlier prefix is left in
            // it.
            const auto root = golden.fresh();
            ASSERT_EQ(LoadBytes(prefix, *root, golden.fileName), kArchiveFileUnreadable)
                << golden.name << " cut to " << length;
        }
    }
}

// Each case claims far more elements than its bytes can hold. Counts in the older array form start
// as a Word, and FF FF means that a DWord follows: FF FF 00 00 10 00 is 0x100000, or 1048576
// sites. A text length widens twice, from a byte to a Word to a DWord, and ends at 0x7FFFFFFF
// here.
TEST_F(RobustnessTest, HugeCountsFailBeforeAllocating)
{
    const std::tuple<const char*, std::u16string, ByteRun, std::function<std::unique_ptr<CObject>()>> cases[] =
        {
            {"connection count", u"Connections2.dat", ArchiveBytes().DWord(0xFFFFFFF0),
             &Fresh<CConnectionHeader>},
            {"older array count", u"Connections.dat", ArchiveBytes().Hex("FF FF FF FF FF 0F"),
             &Fresh<CConnectionHeader>},
            {"site count", u"Locations.dat", ArchiveBytes().Hex("FF FF 00 00 10 00"),
             &Fresh<CLocationHeader>},
            {"legacy entries", u"Locations.dat",
             ArchiveBytes()
                 .Word(1)
                 .NewClass(1, "CLocation")
                 .Word(7)
                 .Text(u"")
                 .Double(0)
                 .Double(0)
                 .Double(0)
                 .DWord(0)
                 .Text(u"")
                 .DWord(0)
                 .Text(u"")
                 .DWord(10)
                 .DWord(0x7FFFFFFF),
             &Fresh<CLocationHeader>},
            {"graph count", u"x.graph", ArchiveBytes().Word(1).DWord(1).Hex("FF FF 00 01 00 00"),
             &Fresh<CGraphStackProperties>},
            {"text length", u"Locations.dat",
             ArchiveBytes().Word(1).NewClass(1, "CLocation").Word(7).Hex("FF FE FF FF FF FF FF FF FF 7F"),
             &Fresh<CLocationHeader>},
        };
    for (const auto& [what, fileName, bytes, fresh] : cases) {
        const auto root = fresh();
        std::string error;
        EXPECT_EQ(LoadObjectFromBytes(bytes, fileName, *root, &error), kArchiveFileUnreadable) << what;
        // Either check may catch the count, the fixed limit or the comparison with the bytes left,
        // so both wordings are accepted.
        EXPECT_TRUE(error.find("limit") != std::string::npos || error.find("bytes left") != std::string::npos)
            << what << ": " << error;
    }
}

// The record has no steps, so its step count is the last DWord of the file and can be overwritten
// in place. At 8 bytes a step, 0x20000000 steps make exactly 2^32 bytes, a product that wraps to
// zero in 32-bit arithmetic.
TEST_F(RobustnessTest, HugeStepCountOfAWizardRecordFails)
{
    CLogConfigurationData_s record;
    record.logType = 4;
    ByteRun bytes = StoreBytes(record);
    const ByteRun count = ArchiveBytes().DWord(0x20000000);
    std::copy(count.begin(), count.end(), bytes.end() - 4);
    CLogConfigurationData_s loaded;
    EXPECT_EQ(LoadBytes(bytes, loaded), kArchiveFileUnreadable);
}

TEST_F(RobustnessTest, FileResultsTellMissingFromUnopenableAndDamaged)
{
    CLocationHeader header;
    EXPECT_EQ(LoadObjectFromFile(m_temp.Path() / "missing.dat", header), kArchiveFileNotFound);
    EXPECT_EQ(LoadObjectFromFile(m_temp.Path(), header), kArchiveFileIsFolder);

    const auto locked = m_temp.Path() / "locked.dat";
    std::ofstream(locked) << "xx";
    ::chmod(locked.c_str(), 0);
    // Root can open a file whatever its permission bits say, so this check is skipped for it.
    if (::geteuid() != 0) {
        EXPECT_EQ(LoadObjectFromFile(locked, header), kArchiveFileCannotOpen);
    }

    const auto damaged = m_temp.Path() / "Locations.dat";
    // A single byte is half of the leading Word, so the file opens but cannot be read.
    std::ofstream(damaged, std::ios::binary) << "\x01";
    EXPECT_EQ(LoadObjectFromFile(damaged, header), kArchiveFileUnreadable);

    const auto huge = m_temp.Path() / "huge.dat";
    std::ofstream(huge).close();
    // Sets the size without writing any content. One byte over the limit is enough, and the
    // message shows that the size was the reason.
    std::filesystem::resize_file(huge, kMaxArchiveFileSize + 1);
    std::string error;
    EXPECT_EQ(LoadObjectFromFile(huge, header, &error), kArchiveFileUnreadable);
    EXPECT_EQ(error, "file too large");
}

TEST_F(RobustnessTest, SavedFileReadsBackAndReplacesTheOldOne)
{
    const auto path = m_temp.Path() / "Locations.dat";
    std::ofstream(path) << "old content";
    const auto sites = Sites();
    ASSERT_EQ(SaveObjectToFile(path, *sites), kArchiveFileOk);
    CLocationHeader loaded;
    ASSERT_EQ(LoadObjectFromFile(path, loaded), kArchiveFileOk);
    EXPECT_EQ(loaded.locations.size(), 2u);
    // Equal sizes show that the old content was replaced in full, with none of it left behind the
    // new data.
    EXPECT_EQ(std::filesystem::file_size(path), StoreBytes(*sites).size());

    // Saving does not create missing folders; it reports the file as unwritable.
    EXPECT_EQ(SaveObjectToFile(m_temp.Path() / "no-such-folder" / "x.dat", *sites), kArchiveFileUnwritable);
}

TEST_F(RobustnessTest, PasswordThatCannotBeProtectedIsNotWritten)
{
    // A key folder that cannot be made: a file stands where it should be.
    const auto blocked = m_temp.Path() / "blocked";
    // A folder cannot be created below an ordinary file, so the configuration path fails even for
    // root, which permission bits would not achieve.
    std::ofstream(blocked) << "x";
    ScopedEnvironment config("VELMORA_CONFIG_DIR", (blocked / "config").string());
    CConnectionParams record;
    record.linkPassword = u"secret";
    const auto path = m_temp.Path() / "VelmoraCopyConnection.dat";
    EXPECT_EQ(SaveObjectToFile(path, record), kArchiveFileUnwritable);
    // The refusal must come before the target is created, so that neither the password nor an
    // incomplete file is left on disk.
    EXPECT_FALSE(std::filesystem::exists(path));
}

// The fuzz target's seeds: a selector byte (the root's place in the class registry) and a golden file.
TEST_F(RobustnessTest, FuzzSeedsAreGoldenFilesThatLoad)
{
    const std::filesystem::path folder = TestDataFolder() / "fuzz" / "archive_reader";
    const auto classes = GetRegisteredClasses();
    for (const GoldenFile& golden : GoldenFiles()) {
        const std::unique_ptr<CObject> root = golden.make();
        // The selector is the class's index in the registry, found by pointer subtraction, so
        // GetRuntimeClass must return a reference into that same array. Reordering the registry
        // changes the selectors and makes the stored seeds fail until they are written again.
        const auto selector = static_cast<uint8_t>(&root->GetRuntimeClass() - classes.data());
        const auto path = folder / (std::string(golden.name) + ".seed");
        // With this variable set, the test rewrites the seeds first and then checks them as usual.
        if (std::getenv("VELMORA_WRITE_FIXTURES")) {
            std::filesystem::create_directories(folder);
            const ByteRun bytes = ArchiveBytes().Byte(selector).Append(StoreBytes(*root));
            // The stream is a temporary, so it is flushed and closed at the end of this statement,
            // before the file is read back.
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        }
        std::ifstream in(path, std::ios::binary);
        const std::string seed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A seed file that is absent reads as an empty string and stops the test here, before its
        // first byte is used.
        ASSERT_GT(seed.size(), 1u) << path;
        EXPECT_EQ(static_cast<uint8_t>(seed[0]), selector) << golden.name;
        const auto fresh = golden.fresh();
        // The selector byte is skipped, and the rest must load as a complete file.
        EXPECT_EQ(LoadObjectFromBytes({reinterpret_cast<const uint8_t*>(seed.data()) + 1, seed.size() - 1},
                                      golden.fileName, *fresh),
                  kArchiveFileOk)
            << golden.name;
    }
}

} // namespace
