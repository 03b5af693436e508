/*
 * Exercises the My Data panel, a tree of connections, sites, exported files and manuals beside a
 * pane that shows the selected item, against real stores and a real working folder. The fixture
 * fills the stores and the folder first; a test then makes a panel, rebuilds the tree from them
 * and looks at items, pane, message boxes or settings. Tests select by setting the tree's current
 * item and, where the pane must follow, calling the selection handler themselves. Since panels
 * share the fixture's stores, a change made through one, or behind its back, is there for the next
 * rebuild.
 */
#include "MyDataTestSupport.h"

#include "controls/CRichEditCtrlEx.h"
#include "controls/CTreeCtrlEx.h"
#include "controls/CiPlotX.h"
#include "controls/WidgetTexts.h"
#include "controls/WindowMessages.h"
#include "services/GraphTemplate.h"
#include "services/ILocationMaster.h"
#include "sitedb/CLocation.h"
#include "ui/mydata/CDlgMainMyData.h"
#include "ui/mydata/CDlgPanelMyDataRight.h"
#include "ui/mydata/CDlgPanelMyDataViewGraph.h"
#include "ui/mydata/CDlgPanelMyDataViewTabular.h"

#include <QApplication>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>

namespace {

// One line per item, depth first: indent, kind, label, key relative to the working folder, image.
std::string Describe(const QTreeWidget& tree, const QString& workingFolder)
{
    std::ostringstream out;
    // The iterator takes a non-const tree; the cast serves only that, as nothing is changed here.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&tree)); *it; ++it) {
        const MyDataTreeItem_s* record = ItemRecord(*it);
        int depth = 0;
        // Depth is the number of parents up to the top level, so the root gets no indent and its
        // children two spaces.
        for (const QTreeWidgetItem* parent = (*it)->parent(); parent; parent = parent->parent()) {
            ++depth;
        }
        // An item without a record prints kind 0 and key "?", so it stands out in a comparison
        // instead of crashing it.
        QString key = record ? record->key : QStringLiteral("?");
        // The working folder differs from run to run, so its prefix is replaced by a fixed one.
        // The prefix ends in a slash: a key of that folder plus "Manuals" prints as "WF/Manuals",
        // and the root, whose key is the prefix itself, as "WF/".
        if (!workingFolder.isEmpty() && key.startsWith(workingFolder)) {
            key = QStringLiteral("WF/") + key.mid(workingFolder.size());
        }
        out << std::string(2 * depth, ' ') << (record ? record->kind : 0) << " "
            << (*it)->text(0).toStdString() << " [" << key.toStdString() << "] "
            << (*it)->data(0, MyDataTreeWidgetItem::kImageRole).toInt() << "\n";
    }
    return out.str();
}

CConnectionParams Connection(const char16_t* id, const char16_t* name, uint32_t type)
{
    CConnectionParams connection;
    connection.idText = id;
    connection.name = name;
    connection.defaultConnection = type;
    return connection;
}

} // namespace

// Fills the stores and the working folder with items the tree must show and, beside them, ones it
// must leave out or match regardless of case. The tests count on this content and on the order in
// which it is shown.
class TreeTest : public MyDataFixture
{
protected:
    void SetUp() override
    {
        MyDataFixture::SetUp();
        ILocationMaster& sites = *GetLocationMasterInterface();
        // Success is 1 from the settings but 0 from the site store, so the two kinds of call are
        // checked against different values.
        ASSERT_EQ(m_settings->SaveConnection(Connection(u"{P-1}", u"Plant", 0)), 1);
        // This connection differs from Plant in its last argument, 1 instead of 0, and the
        // expected tree has no item for it.
        ASSERT_EQ(m_settings->SaveConnection(Connection(u"{O-2}", u"Other", 1)), 1);
        ASSERT_EQ(sites.AddSiteGroup(u"G"), 0);
        ASSERT_EQ(sites.AddSiteGroup(u"North"), 0);
        CLocation s1;
        s1.name = u"S1";
        s1.group = u"G";
        // The first id differs from the saved one in case and still has to give a Plant item with
        // key {P-1}. The unknown id and the empty one give no item.
        s1.connectionIds = {CWideString(u"{p-1}"), CWideString(u"{deleted}"), CWideString(u"")};
        // Only a.vml gets a file on disk below; gone.vml stays a reference to nothing, which a
        // rebuild is expected to remove from the site.
        for (const char16_t* file : {u"a.vml", u"gone.vml"}) {
            auto logFile = std::make_unique<CLocationLogFile>();
            logFile->fileName = file;
            s1.logFiles.push_back(std::move(logFile));
        }
        ASSERT_EQ(sites.AddSiteRecord(s1), 0);
        CLocation s2;
        s2.name = u"S2";
        // The group was added as "North"; the site must land under it although the case differs.
        s2.group = u"north";
        ASSERT_EQ(sites.AddSiteRecord(s2), 0);
        CopyReferenceLog("a.vml");

        // Of these, the expected tree shows only a.csv with its folders. b.TXT, the x.csv lying
        // directly in the export folder and the empty folder E are left out, whereas the empty
        // manuals folder Old below is shown.
        const std::filesystem::path exported = m_workingFolder / "Exported Data";
        WriteFile(exported / "G" / "S" / "a.csv");
        WriteFile(exported / "G" / "S" / "b.TXT");
        WriteFile(exported / "x.csv");
        std::filesystem::create_directories(exported / "E");
        WriteFile(m_workingFolder / "Manuals" / "Guide.pdf");
        std::filesystem::create_directories(m_workingFolder / "Manuals" / "Old");
        // Ends in a slash, so tests can append a relative path directly and Describe can cut the
        // prefix off cleanly.
        m_wf = QPath(m_workingFolder) + QChar('/');
    }

