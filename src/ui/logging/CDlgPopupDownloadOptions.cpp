/*
 * Turns a choice of log data into one transfer. The stored mode and interval come from the
 * settings, are fitted into the log's own span and appear in the pickers. OK checks an interval or
 * looks up where new data begins, then hides the options and runs the transfer dialog. Success
 * saves what was transferred and hands on the temporary path; any other end deletes the temporary
 * file. A radio button's index, 0 to 2, is the mode throughout.
 */
#include "ui/logging/CDlgPopupDownloadOptions.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/CDateTimeCtrlEx.h"
#include "controls/CLabel.h"
#include "controls/ControlIds.h"
#include "controls/IPromptSink.h"
#include "controls/LongWait.h"
#include "controls/PickerFormat.h"
#include "controls/PopupSkin.h"
#include "controls/WidgetTexts.h"
#include "foundation/CDeviceTime.h"
#include "foundation/SystemTypes.h"
#include "logfile/LogFileMerge.h"
#include "services/CMVesk.h"
#include "services/ISettings.h"
#include "services/ServiceDates.h"
#include "ui/logging/CDlgFileTransferProgressDisplay.h"
#include "ui/logging/LogSetupTimes.h"

#include <QGridLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include <filesystem>

namespace {

constexpr uint32_t kTitleText = 1025;
// The position is the mode number that GetMode returns and the settings store, so this order must
// match the ids in the constructor.
constexpr std::array<uint32_t, 3> kModeTexts = {1026, 1027, 1028};
constexpr uint32_t kStopBeforeStartText = 100;
constexpr uint32_t kStartTimeSystemText = 10152;
constexpr uint32_t kStopTimeSystemText = 10153;

bool IsSet(const CDeviceTime& time)
{
    return time.GetSeconds() > 0;
}

// Keeps the heartbeat off while the transfer runs, and turns it back on however the transfer ends.
class HeartbeatPause
{
public:
    explicit HeartbeatPause(CMVesk& vesk) : m_vesk(vesk) { m_vesk.EnableHeartbeatPolling(false); }
    ~HeartbeatPause() { m_vesk.EnableHeartbeatPolling(true); }

private:
    CMVesk& m_vesk;
};

// An empty path means there is nothing to delete. The error_code overload keeps a missing or
// locked file from throwing; the failure is ignored.
void RemoveFile(const QString& path)
{
    if (!path.isEmpty()) {
        std::error_code error;
        std::filesystem::remove(path.toStdString(), error);
    }
}

} // namespace

