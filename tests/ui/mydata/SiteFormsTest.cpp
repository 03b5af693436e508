/*
 * Drives the site and group panel forms and the pop-up site dialog through their controls, and
 * checks what reaches the site database, the posted tree requests, the message boxes and a
 * connected instrument. A test fills the controls, saves through ApplySiteForm, SaveSite,
 * SaveSiteGroup or a key press, and reads the record back. A panel form needs LoadForm before its
 * controls are used, while the dialog is filled by its constructor. Longitudes are stored as
 * degrees east and shown as at most 180 with a hemisphere, so many checks convert between the two.
 */
#include "support/SimOnPtyFixture.h"

#include "controls/CComboBoxExt.h"
#include "controls/ControlIds.h"
#include "controls/WidgetTexts.h"
#include "foundation/WorkingFolder.h"
#include "sitedb/CLocationHeader.h"
#include "sitedb/UnitsAndTimes.h"
#include "support/ScopedLanguage.h"
#include "ui/mydata/CDlgPanelMyDataViewSite.h"
#include "ui/mydata/CDlgPanelMyDataViewSiteGroup.h"
#include "ui/mydata/CDlgPopUpSiteEdit.h"
#include "ui/mydata/SiteFormControls.h"

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <QTest>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

class SiteFormsTest : public SimOnPtyTest
{
protected:
    void AddSite(const char16_t* name, double latitude = 0.0, double longitude = 0.0, double elevation = 0.0)
    {
        CLocation site;
        site.name = name;
        site.latitude = latitude;
        site.longitude = longitude;
        site.elevation = elevation;
        ASSERT_EQ(Sites().AddSiteRecord(site), 0);
    }
    // EXPECT_EQ is used since ASSERT_EQ cannot stand in a function that returns a value. When the
    // site is missing the failure is recorded and the test goes on with a record that was not
    // found.
    CLocation Stored(const char16_t* name)
    {
        CLocation site;
        EXPECT_EQ(Sites().GetSite(name, site), 0);
        return site;
    }
    // Takes the numbers as text so that a test can type what is no number at all. setChecked()
    // emits toggled but not clicked, so the controls are enabled by a call of their own, whichever
    // signal a form listens to.
    static void EnterCoordinates(SiteFormControls& c, const char* latitude, uint32_t latitudeHemisphere,
                                 const char* longitude, uint32_t longitudeHemisphere, const char* elevation,
                                 uint32_t unit)
    {
        c.CoordinatesCheck()->setChecked(true);
        c.EnableCoordinateControls(true);
        c.LatitudeEdit()->setText(QString::fromUtf8(latitude));
        c.LatitudeList()->SelectByItemData(latitudeHemisphere);
        c.LongitudeEdit()->setText(QString::fromUtf8(longitude));
        c.LongitudeList()->SelectByItemData(longitudeHemisphere);
        c.ElevationEdit()->setText(QString::fromUtf8(elevation));
        c.UnitList()->SelectByItemData(unit);
    }
};

// Qt's warnings while it lives.
class WarningRecorder
{
public:
    // qInstallMessageHandler returns the handler it replaces, which the destructor puts back.
    // There is one static slot for it, so only one recorder may live at a time: a second would
    // store Record itself as the previous handler.
    WarningRecorder() { s_previous = qInstallMessageHandler(&Record); }
    ~WarningRecorder() { qInstallMessageHandler(s_previous); }
    // Static because Qt takes a plain function as handler, with no object to go with it. The list
    // outlives the recorder, so a test clears it before it starts to look.
    static QStringList& Messages()
    {
        static QStringList messages;
        return messages;
    }

private:
    static void Record(QtMsgType, const QMessageLogContext&, const QString& message) { Messages() << message; }
    static inline QtMessageHandler s_previous = nullptr;
};

TEST_F(SiteFormsTest, ASiteWithoutAPhotoOpensNoFile)
{
    AddSite(u"Bare");
    WarningRecorder warnings;
    WarningRecorder::Messages().clear();
    CDlgPanelMyDataViewSite form(nullptr, CDlgPanelMyDataViewSite::kModeExisting, QStringLiteral("Bare"));
    form.LoadForm();
    // The second form has no site at all, the other way to end up without a photo name.
    CDlgPanelMyDataViewSite fresh;
    fresh.LoadForm();
    for (const QString& message : WarningRecorder::Messages()) {
        // Qt gives this warning when a file with an empty name is opened, so its absence shows
        // that the forms tried no such thing.
        EXPECT_FALSE(message.contains(QStringLiteral("No file name specified"))) << message.toStdString();
    }
}

