/*
 * Builds a strip of instrument readouts and keeps them current from heartbeat snapshots.
 * ShowDeviceInfo switches the whole group on or off, and RefreshFromHeartbeat then fills in
 * clocks, site, bars, alarm and logging state, remembering the last logging state so that its icon
 * changes only when needed. The site box works both ways: it follows the device's site on each
 * refresh, except while its list is open, and a choice by the user is looked up in the site
 * database and written to the device. LayOut places the right-hand group and runs again on every
 * resize.
 */
#include "app/CDlgDashboard.h"

#include "app/InstrumentClockSync.h"

#include "controls/BitmapResources.h"
#include "controls/CBitmapButtonEx.h"
#include "controls/CImageExt.h"
#include "controls/CLabel.h"
#include "controls/CStaticProgressBarEx.h"
#include "controls/ControlIds.h"
#include "controls/IPromptSink.h"
#include "controls/WidgetTexts.h"
#include "device/DeviceModels.h"
#include "foundation/TextFormat.h"
#include "services/CMVesk.h"
#include "services/CWinRegistryHandler.h"
#include "services/ILocationMaster.h"
#include "services/ServiceDates.h"
#include "services/SiteDatabaseUtilities.h"
#include "services/StoreResultCodes.h"
#include "sitedb/CLocationHeader.h"
#include "sitedb/MessageTexts.h"
#include "sitedb/UnitsAndTimes.h"
#include "ui/mydata/CDlgPopUpSiteList.h"
#include "ui/mydata/InstrumentSiteWrite.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <utility>

namespace {

// Pairs of device type id and picture bitmap. An id that is not listed, such as 7 or 11, makes
// DevicePictureBitmap return 0, and the picture is then hidden.
constexpr std::array<std::pair<uint16_t, int>, 21> kDevicePictures{{
    {1, 491},  {2, 492},  {3, 489},   {4, 490},   {5, 488},      {6, 496},      {8, 493},
    {9, 494},  {10, 495}, {12, 497},  {13, 540},  {15, 536},     {16, 537},     {17, 535},
    {18, 539}, {19, 538}, {30, 2115}, {31, 2116}, {0x8000, 530}, {0x8001, 533}, {0x8002, 534},
}};

// One logging state with the icon and the tooltip text that stand for it.
struct LogStateRow
{
    uint16_t state;
    int bitmap;
    uint32_t toolTipText;
};
// States 11 and 13 share bitmap 454, so only the tooltip tells them apart.
constexpr std::array<LogStateRow, 3> kLogStates{{{11, 454, 21}, {12, 452, 22}, {13, 454, 23}}};
// Stands in for every state without a row in kLogStates.
constexpr LogStateRow kNoLogState{0, 453, 24};

// Levels other than 1 and 2 get the image of level 0, which is also the one shown before the first
// heartbeat.
int AlarmBitmap(int level)
{
    switch (level) {
    case 1:
        return 451;
    case 2:
        return 449;
    default:
        return 450;
    }
}

// The same state numbers as in kLogStates; FollowDeviceSite locks the site box for these two.
constexpr uint16_t kLogStatusRunning = 12;
constexpr uint16_t kLogStatusSuspended = 13;
constexpr uint16_t kUnitFeet = 38;
constexpr uint16_t kUnitMetres = 35;
constexpr uint32_t kSerialNumberText = 25;
constexpr uint32_t kSiteButtonText = 11;
constexpr uint32_t kTimeSyncButtonText = 18;
constexpr uint32_t kUsedBatteryText = 19;
constexpr uint32_t kUsedMemoryText = 20;
constexpr int kBarBackgroundBitmap = 255;
constexpr char16_t kTimeSyncRefusedText[] = u"Time Sync is disabled while a log is running";

const QColor kBarUnfilledColor(50, 200, 0);
const QColor kBarFilledColor(255, 210, 0);
const QColor kSerialNumberColor(255, 255, 255);

// The right-hand group is placed from here.
constexpr int kRightGroupWidth = 250;
// In a narrower strip the group stops moving left: its start never falls below 650 - 250 = 400,
// before scaling.
constexpr int kRightGroupMinimumWidth = 650;

constexpr int kClockFontPoints = 7;
constexpr int kSmallestClockFontPoints = 5;

// A clock's date and time, each on a line of its own and whole in the clock's width: a language whose
// date or time is wider takes a smaller font.
void SetClockText(CLabel& clock, const QString& text)
{
    clock.SetText(text);
    // Each call starts again at 7 points, so a shorter text gets the larger font back. If even 5
    // points is too wide, the text stays at 5.
    for (int points = kClockFontPoints; points >= kSmallestClockFontPoints; --points) {
        clock.SetFontSize(points);
        // The metrics must be taken after SetFontSize, since they describe the font current at
        // that moment.
        const QFontMetrics metrics(clock.CurrentFont());
        int widest = 0;
        for (const QString& line : text.split(u'\n')) {
            widest = std::max(widest, metrics.horizontalAdvance(line));
        }
        if (widest <= clock.contentsRect().width()) {
            return;
        }
    }
}

// Whole seconds between the two clocks, the fraction cut off.
int64_t WholeSecondsApart(const COleDateTime& first, const COleDateTime& second)
{
    // The dates count in days, so the difference times 86400000 is milliseconds. Rounding to whole
    // milliseconds first keeps floating-point error from losing a second: 4.9999999 s becomes 5000
    // ms and counts as 5, while 5.9 s is 5900 ms and also counts as 5.
    const double milliseconds = std::round(std::fabs(first.GetDate() - second.GetDate()) * 86400000.0);
    return static_cast<int64_t>(milliseconds / 1000.0);
}

// A combo box that tells when its list drops down and closes up again.
class DropDownComboBox : public QComboBox
{
public:
    DropDownComboBox(QWidget* parent, std::function<void(bool)> onDroppedDown)
        : QComboBox(parent), m_onDroppedDown(std::move(onDroppedDown))
    {
    }
    void showPopup() override
    {
        // Reported before the list opens and, in hidePopup, after it has closed, so the whole time
        // it is open is covered.
        m_onDroppedDown(true);
        QComboBox::showPopup();
    }
    void hidePopup() override
    {
        QComboBox::hidePopup();
        m_onDroppedDown(false);
    }

private:
    std::function<void(bool)> m_onDroppedDown;
};

// The control id doubles as the bitmap's resource id. When no bitmap loads, the label keeps its
// default size and stays empty.
QLabel* MakePicture(QWidget* parent, int controlId)
{
    auto* picture = new QLabel(parent);
    SetControlId(picture, controlId);
    picture->setScaledContents(true);
    const QPixmap bitmap = LoadBitmapResource(controlId);
    if (!bitmap.isNull()) {
        picture->setPixmap(bitmap);
        picture->resize(bitmap.size());
    }
    return picture;
}

} // namespace