// The record is held by reference, not copied, so it must outlive the dialog; DownloadSelectedLog
// passes its own local copy.
CDlgPopupDownloadOptions::CDlgPopupDownloadOptions(CMVesk& vesk, ISettings& settings, uint16_t logNumber,
                                                   const TWDirectoryRecord_s& record, QWidget* parent)
    : QDialog(parent), m_vesk(vesk), m_settings(settings), m_logNumber(logNumber), m_record(record)
{
    SetWindowTextById(this, kTitleText);
    setMinimumWidth(WindowTitleWidth(windowTitle()));
    auto* layout = new QVBoxLayout(this);
    const std::array<int, 3> ids = {kAllData, kNewData, kInterval};
    for (int i = 0; i < 3; ++i) {
        m_modes[i] = new QRadioButton(MessageText(kModeTexts[i]), this);
        SetControlId(m_modes[i], ids[i]);
        layout->addWidget(m_modes[i]);
        // One change of choice fires toggled on two buttons. Asking GetMode instead of using the
        // signal's flag gives the same picker state from both.
        connect(m_modes[i], &QRadioButton::toggled, this, [this] { EnablePickers(GetMode() == 2); });
    }
    auto* grid = new QGridLayout;
    auto picker = [&](int id, bool date) {
        auto* p = new CDateTimeCtrlEx(this);
        SetControlId(p, id);
        // The pickers hold display times as plain digits. UTC keeps Qt from applying the PC's time
        // zone, where an hour skipped by summer time, such as 02:30, could not be entered.
        p->setTimeSpec(Qt::UTC);
        p->setDisplayFormat(date ? PickerLocaleDateFormat() : PickerLocaleTimeFormat());
        p->setCalendarPopup(date);
        return p;
    };
    auto* startLabel = new CLabel(this);
    startLabel->setText(MessageText(kStartTimeSystemText));
    startLabel->SetTransparent(true);
    auto* stopLabel = new CLabel(this);
    stopLabel->setText(MessageText(kStopTimeSystemText));
    stopLabel->SetTransparent(true);
    m_startDate = picker(kStartDate, true);
    m_startTime = picker(kStartTime, false);
    m_endDate = picker(kEndDate, true);
    m_endTime = picker(kEndTime, false);
    grid->addWidget(startLabel, 0, 0);
    grid->addWidget(m_startDate, 0, 1);
    grid->addWidget(m_startTime, 0, 2);
    grid->addWidget(stopLabel, 1, 0);
    grid->addWidget(m_endDate, 1, 1);
    grid->addWidget(m_endTime, 1, 2);
    layout->addLayout(grid);
    const PopupFoot foot = AddPopupFoot(this, layout);
    connect(foot.ok, &QPushButton::clicked, this, &CDlgPopupDownloadOptions::OnDownloadOptionsOK);
    connect(foot.cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Must follow the creation of the pickers: checking a button here runs EnablePickers, which
    // dereferences all four.
    LoadLastDownload();
}

// For a log from 100 to 200, a stored 50 to 150 becomes 100 to 150, and 300 to 400 becomes 100 to
// 200. The start is settled first because the end is compared with it: 150 to 150 becomes 150 to
// 200, not an empty interval.
void CDlgPopupDownloadOptions::ClampToLog(CDeviceTime& start, CDeviceTime& end, const CDeviceTime& logStart,
                                          const CDeviceTime& logStop)
{
    if (start < logStart || logStop < start) {
        start = logStart;
    }
    if (end < logStart || logStop < end || end == start) {
        end = logStop;
    }
}

void CDlgPopupDownloadOptions::LoadLastDownload()
{
    uint32_t mode = 0;
    COleDateTime start, end;
    m_settings.GetLastDownload(mode, start, end);
    // A stored mode above 2 would index past the buttons, so it falls back to all data.
    m_modes[mode <= 2 ? mode : 0]->setChecked(true);
    CDeviceTime from, to;
    DisplayDateToDeviceTime(start, from);
    DisplayDateToDeviceTime(end, to);
    // Without both ends of the log there is no span to fit into, and the stored interval is shown
    // as it is.
    if (IsSet(m_record.startTime) && IsSet(m_record.dataStopTime)) {
        ClampToLog(from, to, m_record.startTime, m_record.dataStopTime);
    }
    const QDateTime first = OleDateToPickerTime(DeviceTimeToDisplayDate(from));
    const QDateTime last = OleDateToPickerTime(DeviceTimeToDisplayDate(to));
    m_startDate->setDateTime(first);
    m_startTime->setDateTime(first);
    m_endDate->setDateTime(last);
    m_endTime->setDateTime(last);
    EnablePickers(GetMode() == 2);
}

void CDlgPopupDownloadOptions::EnablePickers(bool on)
{
    for (CDateTimeCtrlEx* p : {m_startDate, m_endDate, m_startTime, m_endTime}) {
        p->setEnabled(on);
    }
}

uint32_t CDlgPopupDownloadOptions::GetMode() const
{
    for (uint32_t i = 0; i < 3; ++i) {
        if (m_modes[i]->isChecked()) {
            return i;
        }
    }
    return 0;
}

COleDateTime CDlgPopupDownloadOptions::PickerStart() const
{
    return PickerTimeToOleDate(QDateTime(m_startDate->date(), m_startTime->time(), Qt::UTC));
}

COleDateTime CDlgPopupDownloadOptions::PickerEnd() const
{
    return PickerTimeToOleDate(QDateTime(m_endDate->date(), m_endTime->time(), Qt::UTC));
}

void CDlgPopupDownloadOptions::OnDownloadOptionsOK()
{
    COleDateTime start = PickerStart();
    COleDateTime end = PickerEnd();
    uint32_t mode = GetMode();
    // Only an interval takes its limits from the user, so the other modes skip this check. Equal
    // times are refused too. The dialog stays open for a correction.
    if (mode == 2 &&
        (!start.IsValid() || !end.IsValid() || OleDateToSeconds(end) <= OleDateToSeconds(start))) {
        GetPromptSink().ShowBox(this, MessageText(kStopBeforeStartText), kMessageBoxIconError);
        m_endDate->setFocus();
        return;
    }
    if (mode == 1) {
        const LongWait wait(this, ProgramTextString(u"Looking for the data not yet downloaded..."));
        // All data is the fallback: new data is asked for only if the log's GUID could be read and
        // is not all zeros, since the GUID is the key to what is already stored.
        mode = 0;
        GUID guid{};
        if (m_vesk.ReadLogGuid(m_logNumber, guid) == 0 && guid != GUID{}) {
            CDeviceTime latest, upper;
            GetLatestDataTimeOfLogGuid(guid, latest, upper, CWideString());
            start = DeviceTimeToDisplayDate(latest);
            end = DeviceTimeToDisplayDate(upper);
            mode = 1;
        }
    }
    m_start = start;
    m_end = end;

    // The choice is made: the options go, so that only the transfer and its boxes stand over the panel.
    hide();
    // The parent is this dialog's own parent, because this dialog is now hidden.
    CDlgFileTransferProgressDisplay transfer(m_vesk, parentWidget());
    transfer.SetTransfer(m_logNumber, mode, start, end);
    transfer.SetFiler(m_filer);
    int answer = QDialog::Rejected;
    {
        // The inner block ends the pause as soon as the transfer dialog closes, while the dialog
        // itself lives on to give its temporary path.
        HeartbeatPause pause(m_vesk);
        answer = transfer.exec();
    }
    if (answer == QDialog::Accepted) {
        m_settings.SetLastDownload(mode, start, end);
        // Set on success alone. After a rejection the path stays empty, so the caller's own
        // clean-up finds nothing to delete.
        m_tempPath = transfer.GetTempFilePath();
        accept();
        return;
    }
    RemoveFile(transfer.GetTempFilePath());
    reject();
}
