/*
 * Checks the two view buttons of the My Data control panel against the pane whose arrangement they
 * switch. A table of view and content numbers first drives the buttons directly, without a log.
 * Then a real log is loaded into the right pane, and mouse clicks must change the pane's view and,
 * through the pane, the look of the buttons.
 */
#include "MyDataTestSupport.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/ControlIds.h"
#include "services/ILocationMaster.h"
#include "ui/mydata/CDlgControlPanelMyData.h"
#include "ui/mydata/CDlgMainMyData.h"
#include "ui/mydata/CDlgPanelMyDataRight.h"

#include <QTest>

class ControlPanelTest : public MyDataFixture
{
};

TEST_F(ControlPanelTest, ButtonsFollowThePaneAndSetTheViewMode)
{
    CDlgMainMyData panel(m_device, *m_settings, *GetLocationMasterInterface());
    CDlgControlPanelMyData page(panel);
    CBitmapButtonEx* graph = FindControl<CBitmapButtonEx>(&page, CDlgControlPanelMyData::kGraphViewButtonId);
    CBitmapButtonEx* text = FindControl<CBitmapButtonEx>(&page, CDlgControlPanelMyData::kTextViewButtonId);
    ASSERT_TRUE(graph && text);
    EXPECT_EQ(graph->toolTip(), QStringLiteral("Graph View"));
    EXPECT_EQ(text->toolTip(), QStringLiteral("Text View"));

    struct Case
    {
        int view, content;
        bool enabled, graphAlternate, textAlternate;
    };
    // Contents 1 and 2 disable both buttons. Content 3 enables them and gives one its alternate
    // image: the graph button for view 2, the text button for view 1. Content 0 enables them with
    // neither marked.
    for (const Case& c :
         {Case{1, 1, false, false, false}, Case{3, 2, false, false, false}, Case{2, 3, true, true, false},
          Case{1, 3, true, false, true}, Case{2, 0, true, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.view << "/" << c.content);
        page.UpdateViewButtons(c.view, c.content);
        EXPECT_EQ(graph->isEnabled(), c.enabled);
        EXPECT_EQ(text->isEnabled(), c.enabled);
        EXPECT_EQ(graph->GetAlternateImage(), c.graphAlternate);
        EXPECT_EQ(text->GetAlternateImage(), c.textAlternate);
    }

    // A shown log: the buttons switch the pane's arrangement and the pane tells the buttons.
    const QString log = QPath(CopyReferenceLog("a.vml"));
    ASSERT_EQ(panel.RightPane().SetLogPath(log), 0u);
    ASSERT_EQ(panel.RightPane().RefreshViews(1), 0u);
    // The table left the buttons at its last case, so they are brought in line with the pane once.
    // After this the test no longer updates them, and the images checked below result from the
    // clicks.
    page.UpdateViewButtons(panel.RightPane().GetVisibleView(), panel.RightPane().GetContentKind());
    QTest::mouseClick(graph, Qt::LeftButton);
    EXPECT_EQ(panel.RightPane().GetVisibleView(), CDlgPanelMyDataRight::kGraphView);
    EXPECT_TRUE(graph->GetAlternateImage());
    QTest::mouseClick(text, Qt::LeftButton);
    EXPECT_EQ(panel.RightPane().GetVisibleView(), CDlgPanelMyDataRight::kTextView);
    EXPECT_TRUE(text->GetAlternateImage());
    EXPECT_FALSE(graph->GetAlternateImage());
}
