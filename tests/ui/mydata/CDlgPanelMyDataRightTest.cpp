/*
 * Drives a CDlgPanelMyDataRight pane through its text, graph, list and form views and checks what
 * each one shows, how they share the space and what gets printed. A log test first stores the
 * settings and graph template it needs, then makes the pane, hands it a path with SetLogPath and
 * loads the data with RefreshViews; both return 0 on success. The order matters because the pane
 * works from the stored values. Settings outlive the panes, so they also show what a pane wrote
 * back, such as the view mode or the graph height.
 */
#include "MyDataTestSupport.h"

#include "controls/CListCtrlEx.h"
#include "controls/CRichEditCtrlEx.h"
#include "controls/ControlIds.h"
#include "services/GraphTemplate.h"
#include "services/PrivateTempFolder.h"
#include "support/ScopedEnvironment.h"
#include "support/qt/PdfText.h"
#include "support/qt/RecordingPromptSink.h"
#include "ui/mydata/CDlgPanelMyDataRight.h"
#include "ui/mydata/CDlgPanelMyDataViewFormContainer.h"
#include "ui/mydata/CDlgPanelMyDataViewGraph.h"
#include "ui/mydata/CDlgPanelMyDataViewList.h"
#include "ui/mydata/CDlgPanelMyDataViewTabular.h"
#include "ui/mydata/LogPathChecks.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>

#include <map>
#include <memory>
#include <vector>

class PaneTest : public MyDataFixture
{
protected:
    // The view mode is stored before the pane is built, so the pane starts from it: 0 gives the
    // text view, 1 the graph. The pane is shown because isVisible() on a child view is false while
    // its window is hidden. The 600 by 500 size is the base for the geometry checks in the tests.
    std::unique_ptr<CDlgPanelMyDataRight> MakePane(uint32_t storedViewMode)
    {
        m_settings->SetDataLogViewMode(storedViewMode);
        auto pane = std::make_unique<CDlgPanelMyDataRight>(m_device, *m_settings);
        pane->Create(nullptr);
        pane->resize(600, 500);
        pane->show();
        return pane;
    }
};

TEST_F(PaneTest, StoredViewModeChoosesTextOrGraphForALog)
{
    // Both blocks read the same copy of the log, and each pane is destroyed at the end of its
    // block, so the second starts from its own stored mode.
    const QString log = QPath(CopyReferenceLog("a.vml"));
    {
        auto pane = MakePane(0);
        ASSERT_EQ(pane->SetLogPath(log), 0u);
        ASSERT_EQ(pane->RefreshViews(1), 0u);
        EXPECT_EQ(pane->GetContentKind(), CDlgPanelMyDataRight::kLogContent);
        EXPECT_EQ(pane->GetVisibleView(), CDlgPanelMyDataRight::kTextView);
        EXPECT_TRUE(pane->TextView()->isVisible());
        EXPECT_FALSE(pane->ListView()->isVisible());
        // The text export, read back without its byte-order mark.
        const QString text = pane->TextView()->RichEdit().toPlainText();
        EXPECT_FALSE(text.isEmpty());
        EXPECT_NE(text.front(), QChar(0xFEFF));
        EXPECT_TRUE(text.contains(QStringLiteral("Well 7"))) << text.left(200).toStdString();
    }
    {
        auto pane = MakePane(1);
        ASSERT_EQ(pane->SetLogPath(log), 0u);
        ASSERT_EQ(pane->RefreshViews(1), 0u);
        EXPECT_EQ(pane->GetVisibleView(), CDlgPanelMyDataRight::kGraphView);
        EXPECT_TRUE(pane->GraphView()->isVisible());
        // Graph mode shows two views at once: the list comes with the graph, while the text view
        // is hidden.
        EXPECT_TRUE(pane->ListView()->isVisible());
        EXPECT_FALSE(pane->TextView()->isVisible());
        EXPECT_EQ(pane->ListView()->List().GetItemCount(), 5);
        EXPECT_EQ(pane->ListView()->List().GetColumnCount(), 3 + 2);
        // Graph and list read the one snapshot the pane loaded.
        EXPECT_EQ(pane->GraphView()->GetLogData(), pane->GetLoadedLog());
        EXPECT_EQ(pane->ListView()->Model().GetLog(), pane->GetLoadedLog());
    }
}

