/*
 * Drives the site list, note and photo dialogs over a site database and checks what they show,
 * store and post. A test puts its sites in with AddSite, opens a dialog, acts through its controls
 * or methods, and then reads back the list rows, the stored notes, the message boxes or the
 * requests posted to the panel. The note dialogs have to be given a site name before they are
 * used, since their notes are saved and listed under it.
 */
#include "support/SimOnPtyFixture.h"

#include "controls/CListCtrlEx.h"
#include "controls/ControlIds.h"
#include "controls/WidgetTexts.h"
#include "ui/mydata/CDlgPopUpSiteList.h"
#include "ui/mydata/CDlgPopupSiteImage.h"
#include "ui/mydata/CDlgPopupSiteNoteList.h"
#include "ui/mydata/CDlgPopupSiteNotes.h"

#include "foundation/SystemSettings.h"
#include "services/SiteDatabaseUtilities.h"
#include "sitedb/COleDateTime.h"
#include "support/qt/TextFit.h"

#include <QAbstractButton>
#include <QImage>
#include <QPlainTextEdit>
#include <QTest>

namespace {

// Elevation unit 38, the default here, is listed as "ft" and unit 35 as "m". AddSite returns void
// because ASSERT_EQ needs that; a failed add leaves only the helper, and the calling test runs on.
class SiteDialogsTest : public SimOnPtyTest
{
protected:
    void AddSite(const char16_t* name, double latitude = 0.0, double longitude = 0.0, double elevation = 0.0,
                 uint32_t unit = 38)
    {
        CLocation site;
        site.name = name;
        site.latitude = latitude;
        site.longitude = longitude;
        site.elevation = elevation;
        site.elevationUnit = unit;
        ASSERT_EQ(Sites().AddSiteRecord(site), 0);
    }
    static std::vector<QString> Column(const CListCtrlEx& list, int column)
    {
        std::vector<QString> texts;
        for (int row = 0; row < list.GetItemCount(); ++row) {
            texts.push_back(list.GetItemText(row, column));
        }
        return texts;
    }
};

// A plain comparison of character codes would put "Default Site" before "beta", as capitals sort
// first. "Default Site" is in the list without being added here, so it counts in row numbers.
TEST_F(SiteDialogsTest, TheSiteListSortsWithoutRegardToCase)
{
    AddSite(u"beta");
    AddSite(u"Alpha", 45.5, 284.5, 100.0);
    CDlgPopUpSiteList list(facade, Sites(), CDlgPopUpSiteList::kModeManage, QString());
    const std::vector<QString> names = Column(*list.List(), 0);
    EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("Alpha"), QStringLiteral("beta"),
                                           QStringLiteral("Default Site")}));
    EXPECT_EQ(list.List()->GetItemText(0, 1), QStringLiteral("45.5N 75.5W 100ft"));
    EXPECT_EQ(list.List()->GetItemText(1, 1), QStringLiteral("0N 0E 0ft"));
}

// "Alpha" and "alpha" compare as equal, so only a stable sort is sure to keep them in the order
// they came in. The vector holds pointers, and sorting moves those rather than the records.
TEST_F(SiteDialogsTest, EqualNamesKeepTheirFileOrder)
{
    CLocation alpha;
    alpha.name = u"Alpha";
    CLocation lower;
    lower.name = u"alpha";
    CLocation beta;
    beta.name = u"beta";
    std::vector<CLocation*> sites{&beta, &alpha, &lower};
    SortSiteList(sites);
    EXPECT_EQ(sites[0]->name.ToUtf8(), "Alpha");
    EXPECT_EQ(sites[1]->name.ToUtf8(), "alpha");
    EXPECT_EQ(sites[2]->name.ToUtf8(), "beta");
}

// Longitudes go in as degrees east. Above 180 they are listed as 360 minus the value with W, so
// 284.5 gives 75.5W and 180.5 gives 179.5W, while exactly 180 stays E. A negative latitude loses
// its sign and gets S.
TEST_F(SiteDialogsTest, CoordinatesAreListedWithTheirLettersAndUnit)
{
    EXPECT_EQ(CDlgPopUpSiteList::FormatCoordinates(45.5, 284.5, 100.0, 38), QStringLiteral("45.5N 75.5W 100ft"));
    EXPECT_EQ(CDlgPopUpSiteList::FormatCoordinates(-0.5, 180.5, 12.25, 35), QStringLiteral("0.5S 179.5W 12.25m"));
    EXPECT_EQ(CDlgPopUpSiteList::FormatCoordinates(0.0, 180.0, 0.0, 38), QStringLiteral("0N 180E 0ft"));
}