int DevicePictureBitmap(uint16_t deviceType)
{
    for (const auto& [type, bitmap] : kDevicePictures) {
        if (type == deviceType) {
            return bitmap;
        }
    }
    return 0;
}

CDlgDashboard::CDlgDashboard(CMVesk& vesk, ILocationMaster& locations, QWidget* parent)
    : QWidget(parent), m_vesk(vesk), m_locations(locations), m_background(kDashboardBackgroundBitmap)
{
    resize(width(), m_background.Height());

    m_devicePictureControl = new QLabel(this);
    SetControlId(m_devicePictureControl, kDevicePictureId);
    m_devicePictureControl->setScaledContents(true);
    m_devicePictureControl->setGeometry(8, 4, 52, 52);

    // While the list is open the box stops following the device; otherwise a heartbeat could
    // change the selection under the user's hand.
    m_siteCombo =
        new DropDownComboBox(this, [this](bool droppedDown) { m_siteFollowsDevice = !droppedDown; });
    SetControlId(m_siteCombo, kSiteComboId);
    m_siteCombo->setGeometry(68, 6, 190, 22);

    m_siteButton = new CBitmapButtonEx(this);
    SetControlId(m_siteButton, kSiteButtonId);
    m_siteButton->move(262, 6);

    m_serialNumber = new CLabel(this);
    SetControlId(m_serialNumber, kSerialNumberLabelId);
    m_serialNumber->setGeometry(68, 34, 190, 18);

    m_iconDecoration = MakePicture(this, kIconDecorationId);
    m_logStateIcon = new CImageExt(this);
    SetControlId(m_logStateIcon, kLogStateIconId);
    m_alarmIcon = new CImageExt(this);
    SetControlId(m_alarmIcon, kAlarmIconId);
    m_logStateIcon->SetBitmapResource(kNoLogState.bitmap);
    m_alarmIcon->SetBitmapResource(AlarmBitmap(0));

    m_memoryBar = new CStaticProgressBarEx(this);
    SetControlId(m_memoryBar, kMemoryBarId);
    m_memoryBar->resize(80, 14);
    m_batteryBar = new CStaticProgressBarEx(this);
    SetControlId(m_batteryBar, kBatteryBarId);
    m_batteryBar->resize(80, 14);

    m_clockDecoration = MakePicture(this, kClockDecorationId);
    m_timeSyncButton = new CBitmapButtonEx(this);
    SetControlId(m_timeSyncButton, kTimeSyncButtonId);

    m_pcClock = new CLabel(this);
    SetControlId(m_pcClock, kPcClockLabelId);
    m_pcClock->resize(80, 28);
    m_deviceClock = new CLabel(this);
    SetControlId(m_deviceClock, kDeviceClockLabelId);
    m_deviceClock->resize(80, 28);

    // Needs every control above to exist, since it styles, scales and places them.
    InitControls();

    // Qt emits activated only for a choice made by the user, not for setCurrentIndex. That keeps
    // LoadSiteNames and FollowDeviceSite from writing a site back to the device.
    connect(m_siteCombo, &QComboBox::activated, this, &CDlgDashboard::OnSiteSelected);
    connect(m_siteButton, &QAbstractButton::clicked, this, &CDlgDashboard::OnSiteButton);
    connect(m_timeSyncButton, &QAbstractButton::clicked, this, &CDlgDashboard::OnTimeSyncButton);
    StripKeyFilter::InstallOn(this);
}