// Only the text view is made with the pane; the graph with its list is made for the first log, the form
// container for the first form, each where it would have been made with the pane: in the tab chain
// after the text view and before what follows the pane in its window.
TEST_F(PaneTest, TheLogViewsAndTheFormsAreMadeWhenFirstNeededInTheirTabPlaces)
{
    const QString log = QPath(CopyReferenceLog("a.vml"));
    m_settings->SetDataLogViewMode(1);
    QWidget window;
    // The pane is made as a child here, unlike in MakePane, because the tab order can only be
    // judged inside a window that holds another stop. The button is created after the pane and so
    // follows it in the focus chain.
    auto* pane = new CDlgPanelMyDataRight(m_device, *m_settings);
    pane->CreateChild(&window);
    auto* after = new QPushButton(QStringLiteral("after"), &window);
    window.resize(600, 540);
    pane->setGeometry(0, 0, 600, 500);
    after->setGeometry(0, 505, 100, 30);
    window.show();
    // Every tab stop of the view lies between the text view's and the button.
    const auto expectInPlace = [&](QWidget* view) {
        std::map<QWidget*, int> places;
        int place = 0;
        // The focus chain is a ring, so the walk starts behind the window and ends on reaching it
        // again. Each widget gets its position; a widget outside the chain would make places.at()
        // throw below.
        for (QWidget* next = window.nextInFocusChain(); next != &window; next = next->nextInFocusChain()) {
            places[next] = place++;
        }
        // Stays -1 if the text view has no tab stop, and the lower bound then holds for every
        // place, since places start at 0.
        int lastOfText = -1;
        for (QWidget* widget : pane->TextView()->findChildren<QWidget*>()) {
            if (widget->focusPolicy() & Qt::TabFocus) {
                lastOfText = std::max(lastOfText, places.at(widget));
            }
        }
        QList<QWidget*> widgets = view->findChildren<QWidget*>();
        // findChildren does not return the view itself, which may be a tab stop too.
        widgets.append(view);
        int stops = 0;
        for (QWidget* widget : widgets) {
            if (widget->focusPolicy() & Qt::TabFocus) {
                ++stops;
                EXPECT_GT(places.at(widget), lastOfText) << GetControlId(widget);
                EXPECT_LT(places.at(widget), places.at(after)) << GetControlId(widget);
            }
        }
        // Without a single tab stop the loop above would check nothing and still pass.
        EXPECT_GT(stops, 0);
    };

    EXPECT_TRUE(pane->findChildren<CDlgPanelMyDataViewGraph*>().isEmpty());
    EXPECT_TRUE(pane->findChildren<CDlgPanelMyDataViewList*>().isEmpty());
    EXPECT_EQ(pane->GetFormContainer(), nullptr);
    // Showing the empty text view needs no log, so it must not bring the graph into being.
    pane->ShowEmptyTextView();
    EXPECT_TRUE(pane->findChildren<CDlgPanelMyDataViewGraph*>().isEmpty());

    // The form container is made before the graph and list here, so the places must come out right
    // even though the views are not created in one fixed sequence.
    pane->ShowNewSiteForm();
    ASSERT_NE(pane->GetFormContainer(), nullptr);
    EXPECT_TRUE(pane->GetFormContainer()->isVisible());
    EXPECT_EQ(pane->GetFormContainer()->geometry(), QRect(0, 0, 600, 500));
    EXPECT_TRUE(pane->findChildren<CDlgPanelMyDataViewGraph*>().isEmpty());
    expectInPlace(pane->GetFormContainer());

    // Setting the path alone already makes the graph and the list, one of each; RefreshViews then
    // fills and shows them.
    ASSERT_EQ(pane->SetLogPath(log), 0u);
    ASSERT_EQ(pane->findChildren<CDlgPanelMyDataViewGraph*>().size(), 1);
    ASSERT_EQ(pane->findChildren<CDlgPanelMyDataViewList*>().size(), 1);
    expectInPlace(pane->GraphView());
    expectInPlace(pane->ListView());
    ASSERT_EQ(pane->RefreshViews(1), 0u);
    EXPECT_TRUE(pane->GraphView()->isVisible());
    // The container is hidden, not destroyed, when the log takes over.
    EXPECT_FALSE(pane->GetFormContainer()->isVisible());
    EXPECT_EQ(pane->GraphView()->GetLogData(), pane->GetLoadedLog());
    EXPECT_EQ(pane->ListView()->List().GetItemCount(), 5);
}

