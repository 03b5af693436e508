#pragma once
// The dashboard under the tab bar: while a device panel is shown, the connected instrument's picture,
// serial number, site, clock against the PC clock, used battery and memory, alarms and logging state.
// Every heartbeat refreshes it; the user picks the instrument's site here and synchronises its clock.

#include "app/StripBackground.h"

#include <QColor>
#include <QWidget>

#include <cstdint>

class CBitmapButtonEx;
class CImageExt;
class CLabel;
class CMVesk;
class CStaticProgressBarEx;
class ILocationMaster;
class QComboBox;
class QLabel;

inline constexpr int kDashboardBackgroundBitmap = 257;
inline constexpr int kSiteComboId = 1303;
inline constexpr int kBatteryBarId = 1904;
inline constexpr int kMemoryBarId = 1905;
inline constexpr int kLogStateIconId = 1822;
inline constexpr int kAlarmIconId = 1819;
inline constexpr int kTimeSyncButtonId = 1137;
inline constexpr int kSiteButtonId = 1223;
inline constexpr int kSerialNumberLabelId = 1692;
inline constexpr int kDeviceClockLabelId = 1650;
inline constexpr int kPcClockLabelId = 1651;
inline constexpr int kDevicePictureId = 1817;
inline constexpr int kClockDecorationId = 1639;
inline constexpr int kIconDecorationId = 1640;
inline constexpr uint16_t kNoLogStateShown = 0xFFFF;
// The clock colours: in step, and off by the time-sync tolerance or more.
inline const QColor kClockInStepColor(0, 69, 138);
inline const QColor kClockDriftColor(255, 0, 0);

// The model picture of a device type id; 0 for a type without one.
int DevicePictureBitmap(uint16_t deviceType);

class CDlgDashboard : public QWidget
{
    Q_OBJECT

public:
    CDlgDashboard(CMVesk& vesk, ILocationMaster& locations, QWidget* parent = nullptr);

    // Reloads the site names from the site database, sorted; false (its box shown, the list kept) when
    // the database cannot be read.
    bool FillSiteCombo() { return LoadSiteNames(true); }
    void ShowDeviceInfo(bool show);
    bool IsDeviceInfoShown() const { return m_deviceInfoShown; }
    void RefreshFromHeartbeat();

    // "S/N" and the serial number in six digits.
    static QString FormatSerialNumber(uint32_t serialNumber);

    // What the last refresh showed.
    int DevicePicture() const { return m_devicePicture; }
    QColor DeviceClockColor() const { return m_deviceClockColor; }
    int BatteryPercent() const { return m_batteryPercent; }
    int MemoryPercent() const { return m_memoryPercent; }
    uint16_t LogState() const { return m_lastLogState; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void InitControls();
    bool LoadSiteNames(bool reportFailure);
    void LayOut();
    QList<QWidget*> DevicePart() const;
    void ShowLogState(uint16_t state);
    void FollowDeviceSite();
    void OnSiteSelected(int index);
    void OnSiteButton();
    void OnTimeSyncButton();

    CMVesk& m_vesk;
    ILocationMaster& m_locations;
    StripBackground m_background;
    CDpiTools m_dpi;
    QComboBox* m_siteCombo = nullptr;
    CStaticProgressBarEx* m_batteryBar = nullptr;
    CStaticProgressBarEx* m_memoryBar = nullptr;
    CImageExt* m_logStateIcon = nullptr;
    CImageExt* m_alarmIcon = nullptr;
    CBitmapButtonEx* m_timeSyncButton = nullptr;
    CBitmapButtonEx* m_siteButton = nullptr;
    CLabel* m_serialNumber = nullptr;
    CLabel* m_deviceClock = nullptr;
    CLabel* m_pcClock = nullptr;
    QLabel* m_devicePictureControl = nullptr;
    QLabel* m_clockDecoration = nullptr;
    QLabel* m_iconDecoration = nullptr;
    uint16_t m_lastLogState = kNoLogStateShown;
    bool m_deviceInfoShown = true;
    bool m_siteFollowsDevice = true;
    int m_devicePicture = 0;
    QColor m_deviceClockColor = kClockInStepColor;
    int m_batteryPercent = 0;
    int m_memoryPercent = 0;
};
