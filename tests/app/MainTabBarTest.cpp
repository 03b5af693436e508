// The tab bar of the main view: each tab's name at the bar's own font, the tabs in their places.
#include "app/CDlgPanelMainTabBar.h"
#include "controls/CBitmapButtonEx.h"
#include "controls/IMainView.h"
#include "foundation/MessageStringTable.h"
#include "support/qt/NullMainView.h"

#include <gtest/gtest.h>

#include <QFontMetrics>

namespace {

constexpr int kTabBarGerman = 5;
constexpr int kTabBarRussian = 14;

int CaptionWidth(const CBitmapButtonEx& tab)
{
    return QFontMetrics(tab.font()).horizontalAdvance(tab.GetCaption());
}

} // namespace

TEST(MainTabBarTest, EnglishTabsKeepTheirImagesAndPlaces)
{
    NullMainView view;
    SelectMessageStringTable(0);
    CDlgPanelMainTabBar bar(view);
    // The tabs are 100 wide with one pixel between them, starting at 4: 4 + 100 + 1 = 105, then
    // 206 and 307.
    const int places[] = {4, 105, 206, 307};
    for (int index = 0; index < 4; ++index) {
        EXPECT_EQ(bar.Tab(index)->x(), places[index]) << index;
        EXPECT_EQ(bar.Tab(index)->width(), 100) << index;
    }
    // The four tabs end at 307 + 100 = 407, so a bar 300 wide cannot hold them; the My Data tab
    // then stops at its minimum x.
    bar.resize(300, bar.height());
    EXPECT_EQ(bar.Tab(kMyDataPanelIndex)->x(), kMyDataTabMinimumX);
}

TEST(MainTabBarTest, ANameLongerThanItsImageWidensItsTabAndMovesTheOthersRight)
{
    for (const int language : {kTabBarGerman, kTabBarRussian}) {
        SCOPED_TRACE(language);
        NullMainView view;
        SelectMessageStringTable(language);
        CDlgPanelMainTabBar bar(view);
        // The selected table is shared state that outlives the bar, so it goes back to 0 once the
        // bar is built.
        SelectMessageStringTable(0);
        int right = 0;
        for (int index = 0; index <= kMyDataPanelIndex; ++index) {
            const CBitmapButtonEx& tab = *bar.Tab(index);
            EXPECT_FALSE(tab.GetCaption().startsWith(QLatin1Char('\t'))) << index;
            // Drawn at the bar's font, three pixels in from each edge.
            EXPECT_LE(CaptionWidth(tab) + 6, tab.width()) << index << " " << tab.GetCaption().toStdString();
            EXPECT_EQ(tab.CaptionFont().pointSizeF(), tab.font().pointSizeF()) << index;
            // Here right is the edge of the tab before, so a widened tab must push the next one
            // along. The My Data tab is left out because its x depends on the bar's width; the
            // narrow bar below checks it.
            if (index < kMyDataPanelIndex) {
                EXPECT_GE(tab.x(), right) << index;
                right = tab.x() + tab.width();
            }
        }
        bar.resize(300, bar.height());
        EXPECT_GE(bar.Tab(kMyDataPanelIndex)->x(), right);
    }
}
