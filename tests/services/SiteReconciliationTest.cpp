/*
 * Checks how the site held in a connected instrument is reconciled with the PC's site database
 * after a connect. Tests connect a simulated instrument at "Well 1", file a record for it where
 * they need one, call UpdateSiteAfterConnect and then compare three things: the boxes the sink
 * recorded, the stored record and what the instrument now holds. The fixture's coordinates are
 * read back from the instrument, so ConnectToWell has to run before StoreWellInFeet, which copies
 * them into the record. The last tests put a damaged database in the way and follow which boxes
 * come and how often.
 */
#include "ConnectedUtilitiesSupport.h"

#include "foundation/TextConversion.h"
#include "services/StoreResultCodes.h"
#include "sitedb/UnitsAndTimes.h"

#include <cmath>

namespace fs = std::filesystem;

namespace {

// Kept apart from the unit table that StoreWellInFeet converts with, so a wrong factor in that
// table cannot cancel itself out in the checks.
constexpr double kMetresPerFoot = 0.3048;

class SiteReconciliationTest : public ConnectedUtilitiesTest
{
protected:
    // With the default status a No answer may write to the instrument; 12 makes the reconciliation
    // treat it as logging. A failed ASSERT leaves only this helper, and the calling test runs on.
    void ConnectToWell(uint16_t logStatus = 14)
    {
        velsim::InstrumentDescription desc = Instrument(1);
        desc.device.site = u"Well 1";
        desc.device.latitude = 52.0907;
        desc.device.longitude = 5.1214;
        desc.device.elevation = 12.75;
        // Guards the access to the first log on the next line.
        ASSERT_FALSE(desc.logs.empty());
        desc.logs[0].status = logStatus;
        ConnectTo(desc);
        // The values as the instrument holds them.
        latitude = facade.GetLatitude();
        // Read back rather than taken from the literals above, because later checks compare for
        // exact equality with what the facade returns.
        longitude = facade.GetLongitude();
        elevation = facade.GetAltitude();
        ASSERT_NEAR(elevation, 12.75, 1e-4);
    }

    // "well 1" as the program files it in feet (metres to feet by the unit table), the same place
    // unless told otherwise.
    void StoreWellInFeet(double elevationMetres)
    {
        // Converted in place: 12.75 m becomes about 41.83 ft. The record's unit has to be 38 to
        // match, or the number would be taken for metres.
        double feet = elevationMetres;
        ASSERT_EQ(ConvertLengthUnits(&feet, 35, 38), 1);
        CLocation site;
        site.name = u"well 1";
        site.latitude = latitude;
        site.longitude = longitude;
        site.elevation = feet;
        site.elevationUnit = 38;
        ASSERT_EQ(Sites().AddSiteRecord(site), kStoreOk);
    }

    // EXPECT is used because ASSERT needs a void function; when the site is missing the caller
    // gets a default record and its own checks fail too.
    CLocation StoredSite(const char16_t* name)
    {
        CLocation site;
        EXPECT_EQ(Sites().GetSite(name, site), kStoreOk);
        return site;
    }

    // A null entry among the tree requests stands for a refresh of the whole tree; a request for a
    // single item is not null.
    bool WholeTreeRefreshPosted() const
    {
        return std::any_of(notifier.treeRequests.begin(), notifier.treeRequests.end(),
                           [](const auto& request) { return request == nullptr; });
    }