// Add Site answers the keys as every dialog does: Escape cancels wherever the focus is, Enter does what
// OK does (a refused name keeps the dialog open with its box).
TEST_F(SiteFormsTest, TheSiteDialogCancelsOnEscapeAndSavesOnEnter)
{
    using Target = std::function<QWidget*(CDlgPopUpSiteEdit&)>;
    // The targets are functions because each case below builds its own dialog, and the widget can
    // be looked up only once that exists.
    const Target nameEdit = [](CDlgPopUpSiteEdit& d) -> QWidget* { return d.Controls().NameEdit(); };
    const Target available = [](CDlgPopUpSiteEdit& d) -> QWidget* { return d.Controls().AvailableList(); };
    const Target okButton = [](CDlgPopUpSiteEdit& d) -> QWidget* {
        return FindControl<QPushButton>(&d, kIdOk);
    };
    const Target cancelButton = [](CDlgPopUpSiteEdit& d) -> QWidget* {
        return FindControl<QPushButton>(&d, kIdCancel);
    };
    struct Case
    {
        const char* name;
        Target target;
        Qt::Key key;
        const char16_t* siteName;
        int result;
        bool stored;
    };
    // Every case has a site name of its own. A name stored by an earlier case would be refused as
    // a duplicate in a later one, or make a cancelled site look stored.
    const Case cases[] = {
        {"Escape in the name", nameEdit, Qt::Key_Escape, u"Escaped1", QDialog::Rejected, false},
        {"Escape on OK", okButton, Qt::Key_Escape, u"Escaped2", QDialog::Rejected, false},
        {"Escape on Cancel", cancelButton, Qt::Key_Escape, u"Escaped3", QDialog::Rejected, false},
        {"Enter in the name", nameEdit, Qt::Key_Return, u"Entered1", QDialog::Accepted, true},
        {"keypad Enter in the name", nameEdit, Qt::Key_Enter, u"Entered2", QDialog::Accepted, true},
        {"Enter in the connection list", available, Qt::Key_Return, u"Entered3", QDialog::Accepted, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgPopUpSiteEdit dialog(nullptr, CDlgPopUpSiteEdit::kModeNew, QString());
        dialog.show();
        dialog.Controls().NameEdit()->setText(QString::fromUtf16(c.siteName));
        QWidget* target = c.target(dialog);
        ASSERT_TRUE(target);
        target->setFocus();
        QTest::keyClick(target, c.key);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), c.result);
        CLocation stored;
        // GetSite returns 0 when it finds the name, so the comparison turns the code into "is
        // stored" before it is matched with the case.
        EXPECT_EQ(Sites().GetSite(c.siteName, stored) == 0, c.stored);
    }

    // The boxes add up over the whole test, so the refused save is judged by the growth from here.
    const size_t boxesBefore = BoxTexts().size();
    CDlgPopUpSiteEdit blank(nullptr, CDlgPopUpSiteEdit::kModeNew, QString());
    blank.show();
    // Cleared by hand, so the check does not depend on the name a new dialog starts with.
    blank.Controls().NameEdit()->setText(QString());
    QTest::keyClick(blank.Controls().NameEdit(), Qt::Key_Return);
    EXPECT_TRUE(blank.isVisible());
    EXPECT_EQ(BoxTexts().size(), boxesBefore + 1);
}

// The key press is the only save here: SaveSiteGroup is not called by the test, so the group can
// be in use only if Enter led to it.
TEST_F(SiteFormsTest, EnterInTheGroupNameSavesTheGroup)
{
    CDlgPanelMyDataViewSiteGroup form;
    form.LoadForm();
    auto* name = FindControl<QLineEdit>(&form, CDlgPanelMyDataViewSiteGroup::kNameEdit);
    ASSERT_TRUE(name);
    name->setText(QStringLiteral("Upper Basin"));
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(Sites().IsGroupNameInUse(u"Upper Basin"), 1);
}

