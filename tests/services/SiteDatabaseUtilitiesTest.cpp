/*
 * Checks the deletion of a site with its log files, the lists of site and group names, the probe
 * of a database file, and the matching of log settings against an instrument. The deletion tests
 * add records through Sites(), put files into SiteData(), call DeleteSiteWithFiles, and then look
 * at the disk, the database and the message boxes separately, since these can end differently. The
 * facade has no instrument until ConnectTo is called, and several tests rely on that. Two tests
 * work on lists in memory and need no fixture.
 */
#include "ConnectedUtilitiesSupport.h"

#include "services/ServiceResultCodes.h"
#include "services/SiteDatabaseUtilities.h"
#include "services/StoreResultCodes.h"
#include "foundation/WorkingFolder.h"
#include "sitedb/ArchiveFile.h"
#include "sitedb/CLocationHeader.h"

#include <csignal>
#include <sys/resource.h>

namespace fs = std::filesystem;

namespace {

class SiteUtilitiesTest : public ConnectedUtilitiesTest
{
protected:
    void SetUp() override
    {
        ConnectedUtilitiesTest::SetUp();
        // The trash of this test lives in its own data folder.
        fs::create_directories(Trash());
    }
    fs::path Trash() const { return m_temp.Path() / "data" / "Trash" / "files"; }
    // Adds only records to the database; the log files themselves are made with Touch, so a test
    // can have either without the other. A failed assertion in here ends the helper, not the test
    // that called it.
    void AddSite(const char16_t* name, std::vector<const char16_t*> logFiles = {},
                 const char16_t* group = u"")
    {
        CLocation site;
        site.name = name;
        site.group = group;
        ASSERT_EQ(Sites().AddSiteRecord(site), kStoreOk);
        for (const char16_t* file : logFiles) {
            CLocationLogFile logFile;
            logFile.fileName = file;
            ASSERT_EQ(Sites().AddLogFileToSite(name, logFile, 0), kStoreOk);
        }
    }
    fs::path SiteData() const { return fs::path(GetSettingsInterface()->GetSiteDataFolder().ToUtf8()); }
    // Makes the parent folders too, so names with subfolders can be used directly.
    static void Touch(const fs::path& path)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "log";
    }
    // Any result other than kStoreOk counts as absent, so a database that cannot be read also
    // gives false.
    bool HasSite(const char16_t* name)
    {
        CLocation site;
        return Sites().GetSite(name, site) == kStoreOk;
    }
};

TEST_F(SiteUtilitiesTest, SiteOfTheInstrumentWithARunningLogIsNotDeleted)
{
    AddSite(u"Test site", {u"run.vml"});
    Touch(SiteData() / "run.vml");
    velsim::InstrumentDescription desc = Instrument(1);
    ASSERT_FALSE(desc.logs.empty());
    // The status has to be set before connecting, because the facade learns it from the
    // instrument.
    desc.logs[0].status = 12;
    ConnectTo(desc);
    // Makes sure the running log has reached the facade. Otherwise the test would exercise an idle
    // instrument, whose site may be deleted.
    ASSERT_EQ(facade.GetLastDeviceStatus(), 12);

    // The name is given in other letters than the stored one, so the site is matched without
    // regard to case. The message repeats the caller's spelling.
    EXPECT_EQ(DeleteSiteWithFiles(facade, u"TEST SITE"), 0);
    EXPECT_EQ(BoxTexts(),
              std::vector<CWideString>{
                  u"Cannot delete site \"TEST SITE\" since a running / suspended log exists for it"});
    EXPECT_TRUE(fs::exists(SiteData() / "run.vml"));
    EXPECT_TRUE(HasSite(u"Test site"));
    // A refusal must also leave the instrument's own site name in place, besides the file and the
    // record.
    EXPECT_EQ(facade.GetSiteName(), u"Test site");
}