    // The tree is still empty when the panel is returned; a test that needs items calls
    // RebuildDataTree. The panel uses the fixture's stores by reference, so several panels can
    // stand over the same data.
    std::unique_ptr<CDlgMainMyData> MakePanel()
    {
        auto panel = std::make_unique<CDlgMainMyData>(m_device, *m_settings, *GetLocationMasterInterface());
        panel->resize(900, 600);
        panel->show();
        return panel;
    }

    // Asks the store rather than the tree, so it shows whether a rebuild changed the site record
    // itself. An unknown site gives an empty list, just like a site without logs.
    std::vector<std::u16string> FiledLogs(const char16_t* site)
    {
        CLocation location;
        std::vector<std::u16string> names;
        if (GetLocationMasterInterface()->GetSite(site, location) == 0) {
            for (const auto& file : location.logFiles) {
                names.emplace_back(file->fileName.View());
            }
        }
        return names;
    }

    QString m_wf;
};

TEST_F(TreeTest, RebuildShowsTheWorkingFolderAsTheBrowser)
{
    auto panel = MakePanel();
    EXPECT_EQ(panel->RebuildDataTree(true), 1);
    // Default Site appears although no test data adds it, directly under Site Data after the
    // groups. Export folders come in two kinds: 12 for G, which holds a folder, and 13 for S,
    // which holds files. A manual loses its extension in the label, an exported file keeps it.
    EXPECT_EQ(Describe(panel->Tree(), m_wf), "1 Home [WF/] 0\n"
                                             "  3 Connections [Connections] 0\n"
                                             "    4 Plant [{P-1}] 9\n"
                                             "  5 Site Data [WF/Site Data] 0\n"
                                             "    6 G [] 0\n"
                                             "      7 S1 [S1] 1\n"
                                             "        10 Plant [{P-1}] 9\n"
                                             "        9 a.vml [a.vml] 2\n"
                                             "    6 North [] 0\n"
                                             "      7 S2 [S2] 1\n"
                                             "    7 Default Site [Default Site] 1\n"
                                             "  11 Exported Data [WF/Exported Data] 0\n"
                                             "    12 G [WF/Exported Data/G] 0\n"
                                             "      13 S [WF/Exported Data/G/S] 1\n"
                                             "        14 a.csv [WF/Exported Data/G/S/a.csv] 4\n"
                                             "  16 Manuals [WF/Manuals] 0\n"
                                             "    17 Guide [WF/Manuals/Guide.pdf] 8\n"
                                             "    18 Old [WF/Manuals/Old] 0\n");
    // The reference to the deleted file went with the rebuild.
    EXPECT_EQ(FiledLogs(u"S1"), (std::vector<std::u16string>{u"a.vml"}));
    EXPECT_TRUE(panel->RootItem()->isExpanded());
    EXPECT_TRUE(panel->RootItem()->child(1)->isExpanded());
}