TEST_F(SiteFormsTest, AWesternLongitudeIsStoredEastOf0AndShownAgainAsWest)
{
    CDlgPanelMyDataViewSite form;
    form.LoadForm();
    SiteFormControls& c = form.Controls();
    c.NameEdit()->setText(QStringLiteral("River"));
    // 75.5 west is stored as 360 - 75.5 = 284.5 and 33 south as -33. Loading the site again turns
    // both back, so the edit shows 75.5 with West selected and no sign.
    EnterCoordinates(c, "33", kHemisphereSouth, "75.5", kHemisphereWest, "120", kElevationFeet);
    ASSERT_TRUE(form.ApplySiteForm());
    const CLocation river = Stored(u"River");
    EXPECT_DOUBLE_EQ(river.longitude, 284.5);
    EXPECT_DOUBLE_EQ(river.latitude, -33.0);

    CDlgPanelMyDataViewSite again(nullptr, CDlgPanelMyDataViewSite::kModeExisting, QStringLiteral("River"));
    again.LoadForm();
    EXPECT_EQ(again.Controls().LongitudeEdit()->text(), QStringLiteral("75.5"));
    EXPECT_EQ(again.Controls().LongitudeList()->GetSelectedItemData(), kHemisphereWest);
    EXPECT_EQ(again.Controls().LatitudeList()->GetSelectedItemData(), kHemisphereSouth);
    EXPECT_TRUE(again.Controls().CoordinatesCheck()->isChecked());

    auto& posted = view.panel.Requests();
    ASSERT_EQ(posted.size(), 1u);
    // For a new site outside any group the request has action code 5, and parent kind 5 goes with
    // the "Site Data" node. A site in a group has parent kind 6 and the group's name instead.
    EXPECT_EQ(posted[0].request->actionCode, 5u);
    EXPECT_EQ(posted[0].request->parentKind, 5u);
    EXPECT_EQ(posted[0].request->parentName.ToUtf8(), "Site Data");
    EXPECT_EQ(posted[0].request->itemText.ToUtf8(), "River");
    EXPECT_EQ(view.dashboardRefills, 1);
}

TEST_F(SiteFormsTest, AStoredLongitudeOf0ShowsWestInTheFormAndEastInTheDialog)
{
    AddSite(u"Zero", 10.0, 0.0, 5.0);
    CDlgPanelMyDataViewSite form(nullptr, CDlgPanelMyDataViewSite::kModeExisting, QStringLiteral("Zero"));
    form.LoadForm();
    // The panel form and the dialog differ on purpose in this test: a stored 0 selects West in the
    // form and East in the dialog. Both expectations have to hold, so the two cannot simply share
    // one rule for it.
    EXPECT_EQ(form.Controls().LongitudeList()->GetSelectedItemData(), kHemisphereWest);
    CDlgPopUpSiteEdit dialog(nullptr, CDlgPopUpSiteEdit::kModeExisting, QStringLiteral("zero"));
    EXPECT_EQ(dialog.Controls().LongitudeList()->GetSelectedItemData(), kHemisphereEast);
    EXPECT_EQ(dialog.Controls().LatitudeEdit()->text(), QStringLiteral("10"));
}

TEST_F(SiteFormsTest, StoredCoordinatesAreShownByTheConventions)
{
    // A negative longitude is shown without its sign as West. 400 is out of range and becomes 0,
    // exactly 180 stays East, and a latitude of -95 is held at 90 South.
    const struct
    {
        double stored;
        bool latitude;
        double shown;
        uint32_t hemisphere;
    } cases[] = {{-10.0, false, 10.0, kHemisphereWest}, {400.0, false, 0.0, kHemisphereWest},
                 {180.0, false, 180.0, kHemisphereEast}, {-95.0, true, 90.0, kHemisphereSouth},
                 {45.5, true, 45.5, kHemisphereNorth}};
    for (const auto& c : cases) {
        const ShownCoordinate shown = c.latitude ? ShowLatitude(c.stored) : ShowLongitude(c.stored);
        EXPECT_DOUBLE_EQ(shown.value, c.shown) << c.stored;
        // A shown value of 0 has its hemisphere left out of the comparison, so for the 400 row
        // only the value counts.
        if (shown.value != 0.0) {
            EXPECT_EQ(shown.hemisphere, c.hemisphere) << c.stored;
        }
    }
}

