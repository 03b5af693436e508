/*
 * Runs the Data View settings dialog against the settings store and checks both directions: what
 * stored values do to the controls, and what OK or Cancel does to the store and the panels. A test
 * prepares the store first, then builds the dialog, works its controls by id, and reads back
 * stored values or recorded panel messages. The four header flags live under kDataViewKey, the two
 * time flags under kSystemSettingsKeyPath.
 */
#include "preferences/PreferenceDialogTestSupport.h"

#include "ui/preferences/CDlgPopupSettingsExports.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

namespace {

using ExportsDlg = CDlgPopupSettingsExports;

// Two tests loop over these ids. A header box added here also needs its value name in the list
// that the storing test reads back.
constexpr int kHeaderChecks[] = {ExportsDlg::kFileInfoCheck, ExportsDlg::kDeviceInfoCheck, ExportsDlg::kLogCfgCheck,
                                 ExportsDlg::kLogNotesCheck};

class SettingsExportsTest : public PreferenceDialogTest
{
protected:
    QAbstractButton* Button(ExportsDlg& dialog, int id) { return FindControl<QAbstractButton>(&dialog, id); }
};

TEST_F(SettingsExportsTest, NothingStoredTicksEveryBoxAndShowsDateAndTime)
{
    ExportsDlg dialog(Settings());
    for (const int id : kHeaderChecks) {
        EXPECT_TRUE(Button(dialog, id)->isChecked()) << id;
    }
    EXPECT_TRUE(Button(dialog, ExportsDlg::kDateAndTimeRadio)->isChecked());
    EXPECT_FALSE(Button(dialog, ExportsDlg::kTimeOnlyRadio)->isChecked());
    EXPECT_TRUE(Button(dialog, ExportsDlg::kElapsedTimeCheck)->isChecked());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Data View Settings"));
}

TEST_F(SettingsExportsTest, ClearedBoxesAndTimeOnlyAreStoredAndMyDataIsToldOnce)
{
    ExportsDlg dialog(Settings());
    // With nothing stored these boxes open ticked, so a single click clears them.
    for (const int id : kHeaderChecks) {
        Button(dialog, id)->click();
    }
    Button(dialog, ExportsDlg::kTimeOnlyRadio)->click();
    Button(dialog, kIdOk)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    for (const char16_t* name : {u"ShowFileInfo", u"ShowDeviceInfo", u"ShowLogCfg", u"ShowLogNotes"}) {
        EXPECT_EQ(Dword(kDataViewKey, name), 0u);
    }
    // Both radios share one flag, and time only is stored as 0. The elapsed time box was not
    // touched and is still written, as 1.
    EXPECT_EQ(Dword(kSystemSettingsKeyPath, u"ShowDateAndTime"), 0u);
    EXPECT_EQ(Dword(kSystemSettingsKeyPath, u"ShowElapsedTime"), 1u);
    EXPECT_EQ(view.myDataPanel.Count(WindowMessage::DataViewSettingsChanged), 1);
    EXPECT_EQ(view.myDataPanel.Total(), 1);
    EXPECT_EQ(view.homePanel.Total(), 0);
}

TEST_F(SettingsExportsTest, StoredFlagsOpenAsStored)
{
    // The other two header flags stay unstored and must open ticked, which shows that one box does
    // not take its state from another's value.
    StoreDword(kDataViewKey, u"ShowDeviceInfo", 0);
    StoreDword(kDataViewKey, u"ShowLogNotes", 0);
    StoreDword(kSystemSettingsKeyPath, u"ShowDateAndTime", 0);
    StoreDword(kSystemSettingsKeyPath, u"ShowElapsedTime", 0);
    ExportsDlg dialog(Settings());
    EXPECT_TRUE(Button(dialog, ExportsDlg::kFileInfoCheck)->isChecked());
    EXPECT_FALSE(Button(dialog, ExportsDlg::kDeviceInfoCheck)->isChecked());
    EXPECT_TRUE(Button(dialog, ExportsDlg::kLogCfgCheck)->isChecked());
    EXPECT_FALSE(Button(dialog, ExportsDlg::kLogNotesCheck)->isChecked());
    EXPECT_TRUE(Button(dialog, ExportsDlg::kTimeOnlyRadio)->isChecked());
    EXPECT_FALSE(Button(dialog, ExportsDlg::kElapsedTimeCheck)->isChecked());
}

TEST_F(SettingsExportsTest, CancelAfterChangesStoresAndPostsNothing)
{
    const QByteArray before = SettingsFile();
    ExportsDlg dialog(Settings());
    Button(dialog, ExportsDlg::kLogCfgCheck)->click();
    Button(dialog, ExportsDlg::kTimeOnlyRadio)->click();
    Button(dialog, kIdCancel)->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Comparing the whole file also catches a write to a value that no test names.
    EXPECT_EQ(SettingsFile(), before);
    EXPECT_EQ(PanelMessages(), 0);
}

} // namespace