TEST_F(PaneTest, ViewModeFollowsTheLogOnlyWhileALogIsShown)
{
    const QString log = QPath(CopyReferenceLog("a.vml"));
    auto pane = MakePane(1);
    ASSERT_EQ(pane->SetLogPath(log), 0u);
    ASSERT_EQ(pane->RefreshViews(1), 0u);
    // Showing a form changes the visible view but must leave the stored mode at 1, so that the
    // next refresh returns to the graph and not to the form or the text.
    pane->ShowNewSiteForm();
    EXPECT_EQ(pane->GetContentKind(), CDlgPanelMyDataRight::kFormContent);
    EXPECT_EQ(pane->GetVisibleView(), CDlgPanelMyDataRight::kFormView);
    EXPECT_EQ(pane->GetFormContainer()->GetShownForm(), CDlgPanelMyDataViewFormContainer::Form::Site);
    uint32_t stored = 0;
    m_settings->GetDataLogViewMode(stored);
    EXPECT_EQ(stored, 1u);
    ASSERT_EQ(pane->RefreshViews(1), 0u);
    EXPECT_EQ(pane->GetVisibleView(), CDlgPanelMyDataRight::kGraphView);

    // With a log shown, the switch is written to the settings at once: the stored mode goes from 1
    // to 0.
    pane->SetViewMode(CDlgPanelMyDataRight::kTextView);
    m_settings->GetDataLogViewMode(stored);
    EXPECT_EQ(stored, 0u);
    // An empty text or an empty site key is refused with 0. The connection form accepts its key,
    // returns 1 and keeps the key for GetShownKey.
    EXPECT_EQ(pane->ShowText(QString()), 0);
    EXPECT_EQ(pane->ShowSitePropertyForm(1, QString()), 0);
    EXPECT_EQ(pane->ShowConnectionPropertyForm(QStringLiteral("{id}")), 1);
    EXPECT_EQ(pane->GetFormContainer()->GetShownKey(), QStringLiteral("{id}"));
}

TEST_F(PaneTest, PathsAreCheckedBeforeTheyAreKept)
{
    auto pane = MakePane(0);
    // Each refusal has its own code, and a refused path leaves the kept path empty.
    EXPECT_EQ(pane->SetLogPath(QString()), kLogPathEmpty);
    EXPECT_EQ(pane->SetLogPath(QPath(m_siteData / "none.vml")), kLogPathMissing);
    EXPECT_TRUE(pane->GetLogPath().isEmpty());
}

TEST_F(PaneTest, AVanishedLogEmptiesEveryViewAndFails)
{
    const std::filesystem::path file = CopyReferenceLog("a.vml");
    auto pane = MakePane(1);
    ASSERT_EQ(pane->SetLogPath(QPath(file)), 0u);
    ASSERT_EQ(pane->RefreshViews(1), 0u);
    ASSERT_EQ(pane->ListView()->List().GetItemCount(), 5);
    // The path was valid when it was set, so only the refresh can notice the loss. The five rows
    // asserted above prove that the views are emptied and were not empty from the start.
    std::filesystem::remove(file);

    EXPECT_EQ(pane->RefreshViews(1), kLogViewFailed);
    EXPECT_EQ(pane->ListView()->List().GetItemCount(), 0);
    // The graph keeps a log object without rows instead of a null pointer, so code that reads the
    // rows after a failure still has something to read.
    ASSERT_TRUE(pane->GraphView()->GetLogData());
    EXPECT_TRUE(pane->GraphView()->GetLogData()->rows.IsEmpty());
    // Switching the mode is enough to reach the error text; no further refresh is needed.
    pane->SetViewMode(CDlgPanelMyDataRight::kTextView);
    const CRichEditCtrlEx& text = pane->TextView()->RichEdit();
    EXPECT_EQ(text.toPlainText(), QStringLiteral("Error :\nLog file doesnot exits."));
    // The message spans two lines, so the last block is the second one, and its first fragment
    // carries the format to check.
    const QTextCharFormat format = text.document()->lastBlock().begin().fragment().charFormat();
    EXPECT_TRUE(format.font().bold());
    EXPECT_EQ(format.foreground().color(), QColor(255, 0, 0));
}

TEST_F(PaneTest, ShortTextsShowInBlue)
{
    auto pane = MakePane(0);
    EXPECT_EQ(pane->ShowText(QStringLiteral("/some/folder/")), 1);
    EXPECT_EQ(pane->GetContentKind(), CDlgPanelMyDataRight::kTextContent);
    // The reference stays good across ShowEmptyTextView below, which clears the same control.
    const CRichEditCtrlEx& text = pane->TextView()->RichEdit();
    EXPECT_EQ(text.toPlainText(), QStringLiteral("/some/folder/"));
    const QTextCharFormat format = text.document()->firstBlock().begin().fragment().charFormat();
    EXPECT_EQ(format.foreground().color(), QColor(0x02, 0x69, 0xFE));
    EXPECT_FALSE(format.font().bold());
    pane->ShowEmptyTextView();
    EXPECT_TRUE(text.toPlainText().isEmpty());
}