TEST_F(SiteFormsTest, AnElevationOutsideItsRangeNamesTheLimitsInTheChosenUnit)
{
    CDlgPanelMyDataViewSite form;
    form.LoadForm();
    form.Controls().NameEdit()->setText(QStringLiteral("High"));
    // Each of the three saves breaks one limit and adds one box, in this order. The metre limits
    // are the foot limits times 0.3048: 30000 ft is 9144 m and -3000 ft is -914.4 m. So 30000.5 ft
    // and 9144.5 m are both just too high, and 90.0001 is just over the latitude limit.
    EnterCoordinates(form.Controls(), "1", kHemisphereNorth, "1", kHemisphereEast, "30000.5", kElevationFeet);
    EXPECT_FALSE(form.ApplySiteForm());
    EnterCoordinates(form.Controls(), "1", kHemisphereNorth, "1", kHemisphereEast, "9144.5", kElevationMetres);
    EXPECT_FALSE(form.ApplySiteForm());
    EnterCoordinates(form.Controls(), "90.0001", kHemisphereNorth, "1", kHemisphereEast, "1", kElevationFeet);
    EXPECT_FALSE(form.ApplySiteForm());
    ASSERT_EQ(BoxTexts().size(), 3u);
    EXPECT_EQ(BoxTexts()[0], QStringLiteral("Please enter a value for elevation between -3000.00 and 30000.00 ft."));
    EXPECT_EQ(BoxTexts()[1], QStringLiteral("Please enter a value for elevation between -914.40 and 9144.00 meters."));
    EXPECT_EQ(BoxTexts()[2], QStringLiteral("Please enter a value for latitude between 0.0 and 90.0."));
    EXPECT_TRUE(view.panel.Requests().empty());
}

// Coordinates are typed with the language's decimal sign or "." and shown again in the language's
// sign; a text that is not wholly a number gets the range box and stores nothing.
TEST_F(SiteFormsTest, CoordinatesAreReadAndShownInTheLanguagesSign)
{
    for (const TestLanguage& language : kTestLanguages) {
        SCOPED_TRACE(language.name);
        const ScopedLanguage scoped(language);
        // The sign is narrowed to one char, which holds as long as each language's decimal sign is
        // ASCII, like "." or ",".
        const std::string sign(1, static_cast<char>(language.sign));
        // The language is part of the name, so each round stores a new site and is not refused as
        // a duplicate of the round before.
        const QString name = QStringLiteral("Site ") + QString::fromLatin1(language.name);
        // Two commas or a trailing letter leave a text that is not wholly a number. Only the
        // latitude is bad; the other entries are valid, so the box can come from nothing else.
        for (const char* refused : {"7,2,5", "7x"}) {
            CDlgPanelMyDataViewSite form;
            form.LoadForm();
            form.Controls().NameEdit()->setText(name);
            EnterCoordinates(form.Controls(), refused, kHemisphereNorth, "1", kHemisphereEast, "1", kElevationFeet);
            const std::size_t boxes = BoxTexts().size();
            EXPECT_FALSE(form.ApplySiteForm()) << refused;
            ASSERT_EQ(BoxTexts().size(), boxes + 1) << refused;
            // MessageText is read while the scoped language is still set, so both sides of the
            // comparison are in that language.
            EXPECT_EQ(BoxTexts().back(), MessageText(314)) << refused;
        }
        CDlgPanelMyDataViewSite form;
        form.LoadForm();
        form.Controls().NameEdit()->setText(name);
        // The longitude is typed with "." in every language, while the other two use the
        // language's own sign. All three are shown again with the language's sign.
        EnterCoordinates(form.Controls(), ("45" + sign + "5").c_str(), kHemisphereNorth, "75.25", kHemisphereEast,
                         ("120" + sign + "5").c_str(), kElevationFeet);
        ASSERT_TRUE(form.ApplySiteForm()) << (BoxTexts().empty() ? "" : BoxTexts().back().toStdString());
        // The temporary string lives until the end of this full statement, so the pointer stays
        // valid for the whole call.
        const CLocation stored = Stored(name.toStdU16String().c_str());
        EXPECT_DOUBLE_EQ(stored.latitude, 45.5);
        EXPECT_DOUBLE_EQ(stored.longitude, 75.25);
        EXPECT_DOUBLE_EQ(stored.elevation, 120.5);
        CDlgPopUpSiteEdit dialog(nullptr, CDlgPopUpSiteEdit::kModeExisting, name);
        EXPECT_EQ(dialog.Controls().LatitudeEdit()->text().toStdString(), "45" + sign + "5");
        EXPECT_EQ(dialog.Controls().LongitudeEdit()->text().toStdString(), "75" + sign + "25");
        EXPECT_EQ(dialog.Controls().ElevationEdit()->text().toStdString(), "120" + sign + "5");
    }
}