TEST_F(SiteUtilitiesTest, SiteOfTheIdleInstrumentGoesAndTheInstrumentForgetsIt)
{
    AddSite(u"Test site", {u"old.vml"});
    Touch(SiteData() / "old.vml");
    // The record names only "old.vml"; the ".graph" file beside it has to go along with the log.
    Touch(SiteData() / "old.vml.graph");
    ConnectTo(Instrument(1));
    // Connecting may refill the dashboard as well, so only the increase caused by the deletion is
    // counted.
    const int refillsBefore = notifier.dashboardRefills;

    EXPECT_EQ(DeleteSiteWithFiles(facade, u"Test site"), 1);
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_FALSE(fs::exists(SiteData() / "old.vml"));
    EXPECT_FALSE(fs::exists(SiteData() / "old.vml.graph"));
    EXPECT_FALSE(HasSite(u"Test site"));
    EXPECT_EQ(facade.GetSiteName(), u"");
    EXPECT_EQ(notifier.siteCommandStateUpdates, 1);
    EXPECT_EQ(notifier.dashboardRefills, refillsBefore + 1);
}

TEST_F(SiteUtilitiesTest, LogFiledByAnotherSiteStays)
{
    // Only "own.vml" belongs to Upstream alone. "shared.vml" is also named by Downstream, which
    // must keep both the log and its graph file.
    AddSite(u"Upstream", {u"shared.vml", u"own.vml"});
    AddSite(u"Downstream", {u"shared.vml"});
    for (const char* name : {"shared.vml", "shared.vml.graph", "own.vml", "own.vml.graph"}) {
        Touch(SiteData() / name);
    }

    EXPECT_EQ(DeleteSiteWithFiles(facade, u"Upstream"), 1);
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_TRUE(fs::exists(SiteData() / "shared.vml"));
    EXPECT_TRUE(fs::exists(SiteData() / "shared.vml.graph"));
    EXPECT_FALSE(fs::exists(SiteData() / "own.vml"));
    EXPECT_FALSE(fs::exists(SiteData() / "own.vml.graph"));
    // Deleted files are moved to the trash, not erased, and the graph file follows its log there.
    EXPECT_TRUE(fs::exists(Trash() / "own.vml"));
    EXPECT_TRUE(fs::exists(Trash() / "own.vml.graph"));
    EXPECT_FALSE(HasSite(u"Upstream"));
    EXPECT_TRUE(HasSite(u"Downstream"));
    EXPECT_EQ(notifier.siteCommandStateUpdates, 0); // no instrument connected
}

TEST_F(SiteUtilitiesTest, ALogStillFiledByARecordDifferingOnlyInCaseStays)
{
    // The store refuses such a twin, but a database written elsewhere may hold one.
    AddSite(u"North", {u"a.vml", u"own.vml"});
    // Loads the whole database, adds the twin in memory and saves it straight to the file, which
    // bypasses the check in the store.
    CLocationHeader database;
    ASSERT_EQ(Sites().LoadSites(database, 0), kStoreOk);
    CLocation twin;
    twin.name = u"NORTH";
    CLocationLogFile shared;
    shared.fileName = u"a.vml";
    twin.AddLogFile(shared);
    // The database owns its sites by pointer, so it gets a copy of the local record.
    database.locations.push_back(std::make_unique<CLocation>(twin));
    fs::path configuration;
    ASSERT_EQ(GetConfigurationFolder(configuration), 0u);
    ASSERT_EQ(SaveObjectToFile(configuration / "Locations.dat", database), 0u);
    for (const char* name : {"a.vml", "own.vml"}) {
        Touch(SiteData() / name);
    }

    EXPECT_EQ(DeleteSiteWithFiles(facade, u"North"), 1);
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_TRUE(fs::exists(SiteData() / "a.vml"));
    EXPECT_FALSE(fs::exists(SiteData() / "own.vml"));
    CLocation left;
    // Of the two spellings, the one that was asked for is gone. The name is compared as well,
    // because a lookup that ignores case could also return the other record.
    ASSERT_EQ(Sites().GetSite(u"NORTH", left), kStoreOk);
    EXPECT_EQ(left.name, u"NORTH");
    EXPECT_TRUE(left.HasLogFile(u"a.vml"));
}