TEST_F(PaneTest, GraphAndListShareTheHeightAndTheBandMovesIt)
{
    // The graph settings' data panel puts the list under the graph.
    CGraphStackProperties defaults;
    defaults.BuildDefaultGraphs();
    defaults.GetGraphAt(0)->dataPanel = 1;
    ASSERT_EQ(SaveDefaultGraphTemplate(defaults), 1);
    m_settings->SetMyDataGraphViewHeight(70);
    const QString log = QPath(CopyReferenceLog("a.vml"));
    auto pane = MakePane(1);
    pane->resize(600, 500);
    ASSERT_EQ(pane->SetLogPath(log), 0u);
    ASSERT_EQ(pane->RefreshViews(1), 0u);
    // At 70 percent of 500 the graph is 350 high. The band takes the next 6 pixels, 350 to 355,
    // and the list gets the remaining 144 from 356 on.
    EXPECT_EQ(pane->GraphView()->geometry(), QRect(0, 0, 600, 350));
    EXPECT_EQ(pane->ListView()->geometry(), QRect(0, 356, 600, 144));
    EXPECT_EQ(pane->SplitterBand(), QRect(0, 350, 600, 6));

    pane->resize(600, 1000);
    // At height 1000 the band covers 700 to 705, so a press at 702 catches it. The release
    // position counts, not the distance moved: 705 of 1000 is 70.5 percent, where adding the 3
    // pixels to 700 would give 70.3. The graph's height stays at 700, which is 70 whole percent.
    QTest::mousePress(pane.get(), Qt::LeftButton, {}, QPoint(300, 702));
    QTest::mouseRelease(pane.get(), Qt::LeftButton, {}, QPoint(300, 705));
    EXPECT_DOUBLE_EQ(pane->GetGraphHeightPercent(), 70.5);
    EXPECT_EQ(pane->GraphView()->height(), 700);

    // A drag beyond the top stops 10 pixels inside.
    QTest::mousePress(pane.get(), Qt::LeftButton, {}, QPoint(300, 702));
    QTest::mouseRelease(pane.get(), Qt::LeftButton, {}, QPoint(300, -40));
    EXPECT_DOUBLE_EQ(pane->GetGraphHeightPercent(), 1.0);
    // The graph is now 10 pixels high and the band lies at 10 to 15, so the next press has to be
    // at 12.
    QTest::mousePress(pane.get(), Qt::LeftButton, {}, QPoint(300, 12));
    QTest::mouseRelease(pane.get(), Qt::LeftButton, {}, QPoint(300, 705));
    // The pane is destroyed before the settings are read. Its 70.5 percent arrives there as the
    // whole number 70.
    pane.reset();
    EXPECT_EQ(m_settings->GetMyDataGraphViewHeight(), 70u);

    pane = MakePane(1);
    pane->SetListPaneShown(false);
    // With the list off, the graph takes the full height, leaving nothing for the list or the
    // band.
    EXPECT_EQ(pane->GraphView()->height(), pane->height());
}

TEST_F(PaneTest, TheTextExportGoesThroughAPrivateTemporaryFileThatIsRemoved)
{
    SYSTEMTIME t{};
    t.wYear = 2009;
    t.wMonth = 3;
    t.wDay = 5;
    t.wHour = 14;
    t.wMinute = 7;
    t.wSecond = 9;
    // The digits are day, month, two-digit year, hour, minute and second, each padded to two
    // places: 05 03 09 14 07 09.
    EXPECT_EQ(CDlgPanelMyDataViewTabular::TempFileStem(t), QStringLiteral("Velmoratemplogfile050309140709"));

    // A runtime folder of the test's own, so that no other program's files are counted.
    const ScopedEnvironment runtime("XDG_RUNTIME_DIR", m_temp.Path().string());
    std::filesystem::path folder;
    ASSERT_TRUE(GetPrivateTempFolder(folder));
    ASSERT_EQ(folder.parent_path(), m_temp.Path());
    const auto leftovers = [&] {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            // rfind with position 0 can match only at the start of the name, so this is a prefix
            // test.
            count += entry.path().filename().string().rfind("Velmoratemplogfile", 0) == 0 ? 1 : 0;
        }
        return count;
    };
    auto pane = MakePane(0);
    ASSERT_EQ(pane->SetLogPath(QPath(CopyReferenceLog("a.vml"))), 0u);
    ASSERT_EQ(pane->RefreshViews(1), 0u);
    // The text proves that an export took place; without it, finding no leftover file would mean
    // nothing.
    EXPECT_FALSE(pane->TextView()->RichEdit().toPlainText().isEmpty());
    EXPECT_EQ(leftovers(), 0);
}