// The same bad name is reported in two ways. The panel form's box lists the characters that are
// not allowed, while the dialog's box has only the text "Invalid Name".
TEST_F(SiteFormsTest, ANameWithAColonGetsTheCharacterListAndTheDialogOnlyItsCaption)
{
    CDlgPanelMyDataViewSite form;
    form.LoadForm();
    form.Controls().NameEdit()->setText(QStringLiteral("a:b"));
    EXPECT_FALSE(form.ApplySiteForm());
    CDlgPopUpSiteEdit dialog(nullptr, CDlgPopUpSiteEdit::kModeNew, QString());
    dialog.Controls().NameEdit()->setText(QStringLiteral("a:b"));
    EXPECT_FALSE(dialog.SaveSite());
    ASSERT_EQ(BoxTexts().size(), 2u);
    EXPECT_TRUE(BoxTexts()[0].startsWith(QStringLiteral("The name cannot contain any of the following characters:\n")));
    EXPECT_TRUE(BoxTexts()[0].endsWith(QStringLiteral("\\ / : * ? \" < > |")));
    EXPECT_EQ(BoxTexts()[1], QStringLiteral("Invalid Name"));
}

TEST_F(SiteFormsTest, TheCharacterListBoxReadsInTheLanguage)
{
    const struct
    {
        int language;
        const char* firstLine;
    } cases[] = {{5, "Der Name darf keines der folgenden Zeichen enthalten:\n"},
                 {14, "Имя не может содержать следующие символы:\n"}};
    for (const auto& c : cases) {
        const ScopedLanguage scoped(TestLanguageOf(c.language));
        const size_t boxesBefore = BoxTexts().size();
        CDlgPanelMyDataViewSite form;
        form.LoadForm();
        form.Controls().NameEdit()->setText(QStringLiteral("a/b"));
        EXPECT_FALSE(form.ApplySiteForm());
        ASSERT_EQ(BoxTexts().size(), boxesBefore + 1) << c.language;
        const QString text = BoxTexts().back();
        // Only the sentence before the line break is translated; the characters after it are the
        // same in both languages.
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.firstLine))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral("\\ / : * ? \" < > |"))) << text.toStdString();
    }
}

TEST_F(SiteFormsTest, ASiteWithLogsKeepsItsNameButItsCoordinatesMayChange)
{
    AddSite(u"Logged");
    CLocationLogFile log;
    log.fileName = u"L1.vml";
    ASSERT_EQ(Sites().AddLogFileToSite(u"Logged", log, 0), 0);
    CDlgPanelMyDataViewSite form(nullptr, CDlgPanelMyDataViewSite::kModeExisting, QStringLiteral("Logged"));
    form.LoadForm();
    EXPECT_TRUE(form.Controls().NameEdit()->isReadOnly());
    // A read-only edit stops typing but not setText(), so this gets a new name past the control
    // and shows that the save itself refuses it.
    form.Controls().NameEdit()->setText(QStringLiteral("Renamed"));
    EXPECT_FALSE(form.ApplySiteForm());
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], QStringLiteral("Cannot edit this site since it contains downloaded log files"));

    // With the old name back, the same form can save. The log file has to survive, since the form
    // is meant to change the coordinates and not replace the record's list of logs.
    form.Controls().NameEdit()->setText(QStringLiteral("Logged"));
    EnterCoordinates(form.Controls(), "12", kHemisphereNorth, "13", kHemisphereEast, "14", kElevationFeet);
    ASSERT_TRUE(form.ApplySiteForm());
    const CLocation stored = Stored(u"Logged");
    EXPECT_DOUBLE_EQ(stored.latitude, 12.0);
    ASSERT_EQ(stored.logFiles.size(), 1u);
    EXPECT_EQ(stored.logFiles[0]->fileName.ToUtf8(), "L1.vml");
}