TEST_F(TreeTest, AMissingSiteDataFolderKeepsEveryReference)
{
    // With the whole folder gone no log can be found, which must not be taken for the deletion of
    // each one: both references stay in the store, even that to gone.vml, which an ordinary
    // rebuild drops.
    std::filesystem::remove_all(m_siteData);
    auto panel = MakePanel();
    panel->RebuildDataTree(true);
    EXPECT_EQ(FiledLogs(u"S1"), (std::vector<std::u16string>{u"a.vml", u"gone.vml"}));
    QTreeWidgetItem* s1 = panel->FindItemByLabel(QStringLiteral("s1"), kNodeSite, panel->RootItem());
    ASSERT_TRUE(s1);
    EXPECT_EQ(s1->childCount(), 1); // the connection only
}

TEST_F(TreeTest, AnUnreadableSiteDatabaseLeavesSiteDataEmpty)
{
    // The temporary stream is closed at the end of the statement, so the damaged content is on
    // disk before the panel is made and the tree is built.
    std::ofstream(m_workingFolder / "Configuration" / "Locations.dat", std::ios::trunc)
        << "not a site database";
    auto panel = MakePanel();
    // The rebuild still reports 1. Site Data itself remains as a child of the root but has nothing
    // below it, not even Default Site.
    EXPECT_EQ(panel->RebuildDataTree(true), 1);
    EXPECT_EQ(panel->RootItem()->child(1)->childCount(), 0);
    EXPECT_EQ(panel->RootItem()->child(0)->childCount(), 1); // the connections are still there
    // The store's one box about the damage, naming the copy it keeps.
    const auto boxes = m_boxes.Requests();
    ASSERT_EQ(boxes.size(), 1u);
    const std::string copy = (m_workingFolder / "Configuration" / "Locations.dat.damaged").string();
    EXPECT_NE(boxes[0].text.ToUtf8().find("\"" + copy + "\""), std::string::npos) << boxes[0].text.ToUtf8();
}

TEST_F(TreeTest, RebuildSelectsTheRememberedItemOrTheRoot)
{
    auto panel = MakePanel();
    panel->RebuildDataTree(true);
    QTreeWidgetItem* s1 = panel->FindItemByLabel(QStringLiteral("S1"), kNodeSite, panel->RootItem());
    ASSERT_TRUE(s1);
    panel->Tree().setCurrentItem(s1);
    // Calling the handler directly makes sure the pane has followed the selection before it is
    // checked.
    panel->OnTreeSelectionChanged();
    EXPECT_EQ(panel->RightPane().GetContentKind(), CDlgPanelMyDataRight::kFormContent);
    panel->RebuildDataTree(true);
    // The current item is asked of the tree again and known by its label, so the check does not
    // depend on the old item pointer outliving the rebuild.
    ASSERT_TRUE(panel->Tree().currentItem());
    EXPECT_EQ(panel->Tree().currentItem()->text(0), QStringLiteral("S1"));
    EXPECT_EQ(panel->GetSelectedItemKind(), kNodeSite);

    // Writes the selection to the settings, where it is read back as the item's label and kind.
    panel->SaveTreeSelection();
    CWideString location, log;
    uint16_t kind = 0;
    m_settings->GetSelectedNode(location, log, kind);
    EXPECT_EQ(location, u"S1");
    EXPECT_EQ(kind, kNodeSite);

    // The selected site is deleted in the store only; the next rebuild finds nothing to select
    // again and falls back to the root.
    ASSERT_EQ(GetLocationMasterInterface()->DeleteSite(u"S1", 0), 0);
    panel->RebuildDataTree(true);
    EXPECT_EQ(panel->Tree().currentItem(), panel->RootItem());
}