TEST_F(SiteUtilitiesTest, StoredNamesReachNothingOutsideSiteData)
{
    // Lies one level above the site data folder, exactly where "../x.vml" leads. The second stored
    // name gets there too: into "sub", back out, and once more up.
    const fs::path outside =
        fs::path(GetSettingsInterface()->GetWorkingDirectoryWithSlash().ToUtf8()) / "x.vml";
    Touch(outside);
    Touch(SiteData() / "sub" / "in.vml");
    const std::string absolute = (m_temp.Path() / "abs.vml").string();
    Touch(absolute);
    AddSite(u"Hostile", {u"../x.vml", u"sub\\..\\..\\x.vml", u"sub\\in.vml"});
    {
        // Added separately because AddSite takes literals, while this path is known only at run
        // time.
        CLocationLogFile logFile;
        logFile.fileName = CWideString::FromUtf8(absolute);
        ASSERT_EQ(Sites().AddLogFileToSite(u"Hostile", logFile, 0), kStoreOk);
    }

    // The result 0 and the box report files that were left behind, not a kept site: the record is
    // gone all the same, and the one file inside the folder was deleted.
    EXPECT_EQ(DeleteSiteWithFiles(facade, u"Hostile"), 0);
    EXPECT_EQ(BoxTexts(), std::vector<CWideString>{u"All files cannot be deleted for site \"Hostile\""});
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_TRUE(fs::exists(absolute));
    EXPECT_FALSE(fs::exists(SiteData() / "sub" / "in.vml")); // "\" read as "/"
    EXPECT_FALSE(HasSite(u"Hostile"));
}

TEST_F(SiteUtilitiesTest, AFailedDatabaseWriteTrashesNothing)
{
    AddSite(u"Lake", {u"lake.vml"});
    Touch(SiteData() / "lake.vml");
    Touch(SiteData() / "lake.vml.graph");
    // Neither of the results 0 and 1, so it cannot pass for an answer of the call.
    int result = -1;
    {
        // A file-size limit makes every write of the database fail, also for root; renames still work.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        // Copies the hard limit too and lowers only the soft one; an ordinary user could not raise
        // a lowered hard limit again.
        rlimit tiny = old;
        tiny.rlim_cur = 8;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
        // Kept in a variable and checked after the limits are restored, so that no test output is
        // written while files are limited to 8 bytes.
        result = DeleteSiteWithFiles(facade, u"Lake");
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
    }
    EXPECT_EQ(result, 0);
    ASSERT_EQ(sink.Requests().size(), 1u);
    EXPECT_EQ(sink.Requests()[0].style, kMessageBoxIconError);
    // Moving files is still possible under the limit, so their staying here is due to the failed
    // database write and not to the limit itself.
    EXPECT_TRUE(fs::exists(SiteData() / "lake.vml"));
    EXPECT_TRUE(fs::exists(SiteData() / "lake.vml.graph"));
    EXPECT_FALSE(fs::exists(Trash() / "lake.vml"));
    // The earlier database must remain readable after the failed write, with the site still in it.
    EXPECT_TRUE(HasSite(u"Lake"));
}

TEST_F(SiteUtilitiesTest, UnknownSiteChangesNothing)
{
    AddSite(u"Kept");
    // An unknown name gives the same 0 as a refusal, but without a box.
    EXPECT_EQ(DeleteSiteWithFiles(facade, u"Missing"), 0);
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_TRUE(HasSite(u"Kept"));
}

TEST_F(SiteUtilitiesTest, GroupNamesAreTrimmedAndListedOnce)
{
    ASSERT_EQ(Sites().AddSiteGroup(u"North"), kStoreOk);
    // "north " is trimmed and matches the registered "North" without regard to case, as "NORTH"
    // does, so the list shows the registered spelling once. " South" was never registered as a
    // group and is listed because a site uses it.
    AddSite(u"A", {}, u"north ");
    AddSite(u"B", {}, u" South");
    AddSite(u"C", {}, u"NORTH");
    // The old entry must disappear: the list is replaced, not added to.
    std::vector<CWideString> groups{u"stale"};
    ASSERT_EQ(GetSiteGroupNames(groups), 1);
    EXPECT_EQ(groups, (std::vector<CWideString>{u"North", u"South"}));
}

TEST_F(SiteUtilitiesTest, SiteNamesOfAGroup)
{
    ASSERT_EQ(Sites().AddSiteGroup(u"North"), kStoreOk);
    AddSite(u"A", {}, u"North");
    AddSite(u"B");
    AddSite(u"C", {}, u"north");
    std::vector<CWideString> names;
    ASSERT_EQ(GetSiteNames(u"NORTH", names), 1);
    EXPECT_EQ(names, (std::vector<CWideString>{u"A", u"C"}));
    // An empty group name selects the sites without a group, not all sites. "Default Site" appears
    // although this test never adds it.
    ASSERT_EQ(GetSiteNames(u"", names), 1);
    EXPECT_EQ(names, (std::vector<CWideString>{u"Default Site", u"B"}));
}