TEST_F(SiteFormsTest, SavingAnExistingSiteKeepsNotesAddedMeanwhileAndAFailureChangesNothing)
{
    AddSite(u"Kept");
    AddSite(u"Other");
    CDlgPanelMyDataViewSite form(nullptr, CDlgPanelMyDataViewSite::kModeExisting, QStringLiteral("Kept"));
    form.LoadForm();
    // Added after LoadForm, so what the form read has no such note. A save that wrote that state
    // back whole would lose it.
    CLocationNote note;
    note.text = u"while open";
    ASSERT_EQ(Sites().AddSiteNote(u"Kept", note), 0);

    // The name belongs to another site, so the save is refused and "Kept" must still be found with
    // its note.
    form.Controls().NameEdit()->setText(QStringLiteral("Other"));
    EXPECT_FALSE(form.ApplySiteForm());
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], QStringLiteral("Site name is a duplicate."));
    EXPECT_EQ(Stored(u"Kept").notes.size(), 1u);

    form.Controls().NameEdit()->setText(QStringLiteral("Kept 2"));
    ASSERT_TRUE(form.ApplySiteForm());
    CLocation gone;
    EXPECT_EQ(Sites().GetSite(u"Kept", gone), 1009);
    ASSERT_EQ(Stored(u"Kept 2").notes.size(), 1u);
    // One request for two saves: the refused one posted nothing. Action code 6 marks a change to
    // an existing site and carries the old name, by which the tree's item can be found.
    auto& posted = view.panel.Requests();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].request->actionCode, 6u);
    EXPECT_EQ(posted[0].request->oldName.ToUtf8(), "Kept");
    EXPECT_EQ(posted[0].request->itemText.ToUtf8(), "Kept 2");
}

TEST_F(SiteFormsTest, ANewSiteSavedWhileTheDatabaseIsKeptDamagedSaysSoAndNamesTheCopy)
{
    std::filesystem::path configuration;
    ASSERT_EQ(GetConfigurationFolder(configuration), 0u);
    const std::filesystem::path database = configuration / "Locations.dat";
    {
        std::ofstream(database, std::ios::binary) << "damaged";
    }
    // The text names the database and its copy by full path, so it is put together from the folder
    // of this run.
    const std::string notice =
        "The site database \"" + database.string() +
        "\" is damaged and is left as it is, so no site can be added or changed. A copy "
        "of it is kept as \"" +
        database.string() + ".damaged\". The help says how to get the sites back.";
    // The form and the dialog save by different calls, so each is wrapped to give just success or
    // failure. Both must end with the same notice.
    const std::function<bool()> saves[] = {
        [] {
            CDlgPanelMyDataViewSite form(nullptr, CDlgPanelMyDataViewSite::kModeNew, QString());
            form.LoadForm();
            form.Controls().NameEdit()->setText(QStringLiteral("Creek"));
            return form.ApplySiteForm();
        },
        [] {
            CDlgPopUpSiteEdit dialog(nullptr, CDlgPopUpSiteEdit::kModeNew, QString());
            dialog.Controls().NameEdit()->setText(QStringLiteral("Creek"));
            return dialog.SaveSite();
        },
    };
    for (size_t i = 0; i < std::size(saves); ++i) {
        const size_t before = BoxTexts().size();
        EXPECT_FALSE(saves[i]()) << i;
        const std::vector<QString> shown = BoxTexts();
        ASSERT_GT(shown.size(), before) << i;
        EXPECT_EQ(shown.back().toStdString(), notice) << i;
        // Before it, at most the one box of the first read that found the damage.
        for (size_t k = before; k + 1 < shown.size(); ++k) {
            // The loop stops one short of the end, as the last box is the notice compared above.
            // With a single new box it does not run at all.
            EXPECT_NE(shown[k].toStdString().find("cannot be read whole"), std::string::npos) << i;
        }
    }
    std::ifstream kept(database, std::ios::binary);
    // Two refused saves must leave the file byte for byte as it was written at the start.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "damaged");
}

TEST_F(SiteFormsTest, SavingTheConnectedInstrumentsSiteWritesItInMetres)
{
    ServeOnPty();
    StoreDefaultOnPty();
    ConnectWithDefault();
    const QString deviceSite = ToQString(facade.GetSiteName());
    ASSERT_FALSE(deviceSite.isEmpty());
    CLocation site;
    site.name = ToWideString(deviceSite);
    // The instrument's site may be in the database already. Then the add fails, and the stored
    // record must be there to read instead.
    if (Sites().AddSiteRecord(site) != 0) {
        ASSERT_EQ(Sites().GetSite(site.name, site), 0);
    }
    CDlgPanelMyDataViewSite form(nullptr, CDlgPanelMyDataViewSite::kModeExisting, deviceSite);
    form.LoadForm();
    EnterCoordinates(form.Controls(), "45", kHemisphereNorth, "75", kHemisphereWest, "100", kElevationFeet);
    ASSERT_TRUE(form.ApplySiteForm());
    // 100 ft times 0.3048 is 30.48 m, and 75 west becomes 360 - 75 = 285 east. The tolerances
    // leave room for rounding on the way to the instrument and back.
    EXPECT_NEAR(facade.GetAltitude(), 30.48, 1e-3);
    EXPECT_NEAR(facade.GetLatitude(), 45.0, 1e-4);
    EXPECT_NEAR(facade.GetLongitude(), 285.0, 1e-4);
    EXPECT_EQ(view.siteCommandUpdates, 1);
}