void CDlgDashboard::InitControls()
{
    for (CLabel* clock : {m_pcClock, m_deviceClock}) {
        clock->SetTransparent(true);
        // The date and the time each stay on one line, never broken inside.
        clock->SetStaticStyle(CLabel::kStaticLeftNoWordWrap);
        clock->SetFontSize(kClockFontPoints);
    }
    m_siteButton->LoadBitmaps(409, 410, 409, 409, 0);
    m_siteButton->SetToolTipText(MessageText(kSiteButtonText), true);
    m_timeSyncButton->LoadBitmaps(276, 277, 276, 276, 0);
    m_timeSyncButton->SetToolTipText(MessageText(kTimeSyncButtonText), true);
    for (CStaticProgressBarEx* bar : {m_batteryBar, m_memoryBar}) {
        // The bars take the heartbeat's used percentages directly.
        bar->SetRange(0, 100);
        bar->SetPos(0);
        bar->SetColors(kBarUnfilledColor, kBarFilledColor);
        bar->SetBackgroundBitmap(LoadBitmapResource(kBarBackgroundBitmap));
    }
    m_serialNumber->SetTransparent(true);
    m_serialNumber->SetTextColor(kSerialNumberColor);
    for (QWidget* picture : {static_cast<QWidget*>(m_devicePictureControl),
                             static_cast<QWidget*>(m_iconDecoration), static_cast<QWidget*>(m_logStateIcon),
                             static_cast<QWidget*>(m_alarmIcon), static_cast<QWidget*>(m_clockDecoration)}) {
        // Scaling comes before LayOut, which places some controls by the widths of these pictures.
        m_dpi.ScaleWindowSize(picture);
    }
    LayOut();
    // At start-up the program has already said that the site database cannot be read.
    LoadSiteNames(false);
}

QString CDlgDashboard::FormatSerialNumber(uint32_t serialNumber)
{
    return QString::fromStdU16String(FormatTextOf(LoadMessageText(kSerialNumberText).View(), serialNumber));
}

bool CDlgDashboard::LoadSiteNames(bool reportFailure)
{
    CLocationHeader header;
    const int result = m_locations.LoadSites(header, 0);
    if (result != kStoreOk) {
        if (reportFailure) {
            ShowSiteListReadError(result);
        }
        return false;
    }
    // These pointers are borrowed from header, which must outlive the list; sorting rearranges the
    // pointers and leaves the records in place.
    std::vector<CLocation*> sites;
    for (auto& location : header.locations) {
        // Empty entries and group records are not sites to choose from.
        if (location && !location->IsSiteGroupRecord()) {
            sites.push_back(location.get());
        }
    }
    SortSiteList(sites);
    // The list changes under the site shown, which stays shown while the list still has it.
    const QString shown = m_siteCombo->currentText();
    m_siteCombo->clear();
    for (const CLocation* site : sites) {
        m_siteCombo->addItem(ToQString(site->name));
    }
    // The match ignores case, as Qt::MatchFixedString does without the case-sensitive flag. If the
    // earlier name is gone, the selection is left as filling the list set it.
    if (const int index = m_siteCombo->findText(shown, Qt::MatchFixedString);
        !shown.isEmpty() && index >= 0) {
        m_siteCombo->setCurrentIndex(index);
    }
    return true;
}

// The controls that ShowDeviceInfo shows and hides together; a new device control has to be added
// here to follow it.
QList<QWidget*> CDlgDashboard::DevicePart() const
{
    return {m_devicePictureControl, m_siteCombo,      m_siteButton,  m_iconDecoration,
            m_clockDecoration,      m_pcClock,        m_deviceClock, m_alarmIcon,
            m_logStateIcon,         m_timeSyncButton, m_batteryBar,  m_memoryBar,
            m_serialNumber};
}

