#include "app/CDlgPanelMainTabBar.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/ControlIds.h"
#include "controls/IMainView.h"
#include "controls/WidgetTexts.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

struct TabRow
{
    int controlId;
    std::array<int, 4> unselected; // normal, hot, pressed, disabled
    std::array<int, 4> selected;
    uint32_t toolTipText;
    int x; // place on the bar; My Data follows the right edge
};

// By panel index: Home, Logging, Sensor, Device Setup, My Data.
constexpr std::array<TabRow, 5> kTabs{{
    {kHomeTabId, {329, 330, 329, 316}, {335, 335, 335, 316}, 142, 4},
    {kLoggingTabId, {371, 372, 371, 370}, {373, 373, 373, 370}, 143, 105},
    {kSensorTabId, {264, 265, 264, 263}, {266, 266, 266, 263}, 144, 206},
    {kDeviceSetupTabId, {402, 403, 402, 401}, {404, 404, 404, 401}, 145, 307},
    {kMyDataTabId, {381, 382, 381, 375}, {383, 383, 383, 375}, 99, kMyDataTabMinimumX},
}};
constexpr int kTabTop = 4;
// The room a caption leaves at each edge of its tab: clear of the image's bevelled border.
constexpr int kCaptionInset = 8;

} // namespace

CDlgPanelMainTabBar::CDlgPanelMainTabBar(IMainView& view, QWidget* parent)
    : QWidget(parent), m_view(view), m_background(kTabBarBackgroundBitmap)
{
    for (size_t index = 0; index < kTabs.size(); ++index) {
        const TabRow& row = kTabs[index];
        auto* tab = new CBitmapButtonEx(this);
        SetControlId(tab, row.controlId);
        tab->LoadBitmaps(row.unselected[0], row.unselected[1], row.unselected[2], row.unselected[3], 0);
        tab->LoadBitmaps(row.selected[0], row.selected[1], row.selected[2], row.selected[3], 1);
        // The tab's name is drawn over its image, so that it follows the language.
        tab->SetCaption(MessageText(row.toolTipText));
        tab->SetToolTipText(MessageText(row.toolTipText), true);
        const int panelIndex = static_cast<int>(index);
        connect(tab, &QAbstractButton::clicked, this, [this, panelIndex] { OnTabClicked(panelIndex); });
        m_tabs[index] = tab;
    }
    LayOutTabs();
    resize(width(), m_background.Height());
    StripKeyFilter::InstallOn(this);
}

void CDlgPanelMainTabBar::LayOutTabs()
{
    // A tab is as wide as its image, or wider where its name needs more room at the bar's font; the tabs
    // after it move right by as much, and so does the leftmost place of My Data.
    int shift = 0;
    for (size_t index = 0; index < kTabs.size(); ++index) {
        CBitmapButtonEx* tab = m_tabs[index];
        const int x = (index + 1 == kTabs.size() ? kMyDataTabMinimumX : kTabs[index].x) + shift;
        tab->move(x, kTabTop);
        const int imageWidth = tab->width();
        const int needed = QFontMetrics(tab->font()).horizontalAdvance(tab->GetCaption()) + 2 * kCaptionInset;
        if (needed > imageWidth) {
            tab->setFixedWidth(needed);
            shift += needed - imageWidth;
        }
        if (index + 2 == kTabs.size()) {
            m_myDataMinimumX = kMyDataTabMinimumX + shift;
        }
    }
}

CBitmapButtonEx* CDlgPanelMainTabBar::Tab(int panelIndex) const
{
    return panelIndex >= 0 && panelIndex < static_cast<int>(m_tabs.size()) ? m_tabs[panelIndex] : nullptr;
}

void CDlgPanelMainTabBar::SelectTab(int index)
{
    for (CBitmapButtonEx* tab : m_tabs) {
        tab->SetAlternateImage(false);
    }
    const bool known = index == kHomePanelIndex || index == kLoggingPanelIndex ||
                       index == kDeviceSetupPanelIndex || index == kMyDataPanelIndex;
    m_tabs[known ? index : kSensorPanelIndex]->SetAlternateImage(true);
}

void CDlgPanelMainTabBar::EnableDeviceTabs(bool enable)
{
    for (int index : {kHomePanelIndex, kLoggingPanelIndex, kSensorPanelIndex, kDeviceSetupPanelIndex}) {
        m_tabs[index]->setEnabled(enable);
    }
}

void CDlgPanelMainTabBar::SetMyDataTabLocked(bool locked)
{
    m_tabs[kMyDataPanelIndex]->setEnabled(!locked);
}

void CDlgPanelMainTabBar::FocusHomeTab()
{
    m_tabs[kHomePanelIndex]->setFocus(Qt::OtherFocusReason);
}

void CDlgPanelMainTabBar::OnTabClicked(int panelIndex)
{
    // My Data always switches again (it re-checks the working folder); a device tab only when it is not
    // the shown one.
    if (panelIndex == kMyDataPanelIndex || m_view.GetCurrentPanel() != panelIndex) {
        m_view.SwitchMainPanel(panelIndex);
    }
}

void CDlgPanelMainTabBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_background.Paint(painter, width());
}

void CDlgPanelMainTabBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    CBitmapButtonEx* myData = m_tabs[kMyDataPanelIndex];
    if (width() >= myData->width() + m_myDataMinimumX) {
        myData->move(width() - myData->width(), myData->y());
        myData->show();
    } else {
        myData->move(m_myDataMinimumX, myData->y());
    }
}