TEST_F(SiteFormsTest, TheEditDialogRenamesBySupersedingTheRecordAndRefusesAnotherSitesName)
{
    AddSite(u"First", 45.5, 284.75, 120.0);
    AddSite(u"Second");
    CDlgPopUpSiteEdit dialog(nullptr, CDlgPopUpSiteEdit::kModeExisting, QStringLiteral("First"));
    EXPECT_EQ(dialog.Controls().LatitudeEdit()->text(), QStringLiteral("45.5"));
    EXPECT_EQ(dialog.Controls().LongitudeEdit()->text(), QStringLiteral("75.25"));
    EXPECT_EQ(dialog.Controls().ElevationEdit()->text(), QStringLiteral("120"));
    // It differs from "Second" only in the case of a letter and still counts as the same name.
    dialog.Controls().NameEdit()->setText(QStringLiteral("second"));
    EXPECT_FALSE(dialog.SaveSite());
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], QStringLiteral("Site name is a duplicate."));

    dialog.Controls().NameEdit()->setText(QStringLiteral("Third"));
    ASSERT_TRUE(dialog.SaveSite());
    CLocation gone;
    EXPECT_EQ(Sites().GetSite(u"First", gone), 1009);
    // The longitude was shown as 75.25 West and is turned back at the save, 360 - 75.25 = 284.75,
    // so a rename must not move the site.
    EXPECT_DOUBLE_EQ(Stored(u"Third").longitude, 284.75);
    auto& posted = view.panel.Requests();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].request->actionCode, 6u);
    // A changed site is posted without selecting it in the tree; a new one from the dialog is
    // posted with select 1.
    EXPECT_EQ(posted[0].select, 0);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(SiteFormsTest, ANewSiteFromTheDialogJoinsTheGroupSelectedInTheTree)
{
    ASSERT_EQ(Sites().AddSiteGroup(u"G"), 0);
    // The dialog is told of no group by the test. It has to take the one selected in the view,
    // store it in the record and post it as the parent.
    view.selectedGroup = QStringLiteral("G");
    CDlgPopUpSiteEdit dialog(nullptr, CDlgPopUpSiteEdit::kModeNew, QString());
    dialog.Controls().NameEdit()->setText(QStringLiteral("Grouped"));
    ASSERT_TRUE(dialog.SaveSite());
    EXPECT_EQ(Stored(u"Grouped").group.ToUtf8(), "G");
    auto& posted = view.panel.Requests();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].request->parentKind, 6u);
    EXPECT_EQ(posted[0].request->parentName.ToUtf8(), "G");
    EXPECT_EQ(posted[0].select, 1);
}

TEST_F(SiteFormsTest, TheSiteConnectionsFollowTheListsAtSave)
{
    CConnectionParams plant;
    plant.name = u"Plant";
    plant.defaultConnection = 0;
    CreateGuidString(plant.idText);
    // SaveConnection answers 1 for success, whereas the site database calls answer 0. It runs
    // before LoadForm so that the form finds the connection to list.
    ASSERT_EQ(Settings().SaveConnection(plant), 1);
    CDlgPanelMyDataViewSite form;
    form.LoadForm();
    form.Controls().NameEdit()->setText(QStringLiteral("Linked"));
    QListWidget* available = form.Controls().AvailableList();
    ASSERT_EQ(available->count(), 1);
    available->setCurrentRow(0);
    form.Controls().AddConnectionButton()->click();
    EXPECT_EQ(form.Controls().SiteList()->count(), 1);
    ASSERT_TRUE(form.ApplySiteForm());
    const CLocation linked = Stored(u"Linked");
    // The site keeps the connection's id text and not its name "Plant".
    ASSERT_EQ(linked.connectionIds.size(), 1u);
    EXPECT_EQ(linked.connectionIds[0].ToUtf8(), plant.idText.ToUtf8());
}