void CDlgDashboard::ShowDeviceInfo(bool show)
{
    // Acts only on a change. The flag starts as true, so a first call with true does nothing, and
    // the serial number and picture are filled in only on showing again after a hide.
    if (show && !m_deviceInfoShown) {
        m_serialNumber->SetText(FormatSerialNumber(m_vesk.GetSerialNumber()));
        m_devicePicture = DevicePictureBitmap(m_vesk.GetDeviceType());
        for (QWidget* control : DevicePart()) {
            control->show();
        }
        // Comes after the loop, which has just shown every control, so that a device type without
        // a picture ends up with its label hidden.
        if (m_devicePicture != 0) {
            m_devicePictureControl->setPixmap(LoadBitmapResource(m_devicePicture));
        } else {
            m_devicePictureControl->hide();
        }
        // Forgets the state shown for the previous device, so the next heartbeat with a different
        // value sets the icon and tooltip again.
        m_lastLogState = kNoLogStateShown;
        m_deviceInfoShown = true;
    } else if (!show && m_deviceInfoShown) {
        for (QWidget* control : DevicePart()) {
            control->hide();
        }
        m_deviceInfoShown = false;
        LayOut();
    }
}

void CDlgDashboard::RefreshFromHeartbeat()
{
    HeartbeatSnapshot_s snapshot;
    m_vesk.GetLastHeartbeatTime(&snapshot);
    const uint16_t deviceType = m_vesk.GetDeviceType();
    // Models with this trait get a disabled sync button and, below, never the drift colour,
    // however far their clock is off.
    const bool clockSyncs = !HasDeviceModelTrait(deviceType, kModelNoClockSync);
    m_timeSyncButton->setEnabled(clockSyncs);

    m_pcClock->SetTextColor(kClockInStepColor);
    const SYSTEMTIME pcTime = snapshot.pcTime.ToLocalSystemTime(false);
    SetClockText(*m_pcClock, ToQString(FormatDateText(pcTime, true, true)) + QLatin1Char('\n') +
                                 ToQString(FormatTimeText(pcTime, true)));

    // The limit itself counts as drift, in whole seconds: with a tolerance of 5, a gap of 5.0 s
    // turns the clock red, while 4.999 s is cut to 4 and stays in step. The PC time goes through
    // DeviceTimeToDisplayDate first, so that it can be compared with the displayed device time.
    const bool drifted =
        clockSyncs && WholeSecondsApart(snapshot.deviceTime, DeviceTimeToDisplayDate(snapshot.pcTime)) >=
                          static_cast<int64_t>(GetTimeSyncTolerance());
    m_deviceClockColor = drifted ? kClockDriftColor : kClockInStepColor;
    m_deviceClock->SetTextColor(m_deviceClockColor);
    SetClockText(*m_deviceClock, ToQString(FormatDateTimeText(snapshot.deviceTime, true, true)) +
                                     QLatin1Char('\n') +
                                     ToQString(FormatOleTimeText(snapshot.deviceTime, true)));

    if (m_siteFollowsDevice) {
        FollowDeviceSite();
    }

    m_batteryPercent = snapshot.batteryUsedPercent;
    m_memoryPercent = snapshot.memoryUsedPercent;
    m_batteryBar->SetPos(m_batteryPercent);
    m_batteryBar->SetToolTipText(
        QString::fromStdU16String(FormatTextOf(LoadMessageText(kUsedBatteryText).View(), m_batteryPercent)),
        true);
    m_memoryBar->SetPos(m_memoryPercent);
    m_memoryBar->SetToolTipText(
        QString::fromStdU16String(FormatTextOf(LoadMessageText(kUsedMemoryText).View(), m_memoryPercent)),
        true);
    m_batteryBar->update();
    m_memoryBar->update();

    CWideString alarmText;
    // One call gives both the level that picks the icon and the text for its tooltip.
    const int alarmLevel = m_vesk.BuildStatusAlarmText(alarmText);
    m_alarmIcon->SetBitmapResource(AlarmBitmap(alarmLevel));
    m_alarmIcon->SetToolTip(ToQString(alarmText), true);

    // Heartbeats repeat the same state most of the time; the icon and tooltip are set again only
    // when it differs.
    if (snapshot.activeFileStatus != m_lastLogState) {
        ShowLogState(static_cast<uint16_t>(snapshot.activeFileStatus));
    }
}