TEST_F(TreeTest, FindingByLabelSearchesTheStartsBranchThenTheBranchesAfterIt)
{
    auto panel = MakePanel();
    panel->RebuildDataTree(true);
    // The root's children stand in a fixed order the tests index by: Connections 0, Site Data 1,
    // Exported Data 2, Manuals 3.
    QTreeWidgetItem* siteData = panel->RootItem()->child(1);
    QTreeWidgetItem* g = siteData->child(0);
    QTreeWidgetItem* north = siteData->child(1);
    // Labels ignore case; the first match in the order shown wins.
    EXPECT_EQ(panel->FindItemByLabel(QStringLiteral("plant"), kNodeSiteConnection, panel->RootItem()),
              g->child(0)->child(0));
    EXPECT_EQ(panel->FindItemByLabel(QStringLiteral("PLANT"), kNodeConnection, panel->RootItem()),
              panel->RootItem()->child(0)->child(0));
    // S2 is not below G, so the search goes on to the next branch under the same parent, North,
    // and finds it there. The line after reaches Default Site, the third branch, in the same way.
    EXPECT_EQ(panel->FindItemByLabel(QStringLiteral("s2"), kNodeSite, g), north->child(0));
    EXPECT_EQ(panel->FindItemByLabel(QStringLiteral("Default Site"), kNodeSite, g), siteData->child(2));
    // Nothing before the start, nor above its parent.
    EXPECT_EQ(panel->FindItemByLabel(QStringLiteral("S1"), kNodeSite, north), nullptr);
    // Guide lies after Site Data, but as a child of the root, one level above where a search begun
    // at G may go.
    EXPECT_EQ(panel->FindItemByLabel(QStringLiteral("Guide"), kNodeManual, g), nullptr);
    // The kind has to match as well as the label: S1 exists, but as a site and not as a log. The
    // next line shows that a null start gives null.
    EXPECT_EQ(panel->FindItemByLabel(QStringLiteral("S1"), kNodeLogFile, panel->RootItem()), nullptr);
    EXPECT_EQ(panel->FindItemByLabel(QStringLiteral("S1"), kNodeSite, nullptr), nullptr);
}

TEST_F(TreeTest, SelectingALogShowsItAndAMissingOneIsReported)
{
    m_settings->SetDataLogViewMode(0);
    auto panel = MakePanel();
    panel->RebuildDataTree(true);
    QTreeWidgetItem* log = panel->FindItemByLabel(QStringLiteral("a.vml"), kNodeLogFile, panel->RootItem());
    ASSERT_TRUE(log);
    panel->Tree().setCurrentItem(log);
    panel->OnTreeSelectionChanged();
    EXPECT_EQ(panel->RightPane().GetContentKind(), CDlgPanelMyDataRight::kLogContent);
    EXPECT_EQ(panel->RightPane().GetLogPath(), m_wf + QStringLiteral("Site Data/a.vml"));
    QString file;
    // The getter gives the bare file name, while the pane above holds the full path.
    EXPECT_EQ(panel->GetSelectedLogFile(file), 1);
    EXPECT_EQ(file, QStringLiteral("a.vml"));

    // The file goes after the rebuild, so the tree still has its item. Calling the handler again
    // for the same item is what brings the report.
    std::filesystem::remove(m_siteData / "a.vml");
    panel->OnTreeSelectionChanged();
    const auto boxes = m_boxes.Requests();
    // Exactly one box also shows that the first selection, with the file present, raised none.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"The selected Log file does not exist in Velmora Working Directory.");
    EXPECT_EQ(boxes[0].style & kMessageBoxIconMask, kMessageBoxIconInformation);

    // A folder shows its path as text; Connections the empty view.
    panel->Tree().setCurrentItem(panel->RootItem()->child(3));
    panel->OnTreeSelectionChanged();
    EXPECT_EQ(panel->RightPane().TextView()->RichEdit().toPlainText(), m_wf + QStringLiteral("Manuals"));
    panel->Tree().setCurrentItem(panel->RootItem()->child(0));
    panel->OnTreeSelectionChanged();
    EXPECT_EQ(panel->RightPane().GetContentKind(), CDlgPanelMyDataRight::kTextContent);
    EXPECT_TRUE(panel->RightPane().TextView()->RichEdit().toPlainText().isEmpty());
}

TEST_F(TreeTest, ChangedDefaultGraphSettingsRedrawTheLogGraphOnShow)
{
    m_settings->SetDataLogViewMode(CDlgPanelMyDataRight::kGraphView);
    auto panel = MakePanel();
    panel->RebuildDataTree(true);
    QTreeWidgetItem* log = panel->FindItemByLabel(QStringLiteral("a.vml"), kNodeLogFile, panel->RootItem());
    ASSERT_TRUE(log);
    panel->Tree().setCurrentItem(log);
    panel->OnTreeSelectionChanged();
    CiPlotX* plot = panel->RightPane().GraphView()->Plot();
    ASSERT_TRUE(plot);

    for (const WindowMessage message :
         {WindowMessage::GraphViewDefaultSettingsChanged, WindowMessage::MyDataGraphViewRefreshRequest}) {
        // The title carries the message's number, so the second message cannot pass on the title
        // the first one left behind.
        const QString title = QStringLiteral("Redrawn %1").arg(int(message));
        CGraphStackProperties graphs;
        LoadDefaultGraphTemplate(&graphs);
        ASSERT_TRUE(graphs.GetGraphAt(0));
        graphs.GetGraphAt(0)->title = ToWideString(title);
        ASSERT_EQ(SaveDefaultGraphTemplate(graphs), 1);
        // The message is only queued here; the next line delivers what is queued for the panel,
        // and the redraw must have happened when that returns. The plot fetched before the loop
        // must be the one that changes.
        ASSERT_TRUE(PostRegisteredMessage(panel.get(), message));
        QCoreApplication::sendPostedEvents(panel.get());
        EXPECT_EQ(plot->GetTitleText(), title);
    }
}