TEST_F(SiteDialogsTest, ThePreselectedSiteIsChosenInAnyLetterCaseAndOkGivesItsName)
{
    AddSite(u"River");
    AddSite(u"Lake");
    CDlgPopUpSiteList list(facade, Sites(), CDlgPopUpSiteList::kModeManage, QStringLiteral("river"));
    EXPECT_TRUE(FindControl<QWidget>(&list, CDlgPopUpSiteList::kEditButton)->isEnabled());
    FindControl<QAbstractButton>(&list, kIdOk)->click();
    // A starting text that is no site's name shows whether the call really filled it in. The
    // answer is the stored spelling "River", not the "river" that was asked for.
    QString chosen = QStringLiteral("unchanged");
    EXPECT_EQ(list.GetSelectedSiteName(chosen), 1);
    EXPECT_EQ(chosen, QStringLiteral("River"));
}

TEST_F(SiteDialogsTest, DeletingTheLastRowSelectsTheNewLastRowAndRebuildsTheTree)
{
    AddSite(u"A site");
    AddSite(u"X site");
    CDlgPopUpSiteList list(facade, Sites(), CDlgPopUpSiteList::kModeManage, QStringLiteral("X site"));
    // The sorted rows are "A site", "Default Site" and "X site", so the preselected one has index
    // 2. Once it is deleted, index 1 is the last row and takes the selection.
    ASSERT_EQ(list.List()->GetFirstSelectedItem(), 2);
    // It has to exist before the delete, so that a question asked meanwhile is answered with Yes.
    RecordingPromptSink yes(kMessageBoxIdYes);
    list.DeleteSelectedSite();
    CLocation gone;
    EXPECT_EQ(Sites().GetSite(u"X site", gone), 1009);
    EXPECT_EQ(list.List()->GetItemText(list.List()->GetFirstSelectedItem(), 0), QStringLiteral("Default Site"));
    auto& posted = view.panel.Requests();
    ASSERT_EQ(posted.size(), 1u);
    // The post carries no request object, unlike a saved site, whose post names the action and the
    // item.
    EXPECT_EQ(posted[0].request, nullptr);
}

TEST_F(SiteDialogsTest, ANoteLosesItsLineBreaksAndKeepsItsBlanks)
{
    AddSite(u"Noted");
    CDlgPopupSiteNotes dialog;
    dialog.SetSiteName(QStringLiteral("Noted"));
    // The break is dropped with nothing put in its place, so "ab" and "cd" join up, while the
    // blank at the end is stored.
    FindControl<QPlainTextEdit>(&dialog, CDlgPopupSiteNotes::kNoteEdit)->setPlainText(QStringLiteral("ab\r\ncd "));
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ObjectArray<CLocationNote> notes;
    ASSERT_EQ(Sites().GetSiteNotes(u"Noted", notes), 1);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0]->text.ToUtf8(), "abcd ");

    CDlgPopupSiteNoteList list;
    list.SetSiteName(QStringLiteral("noted"));
    ASSERT_EQ(list.List()->GetItemCount(), 1);
    EXPECT_EQ(list.List()->GetItemText(0, 1), QStringLiteral("abcd "));
    EXPECT_TRUE(list.List()->GetItemText(0, 0).contains(QStringLiteral("  ")));
}