TEST_F(SiteUtilitiesTest, ADamagedDatabaseIsToldOnceByTheStoreAndTheSiteNamesSayNothingMore)
{
    fs::create_directories(ConfigurationFolder());
    std::ofstream(ConfigurationFolder() / "Locations.dat") << "not an archive";
    // The list is emptied even when reading fails, so a caller never goes on with old names.
    std::vector<CWideString> names{u"stale"};
    EXPECT_EQ(GetSiteNames(u"", names), 0);
    EXPECT_TRUE(names.empty());
    // The store's one box names the database and its copy; the site names add nothing to it.
    ASSERT_EQ(sink.Requests().size(), 1u);
    const std::string told = sink.Requests()[0].text.ToUtf8();
    // Searching backwards from position 0 can match only at the start, so this tests how the
    // message begins.
    EXPECT_EQ(told.rfind("The site database \"", 0), 0u) << told;
    EXPECT_NE(told.find("Locations.dat.damaged"), std::string::npos) << told;
    // The second read fails like the first but shows no further box, and neither do the group
    // names: the count is still 1 at the end.
    EXPECT_EQ(GetSiteNames(u"", names), 0);
    std::vector<CWideString> groups;
    EXPECT_EQ(GetSiteGroupNames(groups), 0);
    EXPECT_EQ(sink.Requests().size(), 1u);
}

TEST_F(SiteUtilitiesTest, ADatabaseThatIsAFolderShowsItsErrorBoxForSiteNames)
{
    // A folder in the place of the file makes opening fail, which is a different case from
    // readable but damaged content and has its own message.
    fs::create_directories(ConfigurationFolder() / "Locations.dat");
    std::vector<CWideString> names{u"stale"};
    EXPECT_EQ(GetSiteNames(u"", names), 0);
    ASSERT_EQ(sink.Requests().size(), 1u);
    EXPECT_EQ(sink.Requests()[0].text.ToUtf8(), "File cannot be opened.");
}

TEST(SiteList, SortIgnoresCaseAndKeepsEqualNamesInOrder)
{
    CLocation b, upperA, lowerA;
    b.name = u"b";
    upperA.name = u"A";
    lowerA.name = u"a";
    // The list holds pointers and is compared by address, so the result shows which of the two
    // equal names comes first. "A" was ahead of "a" before sorting and must stay there.
    std::vector<CLocation*> sites{&b, &upperA, &lowerA};
    SortSiteList(sites);
    EXPECT_EQ(sites, (std::vector<CLocation*>{&upperA, &lowerA, &b}));
}

TEST_F(SiteUtilitiesTest, ProbeTellsAnUnreadableDatabase)
{
    // Starts at 1, which is neither of the two states checked below, 999 and 0.
    uint16_t state = 1;
    EXPECT_EQ(ProbeSiteDatabase(u"", &state), kServiceInvalidInput);
    EXPECT_EQ(state, 999);

    const fs::path file = m_temp.Path() / "Locations.dat";
    // A missing file counts as no error, and probing must not create it.
    EXPECT_EQ(ProbeSiteDatabase(CWideString::FromUtf8(file.string()), &state), 0u); // missing
    EXPECT_EQ(state, 999);
    EXPECT_FALSE(fs::exists(file));

    std::ofstream(file) << "damaged";
    EXPECT_EQ(ProbeSiteDatabase(CWideString::FromUtf8(file.string()), &state), kServiceDesktopFileReadFailed);
    EXPECT_EQ(state, 0);

    CLocationHeader header;
    ASSERT_EQ(SaveObjectToFile(file, header), kArchiveFileOk);
    EXPECT_EQ(ProbeSiteDatabase(CWideString::FromUtf8(file.string()), &state), 0u);
    // The damaged file left the state at 0, so 999 here shows that a good probe sets it again.
    EXPECT_EQ(state, 999);
}