TEST_F(TreeTest, ASiteOrGroupPickedInTheTreeLeavesTheKeyboardInTheTree)
{
    auto panel = MakePanel();
    panel->RebuildDataTree(true);
    // Qt reports a focus widget only while one of the application's windows is active, so
    // activation is requested and waited for before focus is tested.
    QApplication::setActiveWindow(panel.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    for (const auto& [label, kind] : {std::pair{QStringLiteral("S1"), kNodeSite}, std::pair{QStringLiteral("G"), kNodeSiteGroup}}) {
        SCOPED_TRACE(label.toStdString());
        QTreeWidgetItem* item = panel->FindItemByLabel(label, kind, panel->RootItem());
        ASSERT_TRUE(item);
        panel->Tree().setFocus();
        panel->Tree().setCurrentItem(item);
        panel->OnTreeSelectionChanged();
        // Lets a focus change that was merely queued take effect, so that it would be caught by
        // the check below.
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), &panel->Tree());
    }
}

TEST_F(TreeTest, GettersAnswerByTheSelectedKind)
{
    auto panel = MakePanel();
    panel->RebuildDataTree(true);
    // A recognisable value, to tell a getter that leaves its argument alone from one that clears
    // it.
    QString text = QStringLiteral("kept");
    QString name;
    panel->Tree().setCurrentItem(nullptr);
    // With nothing selected the two getters differ: the site getter returns 1, the group getter 0,
    // and neither touches the text. With a group selected, further down, the site getter returns 0
    // and empties it.
    EXPECT_EQ(panel->GetSelectedSite(text), 1);
    EXPECT_EQ(panel->GetSelectedSiteGroup(text), 0);
    EXPECT_EQ(text, QStringLiteral("kept"));

    panel->Tree().setCurrentItem(
        panel->FindItemByLabel(QStringLiteral("g"), kNodeSiteGroup, panel->RootItem()));
    EXPECT_EQ(panel->GetSelectedSiteGroup(text), 1);
    EXPECT_EQ(text, QStringLiteral("G"));
    EXPECT_EQ(panel->GetSelectedSite(text), 0);
    EXPECT_TRUE(text.isEmpty());

    panel->Tree().setCurrentItem(
        panel->FindItemByLabel(QStringLiteral("plant"), kNodeSiteConnection, panel->RootItem()));
    EXPECT_EQ(panel->GetSelectedConnection(text, name), 1);
    EXPECT_EQ(text, QStringLiteral("{P-1}"));
    EXPECT_EQ(name, QStringLiteral("Plant"));
    panel->Tree().setCurrentItem(
        panel->FindItemByLabel(QStringLiteral("guide"), kNodeManual, panel->RootItem()));
    EXPECT_EQ(panel->GetSelectedManual(text), 1);
    EXPECT_EQ(text, m_wf + QStringLiteral("Manuals/Guide.pdf"));
    EXPECT_EQ(panel->GetSelectedExportedFile(text), 0);

    EXPECT_FALSE(panel->InsertTreeItem(panel->RootItem(), QString(), QStringLiteral("x"), 0, kNodeSite));
    // The id is matched without regard to case, {p-1} for {P-1}, and both items of that
    // connection, under Connections and under S1, take the new label.
    panel->RenameConnectionItems(panel->RootItem(), QStringLiteral("{p-1}"), QStringLiteral("Works"));
    EXPECT_TRUE(panel->FindItemByLabel(QStringLiteral("Works"), kNodeConnection, panel->RootItem()));
    EXPECT_TRUE(panel->FindItemByLabel(QStringLiteral("Works"), kNodeSiteConnection, panel->RootItem()));
}