    double latitude = 0.0;
    double longitude = 0.0;
    double elevation = 0.0;
};

TEST_F(SiteReconciliationTest, WithoutAnInstrumentNothingHappens)
{
    // -99 is the answer when no instrument is connected, distinct from the -1 given for a damaged
    // database.
    EXPECT_EQ(facade.UpdateSiteAfterConnect(), -99);
    EXPECT_TRUE(sink.Requests().empty());
}

TEST_F(SiteReconciliationTest, MissingSiteIsAddedInMetres)
{
    ConnectToWell();
    EXPECT_EQ(facade.UpdateSiteAfterConnect(), 0);
    EXPECT_EQ(BoxTexts(), std::vector<CWideString>{
                              u"The site set in the connected device is not found in the PC database.\n"
                              u"Velmora will create a new site in your PC database now."});
    const CLocation site = StoredSite(u"Well 1");
    EXPECT_EQ(site.name, u"Well 1");
    EXPECT_EQ(site.elevationUnit, 35u);
    // Exact equality holds because the record is kept in metres and no conversion comes between.
    EXPECT_EQ(site.latitude, latitude);
    EXPECT_EQ(site.longitude, longitude);
    EXPECT_EQ(site.elevation, elevation);
    EXPECT_TRUE(WholeTreeRefreshPosted());

    // Once it is there the next connect finds it.
    EXPECT_EQ(facade.UpdateSiteAfterConnect(), 0);
    EXPECT_EQ(sink.Requests().size(), 1u);
}

TEST_F(SiteReconciliationTest, FeetSiteAtTheSameElevationAsksNothing)
{
    ConnectToWell();
    // The database holds about 41.83 and the instrument 12.75, so silence here shows that the
    // units are brought together before comparing.
    StoreWellInFeet(elevation);
    EXPECT_EQ(facade.UpdateSiteAfterConnect(), 0);
    EXPECT_TRUE(sink.Requests().empty());
    EXPECT_FALSE(WholeTreeRefreshPosted());
}

TEST_F(SiteReconciliationTest, AnsweringNoSendsTheStoredValuesInMetres)
{
    ConnectToWell();
    // 20 m against the instrument's 12.75 m forces the question.
    StoreWellInFeet(20.0);
    sink.SetAnswer(kMessageBoxIdNo);
    EXPECT_EQ(facade.UpdateSiteAfterConnect(), 0);
    ASSERT_EQ(sink.Requests().size(), 1u);
    EXPECT_EQ(sink.Requests()[0].text,
              u"The device site does not match the site database.\nClick Yes to update the "
              u"database.\nClick No to update the device.\nClick Cancel to do nothing.");
    EXPECT_EQ(sink.Requests()[0].style, kMessageBoxYesNoCancel | kMessageBoxIconQuestion);

    // The value went from metres to feet and back on its way to the instrument, hence the
    // tolerance. The name is sent as well, in the database's spelling.
    EXPECT_NEAR(facade.GetAltitude(), 20.0, 1e-3);
    EXPECT_EQ(facade.GetSiteName(), u"well 1");
    EXPECT_NEAR(StoredSite(u"Well 1").elevation, 20.0 / kMetresPerFoot, 1e-5); // database unchanged
}

TEST_F(SiteReconciliationTest, AnsweringYesStoresTheInstrumentsValuesInTheSitesUnit)
{
    ConnectToWell();
    StoreWellInFeet(20.0);
    // No answer was set, so the sink's default reply takes the Yes path.
    EXPECT_EQ(facade.UpdateSiteAfterConnect(), 0);
    ASSERT_EQ(sink.Requests().size(), 1u);
    const CLocation site = StoredSite(u"Well 1");
    EXPECT_EQ(site.elevationUnit, 38u);
    EXPECT_NEAR(site.elevation * kMetresPerFoot, elevation, 1e-6);
    EXPECT_NEAR(facade.GetAltitude(), elevation, 1e-9); // instrument unchanged

    // What was stored in feet passes for the instrument's elevation at the next connect.
    EXPECT_EQ(facade.UpdateSiteAfterConnect(), 0);
    EXPECT_EQ(sink.Requests().size(), 1u);
}

TEST_F(SiteReconciliationTest, WhileLoggingTheInstrumentIsNeverWritten)
{
    ConnectToWell(12);
    StoreWellInFeet(20.0);
    sink.SetAnswer(kMessageBoxIdNo);
    EXPECT_EQ(facade.UpdateSiteAfterConnect(), 0);
    ASSERT_EQ(sink.Requests().size(), 1u);
    EXPECT_EQ(sink.Requests()[0].text,
              u"The device site does not match the site database.\nUpdate from device settings?");
    // The Cancel button is gone because No already means doing nothing: no answer offers to write
    // to the instrument.
    EXPECT_EQ(sink.Requests()[0].style, kMessageBoxYesNo | kMessageBoxIconQuestion);
    EXPECT_NEAR(facade.GetAltitude(), elevation, 1e-9);
    EXPECT_NEAR(StoredSite(u"Well 1").elevation, 20.0 / kMetresPerFoot, 1e-5);
}

TEST_F(SiteReconciliationTest, UnreadableCoordinatesAskAndStoreNothing)
{
    ConnectToWell();
    CLocation site;
    site.name = u"Well 1";
    site.elevationUnit = 35;
    // Far from the instrument's 52.0907, so the question would come if the coordinates could be
    // read.
    site.latitude = 1.0;
    ASSERT_EQ(Sites().AddSiteRecord(site), kStoreOk);

    // The name read goes through; every read after it fails.
    const uint64_t before = host.Faults().Transactions();
    ASSERT_EQ(facade.GetSiteName(), u"Well 1");
    // Measures how many transactions one name read takes, so that the fault can be set to start
    // just behind the name read inside UpdateSiteAfterConnect. If a read takes 3 and the counter
    // stands at 40, the rule gets 43.
    const uint64_t nameReads = host.Faults().Transactions() - before;
    host.Faults().Add(
        velsim::FaultRule{velsim::FaultKind::Exception, 2, host.Faults().Transactions() + nameReads});

    EXPECT_EQ(facade.UpdateSiteAfterConnect(), 0);
    EXPECT_TRUE(sink.Requests().empty());
    EXPECT_EQ(StoredSite(u"Well 1").latitude, 1.0);
}

TEST_F(SiteReconciliationTest, ADamagedDatabaseIsLeftAsItIsAndTheBoxSaysSoAndNamesItsCopy)
{
    ConnectToWell();
    fs::create_directories(ConfigurationFolder());
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the facade looks at it.
    std::ofstream(ConfigurationFolder() / "Locations.dat") << "damaged";
    EXPECT_EQ(facade.UpdateSiteAfterConnect(), -1);
    const auto texts = BoxTexts();
    ASSERT_EQ(texts.size(), 2u);
    // The store tells of the damage first, once; the database stays as it is.
    const std::u16string database = Utf8ToUtf16((ConfigurationFolder() / "Locations.dat").string());
    EXPECT_EQ(texts[0],
              CWideString(u"The site database \"" + database +
                          u"\" cannot be read whole and is left as it is. A copy of it is kept as \"" +
                          database + u".damaged\"."));
    // Neither "not found" nor "will create": what is kept is damaged, and its copy is named.
    EXPECT_EQ(texts[1],
              CWideString(u"The instrument's site \"Well 1\" is not added to the sites of this PC.\n"
                          u"The site database \"" +
                          database +
                          u"\" is damaged and is left as it is, so no site can be added or changed. "
                          u"A copy of it is kept as \"" +
                          database + u".damaged\". The help says how to get the sites back."));
    EXPECT_EQ(sink.Requests()[1].style & kMessageBoxIconMask, kMessageBoxIconError);
    std::ifstream kept(ConfigurationFolder() / "Locations.dat");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "damaged");
}