TEST_F(SiteUtilitiesTest, LogParametersTheInstrumentCannotLogAreRemoved)
{
    ConnectTo(Instrument(1));
    std::vector<CDeviceParameterUnit_s> units;
    ASSERT_EQ(facade.CopyDeviceParameterUnits(units), 0u);
    ASSERT_FALSE(units.empty());
    const CDeviceParameterUnit_s& known = units.front();
    // Built from a unit the instrument really reports. Each variant below changes exactly one
    // field, so port, parameter number and unit are each shown to matter by themselves.
    const WizardParameter_s supported{known.sensorPort, 0, known.parameterNumber, known.parameterId,
                                      known.unitId};
    WizardParameter_s otherPort = supported;
    otherPort.sensorConnection = 9;
    WizardParameter_s otherParameter = supported;
    otherParameter.parameterNumber = 99;
    WizardParameter_s otherUnit = supported;
    otherUnit.unitsId = 4711;

    CLogConfigurationData_s config;
    // Two unsupported entries stand side by side, which would expose a removal loop that skips the
    // element after an erased one. The supported entry occurs twice and both stay, since
    // duplicates are not merged: five entries become two.
    for (const WizardParameter_s& p : {supported, otherPort, otherParameter, supported, otherUnit}) {
        config.AddParameter(p);
    }
    RemoveUnsupportedLogParameters(facade, &config);
    ASSERT_EQ(config.GetParameterCount(), 2);
    EXPECT_EQ(*config.GetParameterAt(0), supported);
    EXPECT_EQ(*config.GetParameterAt(1), supported);
}

TEST_F(SiteUtilitiesTest, LogTypeSupportOfTheConnectedInstrument)
{
    // A marker value: it must survive the calls that answer 0, without an instrument and with a
    // log type the instrument lacks.
    uint16_t info = 77;
    EXPECT_EQ(GetDeviceLogTypes(facade, 2, &info), 0); // not connected
    EXPECT_EQ(info, 77);

    velsim::InstrumentDescription desc = Instrument(1);
    // Type 2 is in this list and type 3 is not, which decides the two answers below.
    desc.device.logTypes = {1, 2};
    ConnectTo(desc);
    EXPECT_EQ(GetDeviceLogTypes(facade, 2, &info), 1);
    EXPECT_EQ(info, 1);
    info = 77;
    EXPECT_EQ(GetDeviceLogTypes(facade, 3, &info), 0);
    EXPECT_EQ(info, 77);
    EXPECT_TRUE(sink.Requests().empty());
}

TEST(SensorPortParameters, FoundByParameterId)
{
    CSensorPortParameter_s first;
    first.parameterId = 2;
    CSensorPortParameter_s second;
    second.sensorPort = 3;
    second.sensorTypeId = 17;
    second.parameterNumber = 4;
    second.parameterId = 9;
    second.quality = 1;
    second.unitId = 66;
    second.value = 1.5f;
    second.sentinelValue = -99.0f;
    second.parameterName = u"Actual Conductivity";
    second.unitText = u"µS/cm";
    const std::vector<CSensorPortParameter_s> list{first, second};

    CSensorPortParameter_s out;
    // A miss answers 0, as checked at the end, so the result cannot be taken as a plain position
    // in the list.
    ASSERT_EQ(FindSensorPortParameterIndex(9, &out, list), 1);
    EXPECT_EQ(out.sensorPort, 3);
    EXPECT_EQ(out.sensorTypeId, 0xFFFF); // not copied
    EXPECT_EQ(out.parameterNumber, 4);
    EXPECT_EQ(out.quality, 1);
    EXPECT_EQ(out.unitId, 66);
    EXPECT_EQ(out.sentinelValue, -99.0f);
    EXPECT_EQ(out.parameterName, u"Actual Conductivity");
    // The unit text is left out of the copy just like the sensor type, although the unit id is
    // taken over. Callers need another source for the text.
    EXPECT_EQ(out.unitText, u"");

    // After a miss the output keeps its initial 0xFFFF, so the result has to be checked before the
    // record is used.
    CSensorPortParameter_s untouched;
    EXPECT_EQ(FindSensorPortParameterIndex(5, &untouched, list), 0);
    EXPECT_EQ(untouched.parameterId, 0xFFFF);
}

} // namespace