void CDlgDashboard::FollowDeviceSite()
{
    const QString siteName = ToQString(m_vesk.GetSiteName());
    if (siteName.isEmpty()) {
        m_siteCombo->setCurrentIndex(-1);
    } else if (siteName != m_siteCombo->currentText()) {
        // A device site that is not in the list gives -1 from findText, which leaves the box
        // without a selection, just as an empty name does.
        m_siteCombo->setCurrentIndex(m_siteCombo->findText(siteName, Qt::MatchFixedString));
    }
    const uint16_t status = m_vesk.GetLastDeviceStatus();
    // The site can be changed only on a ready device with no log running or suspended.
    m_siteCombo->setEnabled(m_vesk.IsDeviceReady() && status != kLogStatusRunning &&
                            status != kLogStatusSuspended);
}

void CDlgDashboard::ShowLogState(uint16_t state)
{
    LogStateRow row = kNoLogState;
    for (const LogStateRow& candidate : kLogStates) {
        if (candidate.state == state) {
            row = candidate;
        }
    }
    m_logStateIcon->SetBitmapResource(row.bitmap);
    m_logStateIcon->SetToolTip(MessageText(row.toolTipText), true);
    // Keeps the state received, not the row's: an unknown state 99 shows the fallback icon once
    // and is not redrawn on each later heartbeat.
    m_lastLogState = state;
}

void CDlgDashboard::OnSiteSelected(int index)
{
    const CWideString name = ToWideString(m_siteCombo->itemText(index));
    CLocation site;
    // A site that cannot be read is not written to the device: its coordinates would be zero.
    if (m_locations.GetSite(name, site) != kStoreOk) {
        return;
    }
    double elevation = site.elevation;
    // An elevation stored in feet is converted to metres, so 1000 ft becomes 304.8; a value in
    // another unit passes unchanged.
    if (site.elevationUnit == kUnitFeet) {
        ConvertLengthUnits(&elevation, kUnitFeet, kUnitMetres);
    }
    // A blank entry is not written to the device.
    if (!name.View().empty()) {
        site.name = name;
        site.elevation = elevation;
        WriteSiteToInstrument(this, m_vesk, site);
    }
}

void CDlgDashboard::OnSiteButton()
{
    if (!m_vesk.IsDeviceReady()) {
        return;
    }
    // The dialog lives on the stack and exec blocks until it is closed, so the references handed
    // to it stay valid throughout.
    CDlgPopUpSiteList siteList(m_vesk, m_locations, 1, ToQString(m_vesk.GetSiteName()), this);
    siteList.exec();
}

void CDlgDashboard::OnTimeSyncButton()
{
    // Both conditions are needed to refuse: without the restriction setting the clock can be
    // synchronised even during a log, and with it only an active log stands in the way.
    if (GetRegistryHandler().ReadRestrictTimeSync() != 0 && m_vesk.IsLogActive()) {
        GetPromptSink().ShowBox(this, ProgramTextString(kTimeSyncRefusedText), kMessageBoxOk);
        return;
    }
    SynchronizeInstrumentClock(this, m_vesk);
}

void CDlgDashboard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_background.Paint(painter, width());
}

void CDlgDashboard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayOut();
}

void CDlgDashboard::LayOut()
{
    // Unscaled, a strip 1000 wide puts the group at 1000 - 250 = 750, and one 500 wide counts as
    // 650 and puts it at 400.
    const int x0 = std::max(width(), m_dpi.ScaleX(kRightGroupMinimumWidth)) - m_dpi.ScaleX(kRightGroupWidth);
    m_iconDecoration->move(x0, 0);
    m_logStateIcon->move(x0 + m_iconDecoration->width() + m_dpi.ScaleX(3), m_dpi.ScaleY(5));
    // QRect::right() is the last pixel inside the rectangle, hence the + 1. The logging icon must
    // already be in its new place, as the clock decoration must be before the sync button is
    // placed.
    m_alarmIcon->move(m_logStateIcon->geometry().right() + 1 + m_dpi.ScaleX(3), m_dpi.ScaleY(5));
    m_batteryBar->move(x0 + m_dpi.ScaleX(129), m_dpi.ScaleY(8));
    m_memoryBar->move(x0 + m_dpi.ScaleX(44), m_dpi.ScaleY(8));
    m_clockDecoration->move(x0 + 20, m_dpi.ScaleY(25));
    m_timeSyncButton->move(m_clockDecoration->geometry().right() + 1, m_dpi.ScaleY(25));
    m_pcClock->move(x0 + m_dpi.ScaleX(45), m_dpi.ScaleY(30));
    m_deviceClock->move(x0 + m_dpi.ScaleX(125), m_dpi.ScaleY(30));
}