// The site list asks at every opening: the box that the instrument's site is not added comes once for
// the damage, and again for another damage.
TEST_F(SiteReconciliationTest, TheSiteNotAddedToADamagedDatabaseIsToldOnceForEachDamage)
{
    ConnectToWell();
    fs::create_directories(ConfigurationFolder());
    std::ofstream(ConfigurationFolder() / "Locations.dat") << "damaged";
    // Three openings give two boxes in all: the store's report of the damage and the notice that
    // the site is not added.
    for (int opening = 0; opening < 3; ++opening) {
        EXPECT_EQ(facade.UpdateSiteAfterConnect(), -1);
    }
    ASSERT_EQ(BoxTexts().size(), 2u);
    EXPECT_TRUE(std::u16string_view(BoxTexts()[1].View())
                    .starts_with(u"The instrument's site \"Well 1\" is not added"));

    // Another damage, kept beside the first, is told with its own copy.
    std::ofstream(ConfigurationFolder() / "Locations.dat") << "damaged again";
    EXPECT_EQ(facade.UpdateSiteAfterConnect(), -1);
    EXPECT_EQ(facade.UpdateSiteAfterConnect(), -1);
    const auto texts = BoxTexts();
    // The new damage brings its own pair, so the fourth text is the second notice and has to name
    // the second copy.
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_NE(std::u16string_view(texts[3].View()).find(u"Locations.dat.damaged-2\""),
              std::u16string_view::npos)
        << Utf16ToUtf8(std::u16string(texts[3].View()));
}

} // namespace
