#pragma once
// The tab bar at the top of the main view: one image button per main panel. A click asks the main view
// to switch panels; the view marks the selected tab and enables the device tabs while connected.

#include "app/StripBackground.h"

#include <QWidget>

#include <array>

class CBitmapButtonEx;
class IMainView;

inline constexpr int kTabBarBackgroundBitmap = 256;
inline constexpr int kHomeTabId = 1160;
inline constexpr int kLoggingTabId = 1170;
inline constexpr int kSensorTabId = 1132;
inline constexpr int kDeviceSetupTabId = 1205;
inline constexpr int kMyDataTabId = 1174;
// The four device tabs end here, unless a name needs wider tabs; My Data never comes further left.
inline constexpr int kMyDataTabMinimumX = 410;

class CDlgPanelMainTabBar : public QWidget
{
    Q_OBJECT

public:
    CDlgPanelMainTabBar(IMainView& view, QWidget* parent = nullptr);

    // Marks the tab of the panel index (2 and any unknown index: Sensor).
    void SelectTab(int index);
    // Home, Logging, Sensor and Device Setup; My Data is left as it is.
    void EnableDeviceTabs(bool enable);
    void SetMyDataTabLocked(bool locked);
    void FocusHomeTab();

    CBitmapButtonEx* Tab(int panelIndex) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnTabClicked(int panelIndex);
    void LayOutTabs();

    IMainView& m_view;
    StripBackground m_background;
    std::array<CBitmapButtonEx*, 5> m_tabs{}; // by panel index
    int m_myDataMinimumX = kMyDataTabMinimumX;
};