TEST_F(SiteDialogsTest, TheDateColumnShowsEachNotesDateWholeInTheUsersOwnFormat)
{
    AddSite(u"Dated");
    CLocationNote note;
    note.dateTime = COleDateTime(2026, 9, 28, 8, 58, 48);
    note.text = u"gauge dry";
    ASSERT_EQ(Sites().AddSiteNote(u"Dated", note), 0);
    // A date with the month's name is longer than the column's width.
    SetUseCustomDateFormat(true);
    SetUseCustomTimeFormat(true);
    SetCustomDateFormat(u"DD MMMM YYYY");
    SetCustomTimeFormat(u"HH:mm:ss");
    CDlgPopupSiteNoteList list;
    list.SetSiteName(QStringLiteral("Dated"));
    list.show();
    const std::vector<std::string> cut = TextsThatDoNotFit(list);
    // Switched off ahead of the ASSERT below, which would leave the test early with the custom
    // formats still on. The fit was measured while they were on.
    SetUseCustomDateFormat(false);
    SetUseCustomTimeFormat(false);
    ASSERT_EQ(list.List()->GetItemCount(), 1);
    EXPECT_EQ(list.List()->GetItemText(0, 0), QStringLiteral("28 September 2026  08:58:48"));
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(cut.empty()) << cut.front();
}

TEST_F(SiteDialogsTest, TheNoteTakes121CharactersAndAnEmptyNoteAddsNothing)
{
    AddSite(u"Short");
    CDlgPopupSiteNotes dialog;
    dialog.SetSiteName(QStringLiteral("Short"));
    auto* edit = FindControl<QPlainTextEdit>(&dialog, CDlgPopupSiteNotes::kNoteEdit);
    edit->setPlainText(QString(130, QLatin1Char('x')));
    EXPECT_EQ(edit->toPlainText().size(), CDlgPopupSiteNotes::kMaxNoteLength);
    // Line breaks alone leave nothing once they are removed. OK then closes the dialog as accepted
    // without storing a note.
    edit->setPlainText(QStringLiteral("\r\n"));
    dialog.OnOK();
    ObjectArray<CLocationNote> notes;
    Sites().GetSiteNotes(u"Short", notes);
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(SiteDialogsTest, ANoteIsSavedFromTheKeyboardTabMovingToOk)
{
    AddSite(u"Keyed");
    CDlgPopupSiteNotes dialog;
    dialog.SetSiteName(QStringLiteral("Keyed"));
    dialog.show();
    auto* edit = FindControl<QPlainTextEdit>(&dialog, CDlgPopupSiteNotes::kNoteEdit);
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("gauge dry"));
    QTest::keyClick(edit, Qt::Key_Tab);
    auto* ok = FindControl<QAbstractButton>(&dialog, kIdOk);
    // The dialog's own focusWidget() is asked because it needs no active window, which a test run
    // may not have.
    ASSERT_EQ(dialog.focusWidget(), ok);
    QTest::keyClick(ok, Qt::Key_Space);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ObjectArray<CLocationNote> notes;
    ASSERT_EQ(Sites().GetSiteNotes(u"Keyed", notes), 1);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0]->text.ToUtf8(), "gauge dry");
}

TEST_F(SiteDialogsTest, ANoteTheDatabaseRefusesKeepsTheDialogOpen)
{
    CDlgPopupSiteNotes dialog;
    // The empty site name is what makes the database refuse the note. The result stays at its
    // starting 0 and the typed text is still there for another try.
    dialog.SetSiteName(QString());
    FindControl<QPlainTextEdit>(&dialog, CDlgPopupSiteNotes::kNoteEdit)->setPlainText(QStringLiteral("kept"));
    dialog.OnOK();
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], QStringLiteral("Invalid parameter."));
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(FindControl<QPlainTextEdit>(&dialog, CDlgPopupSiteNotes::kNoteEdit)->toPlainText(),
              QStringLiteral("kept"));
}

TEST_F(SiteDialogsTest, ThePhotoDialogShowsThePictureOrSaysItCannot)
{
    const QString path = QString::fromStdString((m_temp.Path() / "small.bmp").string());
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::green);
    ASSERT_TRUE(image.save(path, "BMP"));
    CDlgPopupSiteImage shown(nullptr, path);
    EXPECT_TRUE(shown.IsShowingImage());
    EXPECT_EQ(shown.size(), QSize(40, 30));
    CDlgPopupSiteImage missing(nullptr, path + QStringLiteral(".gone"));
    EXPECT_FALSE(missing.IsShowingImage());
    // isHidden() tells whether the label itself was hidden. isVisible() would be false in any
    // case, as the dialog is not shown.
    EXPECT_FALSE(FindControl<QWidget>(&missing, CDlgPopupSiteImage::kNoImageLabel)->isHidden());
}

} // namespace
