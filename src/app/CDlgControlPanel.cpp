/*
 * Lays out a strip of child widgets over a painted background: button pages sharing one rectangle
 * at the left, a picture and the connect button at the right. Pages are created hidden, and Page
 * maps a panel index to its pointer, which ShowPage uses to hide them all before showing one. The
 * connect button's alternate image is the strip's own record of the connection:
 * SetConnectButtonState writes it, and OnConnectButton reads it to choose between connecting and
 * disconnecting.
 */
#include "app/CDlgControlPanel.h"

#include "controls/BitmapResources.h"
#include "controls/CBitmapButtonEx.h"
#include "controls/ControlIds.h"
#include "controls/IMainView.h"
#include "controls/WidgetTexts.h"
#include "services/CMVesk.h"
#include "ui/calibration/CDlgControlPanelCalibrate.h"
#include "ui/home/CDlgControlPanelHome.h"
#include "ui/logging/CDlgControlPanelLogging.h"
#include "ui/mydata/CDlgControlPanelMyData.h"
#include "ui/mydata/CDlgMainMyData.h"

#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <initializer_list>

namespace {

// Horizontal positions in unscaled pixels; m_dpi scales them at each use.
constexpr int kPageLeft = 10;
constexpr int kPageRight = 525;
constexpr int kButtonMargin = 10;
constexpr int kButtonMinimumX = 680;

} // namespace

// The My Data page is made first because its size hint counts towards the height. Qt holds back
// the resize event of a widget that is still hidden until it is shown, so resizeEvent finds the
// button and the picture already made.
CDlgControlPanel::CDlgControlPanel(IMainView& view, CMVesk& vesk, CDlgMainMyData& myData, QWidget* parent)
    : QWidget(parent), m_view(view), m_vesk(vesk), m_myData(myData), m_background(kControlPanelBackgroundBitmap)
{
    m_myDataPage = new CDlgControlPanelMyData(myData, this);
    // Tall enough for the buttons of every page, those still to come too, so that none is cut at the top
    // or the bottom.
    resize(width(), std::max({m_background.Height(), m_myDataPage->minimumSizeHint().height(),
                              CDlgControlPanelHome::MinimumHeight(), CDlgControlPanelLogging::MinimumHeight(),
                              CDlgControlPanelCalibrate::MinimumHeight()}));
    PlacePage(m_myDataPage);

    m_connectButton = new CBitmapButtonEx(this);
    SetControlId(m_connectButton, kConnectButtonId);
    // Set 0 is the look while not connected, set 1 the alternate image shown while connected.
    m_connectButton->LoadBitmaps(393, 394, 393, 393, 0);
    m_connectButton->LoadBitmaps(278, 279, 278, 278, 1);
    m_connectButton->SetAlternateImage(false);
    m_connectButton->SetToolTipText(MessageText(kNotConnectedToDeviceText), true);
    connect(m_connectButton, &QAbstractButton::clicked, this, &CDlgControlPanel::OnConnectButton);

    m_picture = new QLabel(this);
    SetControlId(m_picture, kControlPanelPictureId);
    const QPixmap picture = LoadBitmapResource(kControlPanelPictureId);
    m_picture->setPixmap(picture);
    m_picture->resize(picture.size());
    m_dpi.ScaleWindowSize(m_picture);
    m_picture->setScaledContents(true);
    StripKeyFilter::InstallOn(this);
}

QRect CDlgControlPanel::PageRect() const
{
    // Each edge is scaled by itself and the width is their difference, so rounding cannot move the
    // right edge away from the scaled 525. Unscaled, the width is 525 - 10 = 515.
    return QRect(m_dpi.ScaleX(kPageLeft), 0, m_dpi.ScaleX(kPageRight) - m_dpi.ScaleX(kPageLeft), height());
}

void CDlgControlPanel::PlacePage(QWidget* page) const
{
    page->setGeometry(PageRect());
    page->hide();
}

void CDlgControlPanel::AddPage(CDlgMainHome& home)
{
    m_homePage = new CDlgControlPanelHome(home, this);
    PlacePage(m_homePage);
}

void CDlgControlPanel::AddPage(CDlgMainLogging& logging)
{
    m_loggingPage = new CDlgControlPanelLogging(logging, this);
    PlacePage(m_loggingPage);
}

void CDlgControlPanel::AddPage(CDlgMainCalibrate& calibrate)
{
    m_calibratePage = new CDlgControlPanelCalibrate(calibrate, this);
    PlacePage(m_calibratePage);
}

QWidget* CDlgControlPanel::Page(int panelIndex) const
{
    switch (panelIndex) {
    case kHomePanelIndex:
        return m_homePage;
    case kLoggingPanelIndex:
        return m_loggingPage;
    case kSensorPanelIndex:
        return m_calibratePage;
    case kMyDataPanelIndex:
        return m_myDataPage;
    default:
        return nullptr;
    }
}

void CDlgControlPanel::ShowPage(int panelIndex)
{
    for (int index : {kHomePanelIndex, kLoggingPanelIndex, kSensorPanelIndex, kMyDataPanelIndex}) {
        if (QWidget* page = Page(index)) {
            page->hide();
        }
    }
    if (QWidget* page = Page(panelIndex)) {
        page->show();
    }
}

void CDlgControlPanel::SetConnectButtonState(bool connected)
{
    m_connectButton->SetAlternateImage(connected);
    m_connectButton->SetToolTipText(
        MessageText(connected ? kConnectedToDeviceText : kNotConnectedToDeviceText), true);
}

bool CDlgControlPanel::RefreshConnectionState()
{
    // Works in one direction only: a live connection leaves the button untouched, so the connected
    // look has to be set through SetConnectButtonState.
    if (!m_vesk.IsConnected()) {
        SetConnectButtonState(false);
    }
    return true;
}

void CDlgControlPanel::UpdateMyDataPanel(int viewMode, int contentKind)
{
    m_myDataPage->UpdateViewButtons(viewMode, contentKind);
}

void CDlgControlPanel::OnConnectButton()
{
    // The image shown, not the device, decides what a click does. The button is disabled during
    // the call so that a click delivered meanwhile cannot start a second one.
    if (!m_connectButton->GetAlternateImage()) {
        m_myData.ApplySelectedConnectionForm();
        m_connectButton->setEnabled(false);
        m_view.OnConnect();
    } else {
        m_connectButton->setEnabled(false);
        m_view.Disconnect();
    }
    m_connectButton->setEnabled(true);
}

void CDlgControlPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_background.Paint(painter, width(), height());
}

void CDlgControlPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int buttonWidth = m_connectButton->width();
    const int y = (height() - m_connectButton->height()) / 2;
    int x = m_dpi.ScaleX(kButtonMinimumX);
    // With an unscaled button 100 wide, the strip needs 10 + 100 + 680 = 790 to keep the button at
    // its right edge. At exactly 790 both rules give x = 680, so the button does not jump; in a
    // narrower strip it stays at 680.
    if (width() >= m_dpi.ScaleX(kButtonMargin) + buttonWidth + m_dpi.ScaleX(kButtonMinimumX)) {
        x = width() - buttonWidth - m_dpi.ScaleX(kButtonMargin);
        m_connectButton->show();
    }
    m_connectButton->move(x, y);
    m_picture->move(x - m_picture->width() - m_dpi.ScaleX(kButtonMargin), 0);
}