TEST_F(TreeTest, AnExportedFileIsAddedOnceUnderItsFolder)
{
    WriteFile(m_workingFolder / "Exported Data" / "Z" / "z.csv");
    auto panel = MakePanel();
    panel->RebuildDataTree(true);
    QTreeWidgetItem* exported = panel->RootItem()->child(2);
    const QString folder = m_wf + QStringLiteral("Exported Data/Q");
    const QString file = folder + QStringLiteral("/new.csv");
    // The folder Q is neither on disk nor in the tree; the first call makes its item together with
    // the file's. The second call must find both and add nothing.
    panel->AddExportedCsvItem(file, folder);
    panel->AddExportedCsvItem(file, folder);
    QTreeWidgetItem* q =
        panel->FindItemByLabelKeyAndKind(QStringLiteral("Q"), folder, kNodeExportFolder, exported);
    ASSERT_TRUE(q);
    ASSERT_EQ(q->childCount(), 1);
    EXPECT_EQ(q->child(0)->text(0), QStringLiteral("new"));
    EXPECT_EQ(q->child(0)->data(0, MyDataTreeWidgetItem::kImageRole).toInt(), kImageLogFile);

    // A folder the rebuild shows with sub-folders takes the file; a file it shows already is not doubled.
    const QString g = m_wf + QStringLiteral("Exported Data/G");
    panel->AddExportedCsvItem(g + QStringLiteral("/c.csv"), g);
    EXPECT_EQ(exported->childCount(), 3); // G, Z and Q
    QTreeWidgetItem* gItem =
        panel->FindItemByLabelKeyAndKind(QStringLiteral("G"), g, kNodeExportFolderWithFolders, exported);
    ASSERT_TRUE(gItem);
    // The folder S from the rebuild and the file just added. G keeps the kind of a folder with
    // folders, by which it was looked up.
    EXPECT_EQ(gItem->childCount(), 2);
    const QString z = m_wf + QStringLiteral("Exported Data/Z");
    panel->AddExportedCsvItem(z + QStringLiteral("/z.csv"), z);
    QTreeWidgetItem* zItem =
        panel->FindItemByLabelKeyAndKind(QStringLiteral("Z"), z, kNodeExportFolder, exported);
    ASSERT_TRUE(zItem);
    EXPECT_EQ(zItem->childCount(), 1);
    // An added file is labelled without its extension, as "new" above, and a rebuilt one with it.
    // The label "z.csv" therefore shows that the rebuild's item was kept, and that the file was
    // recognised although the labels would differ.
    EXPECT_EQ(zItem->child(0)->text(0), QStringLiteral("z.csv"));
}

TEST_F(TreeTest, TheSplitterSetsTheTreeWidth)
{
    // Set before the panel is made, since the panel takes its starting width from the settings. It
    // is a percentage: 35 of a width of 1000 gives a tree of 350.
    m_settings->SetMyDataTreeCtrlWidth(35);
    auto panel = MakePanel();
    panel->resize(1000, 600);
    EXPECT_EQ(panel->Tree().geometry(), QRect(0, 0, 350, 600));
    // The pane starts 7 pixels after the tree, which leaves 350 to 356 for the splitter, and takes
    // the rest: 1000 - 357 = 643.
    EXPECT_EQ(panel->RightPane().geometry(), QRect(357, 0, 643, 600));
    // 353 is inside the splitter. The release lies far beyond the panel, and the width is held at
    // 99 percent.
    QTest::mousePress(panel.get(), Qt::LeftButton, {}, QPoint(353, 300));
    QTest::mouseRelease(panel.get(), Qt::LeftButton, {}, QPoint(2000, 300));
    EXPECT_DOUBLE_EQ(panel->GetTreeWidthPercent(), 99.0);
    // At 99 percent the tree is 990 wide, so the splitter is now grabbed at 993. The release
    // position itself becomes the width, 425, without allowing for the 3 pixels between the tree's
    // edge and the press.
    QTest::mousePress(panel.get(), Qt::LeftButton, {}, QPoint(993, 300));
    QTest::mouseRelease(panel.get(), Qt::LeftButton, {}, QPoint(425, 300));
    EXPECT_EQ(panel->Tree().width(), 425);
    // Destroying the panel stores the width. 425 of 1000 is 42.5 percent, and the setting keeps
    // the whole number 42.
    panel.reset();
    EXPECT_EQ(m_settings->GetMyDataTreeCtrlWidth(), 42u);
}

