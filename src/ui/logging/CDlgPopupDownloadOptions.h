#pragma once
// The Download command's options: all data, new data only (from the last row already on the PC), or a
// time interval within the log. OK runs the transfer; after Accepted the download is filed (SetFiler)
// or, without a filer, the caller owns the downloaded temporary file (GetTempFilePath). The choice is
// remembered for the next download.

#include "modbus/TWDirectoryRecord.h"
#include "sitedb/COleDateTime.h"

#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <utility>

class CDeviceTime;
class CMVesk;
class ISettings;
class CDateTimeCtrlEx;
class QRadioButton;

class CDlgPopupDownloadOptions : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 175;
    static constexpr int kAllData = 1511;
    static constexpr int kNewData = 1512;
    static constexpr int kInterval = 1513;
    static constexpr int kStartDate = 1331;
    static constexpr int kEndDate = 1323;
    static constexpr int kStartTime = 1325;
    static constexpr int kEndTime = 1324;

    CDlgPopupDownloadOptions(CMVesk& vesk, ISettings& settings, uint16_t logNumber,
                             const TWDirectoryRecord_s& record, QWidget* parent = nullptr);

    // Handed to the transfer dialog: files a completed download before its box (see there).
    void SetFiler(std::function<bool(const QString& downloadPath)> filer) { m_filer = std::move(filer); }
    void OnDownloadOptionsOK();
    QString GetTempFilePath() const { return m_tempPath; }
    uint32_t GetMode() const;
    // The start and end the pickers show, as display times.
    COleDateTime PickerStart() const;
    COleDateTime PickerEnd() const;

    // Clamps a stored interval (device times) into the log's start and stop, in the order the download
    // options use.
    static void ClampToLog(CDeviceTime& start, CDeviceTime& end, const CDeviceTime& logStart,
                           const CDeviceTime& logStop);

private:
    void LoadLastDownload();
    void EnablePickers(bool on);

    CMVesk& m_vesk;
    ISettings& m_settings;
    uint16_t m_logNumber;
    const TWDirectoryRecord_s& m_record;
    QString m_tempPath;
    std::function<bool(const QString&)> m_filer;
    std::array<QRadioButton*, 3> m_modes{};
    CDateTimeCtrlEx* m_startDate = nullptr;
    CDateTimeCtrlEx* m_endDate = nullptr;
    CDateTimeCtrlEx* m_startTime = nullptr;
    CDateTimeCtrlEx* m_endTime = nullptr;
    COleDateTime m_start{0.0, COleDateTime::kValid};
    COleDateTime m_end{0.0, COleDateTime::kValid};
};
