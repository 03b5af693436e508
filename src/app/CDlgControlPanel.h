#pragma once
// The control panel at the bottom of the main view: the connect button at the right and, beside it,
// the button page of the shown panel (Home, Logging, Sensor or My Data; Device Setup has none). The My
// Data page is made with the strip; the page of another panel is added when that panel is made.

#include "app/StripBackground.h"

#include <QWidget>

class CBitmapButtonEx;
class CDlgControlPanelCalibrate;
class CDlgControlPanelHome;
class CDlgControlPanelLogging;
class CDlgControlPanelMyData;
class CDlgMainCalibrate;
class CDlgMainHome;
class CDlgMainLogging;
class CDlgMainMyData;
class CMVesk;
class IMainView;
class QLabel;

inline constexpr int kControlPanelBackgroundBitmap = 239;
inline constexpr int kConnectButtonId = 1143;
inline constexpr int kControlPanelPictureId = 1818;
inline constexpr uint32_t kConnectedToDeviceText = 9;
inline constexpr uint32_t kNotConnectedToDeviceText = 2;

class CDlgControlPanel : public QWidget
{
    Q_OBJECT

public:
    CDlgControlPanel(IMainView& view, CMVesk& vesk, CDlgMainMyData& myData, QWidget* parent = nullptr);

    // The page of a panel just made, hidden until ShowPage.
    void AddPage(CDlgMainHome& home);
    void AddPage(CDlgMainLogging& logging);
    void AddPage(CDlgMainCalibrate& calibrate);
    // The page of the main panel index; Device Setup (3), unknown indexes and panels not yet made show
    // none.
    void ShowPage(int panelIndex);
    void SetConnectButtonState(bool connected);
    // Shows the not-connected state once the device is gone; true.
    bool RefreshConnectionState();
    // Forwarded to the My Data page's view buttons.
    void UpdateMyDataPanel(int viewMode, int contentKind);

    CBitmapButtonEx* ConnectButton() const { return m_connectButton; }
    // Null for a panel whose page is not made.
    QWidget* Page(int panelIndex) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnConnectButton();
    QRect PageRect() const;
    void PlacePage(QWidget* page) const;

    IMainView& m_view;
    CMVesk& m_vesk;
    CDlgMainMyData& m_myData;
    StripBackground m_background;
    CDpiTools m_dpi;
    CBitmapButtonEx* m_connectButton = nullptr;
    QLabel* m_picture = nullptr;
    CDlgControlPanelHome* m_homePage = nullptr;
    CDlgControlPanelLogging* m_loggingPage = nullptr;
    CDlgControlPanelCalibrate* m_calibratePage = nullptr;
    CDlgControlPanelMyData* m_myDataPage = nullptr;
};