TEST_F(PaneTest, PrintingTheTextGoesThroughThePrintPrompt)
{
    RecordingPromptSink prompts;
    auto pane = MakePane(0);
    ASSERT_EQ(pane->SetLogPath(QPath(CopyReferenceLog("a.vml"))), 0u);
    ASSERT_EQ(pane->RefreshViews(1), 0u);
    EXPECT_EQ(pane->Print(), 0); // Cancel
    const std::filesystem::path pdf = m_temp.Path() / "log.pdf";
    prompts.PrintToPdf(QPath(pdf));
    EXPECT_EQ(pane->Print(), 1);
    // The cancelled prompt counts as well as the accepted one.
    EXPECT_EQ(prompts.PrintPrompts(), 2);
    EXPECT_GT(std::filesystem::file_size(pdf), 1000u);
}

// With the data panel on, Ctrl+P prints what the user works in: the rows while they have the focus,
// else the graph.
TEST_F(PaneTest, PrintingUnderTheGraphPrintsTheRowsWhileTheyHaveTheFocus)
{
    CGraphStackProperties defaults;
    defaults.BuildDefaultGraphs();
    defaults.GetGraphAt(0)->dataPanel = 1;
    ASSERT_EQ(SaveDefaultGraphTemplate(defaults), 1);
    auto pane = MakePane(1);
    ASSERT_EQ(pane->SetLogPath(QPath(CopyReferenceLog("a.vml"))), 0u);
    ASSERT_EQ(pane->RefreshViews(1), 0u);
    ASSERT_TRUE(pane->ListView()->isVisible());
    // A widget has the keyboard focus only while its window is active, and activation may arrive
    // later, so the test waits for it before moving the focus.
    QApplication::setActiveWindow(pane.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(pane.get()));
    RecordingPromptSink prompts;
    const QString pdf = QPath(m_temp.Path() / "printed.pdf");
    prompts.PrintToPdf(pdf);

    // The shown cells of each row, as the list shows them.
    CListCtrlEx& list = pane->ListView()->List();
    // An empty list would let both row loops below pass without a check.
    ASSERT_GT(list.GetItemCount(), 0);
    std::vector<QStringList> rows;
    for (int row = 0; row < list.GetItemCount(); ++row) {
        QStringList& cells = rows.emplace_back();
        for (int column = 0; column < list.GetColumnCount(); ++column) {
            // Columns of width 0 are hidden and left out, since the printout is compared with the
            // cells the user can see.
            if (list.columnWidth(column) > 0) {
                cells << list.GetItemText(row, column).trimmed();
            }
        }
    }

    list.setFocus();
    ASSERT_TRUE(pane->ListView()->HasFocus());
    EXPECT_EQ(pane->Print(), 1);
    QString printed = PdfLayoutText(pdf);
    // The printed rows carry the graph's title, so a row printout still tells which graph it
    // belongs to.
    EXPECT_TRUE(printed.contains(pane->GraphView()->Plot()->GetTitleText())) << printed.toStdString();
    for (const QStringList& cells : rows) {
        EXPECT_TRUE(HasLineWithCellsInOrder(printed, cells))
            << cells.join(QLatin1Char(' ')).toStdString() << "\n"
            << printed.toStdString();
    }

    // The second print goes to the same PDF, which is read again afterwards. No row may be found
    // in it now, so this also fails if the earlier row printout is still there.
    pane->GraphView()->Plot()->setFocus();
    ASSERT_FALSE(pane->ListView()->HasFocus());
    EXPECT_EQ(pane->Print(), 1);
    printed = PdfLayoutText(pdf);
    for (const QStringList& cells : rows) {
        EXPECT_FALSE(HasLineWithCellsInOrder(printed, cells)) << cells.join(QLatin1Char(' ')).toStdString();
    }
    // One prompt for each print, and no message box along the way.
    EXPECT_EQ(prompts.PrintPrompts(), 2);
    EXPECT_TRUE(prompts.Boxes().empty());
}