TEST_F(SiteFormsTest, APhotoIsFittedIntoTheBoxAndCopiedUnderAFreeName)
{
    // The box is 175 by 145, and the tighter side sets the scale. 700 by 350 is divided by 4, and
    // 87.5 is cut to 87. 300 by 600 is limited by its height, and 72.5 is cut to 72. A picture
    // that already fits is not enlarged.
    EXPECT_EQ(FitSitePhotoSize({700, 350}), QSize(175, 87));
    EXPECT_EQ(FitSitePhotoSize({300, 600}), QSize(72, 145));
    EXPECT_EQ(FitSitePhotoSize({100, 80}), QSize(100, 80));

    const QString images = SiteImagesFolder();
    ASSERT_TRUE(QDir().mkpath(images));
    // The two pictures differ in size, 4 by 4 and 6 by 6, so the checks below can tell which one
    // each file holds.
    QImage taken(4, 4, QImage::Format_RGB32);
    taken.fill(Qt::red);
    ASSERT_TRUE(taken.save(QDir(images).filePath(QStringLiteral("photo.bmp")), "BMP"));
    const QString source = QString::fromStdString((m_temp.Path() / "photo.bmp").string());
    QImage mine(6, 6, QImage::Format_RGB32);
    mine.fill(Qt::blue);
    ASSERT_TRUE(mine.save(source, "BMP"));
    // Goes in as the wanted name and comes back as the one used. "photo.bmp" is taken, so the copy
    // becomes "photo(1).bmp" and the earlier picture stays as it is.
    QString name = QStringLiteral("photo.bmp");
    ASSERT_TRUE(SiteFormControls::CopySitePhoto(source, name));
    EXPECT_EQ(name, QStringLiteral("photo(1).bmp"));
    EXPECT_EQ(QImage(QDir(images).filePath(name)).size(), QSize(6, 6));
    EXPECT_EQ(QImage(QDir(images).filePath(QStringLiteral("photo.bmp"))).size(), QSize(4, 4));
}

TEST_F(SiteFormsTest, ASiteGroupIsAddedRenamedAndRefusedWhenTaken)
{
    CDlgPanelMyDataViewSiteGroup form;
    form.LoadForm();
    FindControl<QLineEdit>(&form, CDlgPanelMyDataViewSiteGroup::kNameEdit)->setText(QStringLiteral("North"));
    ASSERT_TRUE(form.SaveSiteGroup());
    EXPECT_EQ(Sites().IsGroupNameInUse(u"North"), 1);

    CDlgPanelMyDataViewSiteGroup other;
    other.LoadForm();
    // Capitals do not make it a new name: "North" is taken already.
    FindControl<QLineEdit>(&other, CDlgPanelMyDataViewSiteGroup::kNameEdit)->setText(QStringLiteral("NORTH"));
    EXPECT_FALSE(other.SaveSiteGroup());
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], QStringLiteral("Group name is a duplicate."));

    // The same form goes on with the group it has just saved, so the next save renames "North" and
    // does not add a second group.
    form.SetMode(CDlgPanelMyDataViewSiteGroup::kModeExisting);
    FindControl<QLineEdit>(&form, CDlgPanelMyDataViewSiteGroup::kNameEdit)->setText(QStringLiteral("South"));
    ASSERT_TRUE(form.SaveSiteGroup());
    EXPECT_EQ(Sites().IsGroupNameInUse(u"North"), 0);
    EXPECT_EQ(Sites().IsGroupNameInUse(u"South"), 1);
    auto& posted = view.panel.Requests();
    // The refused "NORTH" posted nothing, so the two requests are the add, with action code 1, and
    // the rename, with code 2 and the old name.
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].request->actionCode, 1u);
    EXPECT_EQ(posted[1].request->actionCode, 2u);
    EXPECT_EQ(posted[1].request->oldName.ToUtf8(), "North");
    EXPECT_EQ(posted[1].request->itemText.ToUtf8(), "South");
}

TEST_F(SiteFormsTest, AGroupThatCannotBeStoredShowsTheErrorAndPostsNothing)
{
    // A folder where the database file belongs: it can be neither read nor written.
    std::filesystem::create_directories(WorkingFolder() / "Configuration" / "Locations.dat");
    CDlgPanelMyDataViewSiteGroup form;
    form.LoadForm();
    FindControl<QLineEdit>(&form, CDlgPanelMyDataViewSiteGroup::kNameEdit)->setText(QStringLiteral("Lost"));
    EXPECT_FALSE(form.SaveSiteGroup());
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    // The style holds buttons and icon together, so the mask leaves just the icon to compare.
    EXPECT_EQ(prompts.Boxes()[0].style & kMessageBoxIconMask, kMessageBoxIconError);
    EXPECT_TRUE(view.panel.Requests().empty());
}

} // namespace
