// Preferences > Working Directory from the running program: what My Data and the site list show
// follows the new working folder at once.

#include "MainViewTestSupport.h"

#include "controls/ControlIds.h"
#include "services/ILocationMaster.h"
#include "sitedb/WorkingFolderManagement.h"
#include "support/qt/ModalDialogDriver.h"
#include "ui/mydata/CDlgMainMyData.h"
#include "ui/mydata/MyDataTreeItem.h"
#include "ui/preferences/CDlgPopupCreateWorkingDirectory.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

class WorkingFolderChangeTest : public MainViewTest
{
protected:
    // The labels of the sites under "Site Data" in the My Data tree.
    static std::vector<std::string> TreeSites(CDlgMainMyData& myData)
    {
        std::vector<std::string> sites;
        // Site Data is taken by its position, the second child of the root. If there is no such
        // child the loop does not run and the list is empty.
        QTreeWidgetItem* siteData = myData.RootItem()->child(1);
        for (int i = 0; siteData && i < siteData->childCount(); ++i) {
            const MyDataTreeItem_s* record = ItemRecord(siteData->child(i));
            // Children without a record, or of another kind than a site, are passed over, so the
            // result holds site labels only, in the order of the tree.
            if (record && record->kind == kNodeSite) {
                sites.push_back(siteData->child(i)->text(0).toStdString());
            }
        }
        return sites;
    }
    // Preferences > Working Directory: a copy of the data into a folder that does not exist yet (the
    // dialog asks to make it: Yes, then says the copy is done).
    fs::path CopyToNewWorkingFolder(CVelmoraView& view)
    {
        const fs::path target = m_temp.Path() / "Copied Data";
        m_boxes.QueueAnswers({kMessageBoxIdYes, kMessageBoxIdOk});
        // Set up before the command is sent: the dialog is modal, so OnCommand comes back only
        // after it is closed, and the path, the copy option and OK have to be given from inside.
        ModalDialogDriver<CDlgPopupCreateWorkingDirectory> answer(
            [&](CDlgPopupCreateWorkingDirectory& dialog) {
                FindControl<QLineEdit>(&dialog, CDlgPopupCreateWorkingDirectory::kNewPathId)
                    ->setText(QString::fromStdString(target.string()));
                FindControl<QRadioButton>(&dialog, CDlgPopupCreateWorkingDirectory::kCopyOptionId)
                    ->setChecked(true);
                dialog.OnOK();
            });
        view.OnCommand(ViewCommand::kWorkingDirectory);
        // Tells that the dialog really came up and was answered. Without this check a command that
        // opened nothing would show only in the missing folder.
        EXPECT_TRUE(answer.Acted());
        EXPECT_TRUE(fs::exists(target / "Configuration" / "Locations.dat"));
        return target;
    }
    void AddSiteNorth()
    {
        CWideString message;
        // The folder tree has to exist before a site can be recorded in it. A failed ASSERT leaves
        // this helper only; the calling test goes on.
        ASSERT_EQ(CreateWorkingFolderTree(CWideString::FromUtf8(m_workingFolder.string() + "/"), &message),
                  0);
        CLocation north;
        north.name = u"North";
        ASSERT_EQ(GetLocationMasterInterface()->AddSiteRecord(north), 0);
    }
    static void ExpectMyDataShows(CDlgMainMyData& myData, const fs::path& folder,
                                  const std::vector<std::string>& sites)
    {
        const MyDataTreeItem_s* home = ItemRecord(myData.RootItem());
        ASSERT_NE(home, nullptr);
        // Both sides are compared as paths, and the slash is added because std::filesystem holds
        // "a" and "a/" to be different.
        EXPECT_EQ(fs::path(home->key.toStdString()), fs::path(folder.string() + "/"));
        EXPECT_EQ(TreeSites(myData), sites);
    }
};

TEST_F(WorkingFolderChangeTest, ChangedFromAnotherPanelMyDataAndTheDashboardsSitesFollowTheNewFolder)
{
    // The site and an instrument placed at it are ready before the program's view is first used,
    // so connecting can select "North" in the dashboard's list.
    AddSiteNorth();
    velsim::InstrumentDescription desc = Instrument(1);
    desc.device.site = u"North";
    Serve(desc);
    m_boxes.QueueAnswers({kMessageBoxIdNo});
    CVelmoraView& view = View();
    // Waits until the start-up question has been asked, so that it takes the queued No, and not a
    // box put up later by connecting or copying.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_boxes.Requests().size() == 1; }, 5000));
    ASSERT_TRUE(ConnectAnswering({}));
    ASSERT_TRUE(view.SwitchMainPanel(kHomePanelIndex));
    auto* siteList = FindControl<QComboBox>(view.Dashboard(), kSiteComboId);
    ASSERT_NE(siteList, nullptr);
    const auto listed = [&] {
        std::vector<std::string> names;
        for (int i = 0; i < siteList->count(); ++i) {
            names.push_back(siteList->itemText(i).toStdString());
        }
        return names;
    };
    // Kept to compare with the list after the change. It must not be empty, or two empty lists
    // would pass as equal.
    const std::vector<std::string> before = listed();
    ASSERT_FALSE(before.empty());

    // The site is selected some time after connecting, so it is waited for. Only then does finding
    // "North" after the copy mean that the selection was kept.
    ASSERT_TRUE(QTest::qWaitFor([&] { return siteList->currentText() == QStringLiteral("North"); }, 5000));

    // The folder is changed while the dashboard is the panel shown; My Data is opened only
    // afterwards and must have followed all the same.
    const fs::path target = CopyToNewWorkingFolder(view);
    std::vector<CWideString> names;
    // Asks the database directly, apart from any window: the copied folder holds the one site that
    // was added.
    ASSERT_EQ(GetLocationMasterInterface()->GetSiteNames(names, true, true), 0);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].ToUtf8(), "North");
    // Filled again from the new folder's database, the instrument's site still shown.
    EXPECT_EQ(listed(), before);
    EXPECT_EQ(siteList->currentText().toStdString(), "North");
    ASSERT_TRUE(view.SwitchMainPanel(kMyDataPanelIndex));
    // The tree has "Default Site" beside the added one, though GetSiteNames above gave one name
    // only.
    ExpectMyDataShows(*view.MyDataPanel(), target, {"Default Site", "North"});
}

} // namespace