namespace main_my_data_test {

// The labels of the expanded items, depth first.
std::string ExpandedItems(const QTreeWidget& tree)
{
    std::string labels;
    // Expansion is not part of what Describe prints, so it is compared separately through this
    // list.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&tree)); *it; ++it) {
        if ((*it)->isExpanded()) {
            labels += (*it)->text(0).toStdString() + ";";
        }
    }
    return labels;
}

} // namespace main_my_data_test

// Changes made behind the program's back (other programs, or the stores without a word to the panel):
// after each, a rebuild of a panel that has shown the tree before gives what a fresh panel's first
// build gives, items, order and expansion alike; items nothing changed for stay as they were.
TEST_F(TreeTest, AChangeOnDiskBehindTheProgramsBackShowsAtTheNextRebuild)
{
    ILocationMaster& sites = *GetLocationMasterInterface();
    const std::filesystem::path database = m_workingFolder / "Configuration" / "Locations.dat";
    auto panel = MakePanel();
    panel->RebuildDataTree(true);
    // Taken after the first rebuild and before the steps, so putting it back later undoes what
    // they did to the sites.
    std::filesystem::copy_file(database, m_workingFolder / "Locations.backup");
    const auto fileLog = [&](const char16_t* site, const char* name) {
        // The file has to exist before the next rebuild, which would otherwise drop the new
        // reference as it drops gone.vml.
        CopyReferenceLog(name);
        CLocationLogFile log;
        log.fileName = CWideString::FromUtf8(name);
        ASSERT_EQ(sites.AddLogFileToSite(site, log, 0), 0);
    };
    // The steps build on each other and run in this order on the same stores and folder; moving or
    // removing one changes what the later ones start from.
    struct Step
    {
        const char* change;
        std::function<void()> make;
    } const steps[] = {
        {"nothing", [] {}},
        {"a log filed with its file", [&] { fileLog(u"S1", "b.vml"); }},
        {"a log filed to another site", [&] { fileLog(u"S2", "c.vml"); }},
        {"a log file deleted", [&] { std::filesystem::remove(m_siteData / "a.vml"); }},
        {"a log file put back", [&] { CopyReferenceLog("a.vml"); }},
        {"a site moved to another group", [&] { ASSERT_EQ(sites.SetSiteText(u"S1", u"North"), 1); }},
        {"a site added",
         [&] {
             CLocation site;
             site.name = u"S0";
             site.group = u"G";
             ASSERT_EQ(sites.AddSiteRecord(site), 0);
         }},
        {"the database put back from a copy",
         [&] {
             // This takes back the sites' changes, not the files': S1 is in G again, S0 is gone
             // and the references to b.vml and c.vml with it, while those two log files still lie
             // in the folder.
             std::filesystem::copy_file(m_workingFolder / "Locations.backup", database,
                                        std::filesystem::copy_options::overwrite_existing);
         }},
        {"the Site Data folder gone", [&] { std::filesystem::remove_all(m_siteData); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.change);
        // Kept only to compare addresses afterwards; a rebuild may delete the item, so it must not
        // be used through this pointer.
        QTreeWidgetItem* before = panel->FindItemByLabel(QStringLiteral("S2"), kNodeSite, panel->RootItem());
        // Opens items a first build would leave closed, so the expansion can agree with the fresh
        // panel only if the rebuild sets it anew.
        panel->Tree().expandAll();
        step.make();
        // The old panel rebuilds before the fresh one exists, so it has to notice the change by
        // itself and cannot profit from the other's rebuild.
        panel->RebuildDataTree(true);
        auto fresh = MakePanel();
        fresh->RebuildDataTree(true);
        EXPECT_EQ(Describe(panel->Tree(), m_wf), Describe(fresh->Tree(), m_wf));
        EXPECT_EQ(main_my_data_test::ExpandedItems(panel->Tree()),
                  main_my_data_test::ExpandedItems(fresh->Tree()));
        // Neither of these steps touches S2, so the rebuild must keep the very same item object,
        // not make an equal one.
        if (std::string(step.change) == "nothing" ||
            std::string(step.change) == "a log filed with its file") {
            EXPECT_EQ(panel->FindItemByLabel(QStringLiteral("S2"), kNodeSite, panel->RootItem()), before);
        }
    }
    // b.vml went when the database was put back, and a.vml stays although the last step removed
    // the folder with its file.
    EXPECT_EQ(FiledLogs(u"S1"), (std::vector<std::u16string>{u"a.vml"}));
}
