/*
 * Runs the Home panel: a meter, a graph and a list view over one store of readings, which polling
 * fills and which can be recorded to a CSV file. In a cycle ReadCycle() takes a fresh reading from
 * the store, ReadSensors() fills it from the instrument and puts it into the store, and
 * PostToViews() hands it to the views. Cycles may run outside the user-interface thread, so a
 * failed write is reported through a wake-up and a lost line through a flag swapped in one step.
 * When settings or sensors change, ResetReadings() drops what no longer matches the display.
 */
#include "ui/home/CDlgMainHome.h"

#include "controls/CListCtrlEx.h"
#include "controls/IMainView.h"
#include "controls/IPromptSink.h"
#include "controls/LongWait.h"
#include "controls/WidgetTexts.h"
#include "controls/WindowMessages.h"
#include "services/CMVesk.h"
#include "services/CMVeskWrappers.h"
#include "services/ISettings.h"
#include "services/IViewNotifier.h"
#include "services/SiteDatabaseUtilities.h"
#include "sitedb/MessageTexts.h"
#include "ui/home/CDlgMainHomeGraphView.h"
#include "ui/home/CDlgMainHomeListView.h"
#include "ui/home/CDlgMainHomeMeterView.h"
#include "ui/home/HomeLineLoss.h"
#include "ui/home/HomeViewSplitter.h"

#include <QApplication>
#include <QPalette>

namespace {

constexpr uint32_t kPrintFailedText = 59;
constexpr uint32_t kSaveFailedText = 60;
constexpr uint32_t kWriteFailedText = 307;

std::filesystem::path ToPath(const QString& path)
{
    return std::filesystem::path(path.toStdString());
}

} // namespace

// Without a clock from the caller the panel makes and owns one; a clock passed in is only referred
// to and must outlive the panel. m_ownClock has to be declared ahead of m_clock, which may refer
// to it. The views are child widgets, so Qt deletes them with the panel.
CDlgMainHome::CDlgMainHome(CMVesk& services, ISettings& settings, QWidget* parent, IHomePollClock* clock)
    : QWidget(parent),
      m_services(services),
      m_settings(settings),
      m_ownClock(clock ? nullptr : std::make_unique<SystemHomePollClock>()),
      m_clock(clock ? *clock : *m_ownClock),
      m_meterView(new CDlgMainHomeMeterView(*this, this)),
      m_graphView(new CDlgMainHomeGraphView(*this, this)),
      m_listView(new CDlgMainHomeListView(*this, this)),
      m_splitter(new HomeViewSplitter(*this, *m_graphView, *m_listView)),
      m_polling(m_clock, *this)
{
    // The panel and its children show white.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    m_graphView->hide();
    m_listView->hide();
    SetCurrentView(kMeterView);
    ReloadParameterSettings();
}

CDlgMainHome::~CDlgMainHome()
{
    // Polling works on this panel, its store and its views, so it must end before they are
    // destroyed.
    StopPolling();
}

// Polling ------------------------------------------------------------------------------------------------

bool CDlgMainHome::IsPollingRunning()
{
    return HomePollingThread::IsAnyRunning();
}

uint32_t CDlgMainHome::StartPolling()
{
    // Tested before the reset, so a start without a device leaves the earlier readings on show.
    if (!m_services.IsDeviceReady()) {
        return kHomeNoDeviceReady;
    }
    ResetReadings();
    // Before the thread runs: its first reading starts the elapsed time and a new header.
    m_store.MarkPollingStart(m_clock.NowUtc());
    // Lets a new run report a lost line again after an earlier run has done so.
    m_lostLineNoticed = false;
    return m_polling.Start();
}

uint32_t CDlgMainHome::StopPolling()
{
    if (!IsPollingRunning()) {
        return 0;
    }
    m_polling.Stop();
    // Marked after the stop, so that whatever is read next is not joined to the run just ended.
    m_store.MarkNewSeries();
    return 0;
}

int CDlgMainHome::ReadSensorsOnce()
{
    // Gives 1 while polling runs, so that a single read does not mix with the cycles, and 0 when
    // nothing could be read; otherwise the meter view's own result. The reading also enters the
    // store, but is shown in the meter view alone.
    if (IsPollingRunning()) {
        return 1;
    }
    const LongWait wait(this, ProgramTextString(u"Reading the sensors..."));
    CSensorReadingForAnInstance reading = m_store.BeginSingleRead();
    if (!ReadSensors(reading)) {
        return 0;
    }
    return m_meterView->ShowReading(&reading);
}

void CDlgMainHome::CopyCache(std::vector<CSensorReadingForAnInstance>& out) const
{
    m_store.CopyCache(out);
}

std::optional<CSensorReadingForAnInstance> CDlgMainHome::GetCachedReading(int index) const
{
    return m_store.GetCachedReading(index);
}

bool CDlgMainHome::ReadCycle(CSensorReadingForAnInstance& reading)
{
    // Replaces whatever the caller's object held.
    reading = m_store.BeginCycle();
    return ReadSensors(reading);
}

void CDlgMainHome::PostToViews(const CSensorReadingForAnInstance& reading)
{
    // Hidden views are sent the reading too, so the caller need not know which one is shown.
    m_meterView->PostReading(reading);
    m_listView->PostReading(reading);
    m_graphView->PostReading(reading);
}

uint32_t CDlgMainHome::PollIntervalSeconds()
{
    // Asked for on each call instead of being kept here, so a changed rate needs no message to
    // this panel.
    return m_settings.GetDefaultPollUpdateRate();
}

// False means that nothing was stored: the device was not ready, or its sensors could not be
// listed and no earlier list could stand in. A sensor that fails by itself does not fail the
// cycle; its record is marked as failed.
bool CDlgMainHome::ReadSensors(CSensorReadingForAnInstance& reading)
{
    if (!m_services.IsDeviceReady()) {
        return false;
    }
    reading.RemoveAllReadings();
    std::vector<CSensorPortParameter_s> parameters;
    bool listFailed = false;
    if (const uint32_t result = m_services.RefreshSensorParameters(parameters, false); FacadeFailed(result)) {
        NoticeLostLine(result);
        // An instrument that answers busy or with an exception is still there: the views show every
        // value of the sensors last listed as failed rather than nothing at all.
        if (IsLostLineResult(result) || m_lastListedParameters.empty()) {
            return false;
        }
        parameters = m_lastListedParameters;
        listFailed = true;
    } else {
        m_lastListedParameters = parameters;
    }
    const uint16_t deviceType = m_services.GetDeviceType();
    // The records follow the order of the shown parameters, not the instrument's. A parameter that
    // no listed sensor has gets no record at all, unlike one whose read fails.
    for (const uint16_t parameterId : m_store.ShownParameterIds()) {
        CSensorPortParameter_s port;
        if (!FindSensorPortParameterIndex(parameterId, &port, parameters)) {
            continue;
        }
        SensorReading_s record;
        record.deviceTypeId = deviceType;
        record.sensorPort = port.sensorPort;
        record.parameterId = parameterId;
        record.result = 0;
        record.value = 0.0f;
        // After a failed listing no value is asked for: three shown parameters found in the old
        // list give three failed records.
        if (listFailed) {
            record.result = kReadingFailed;
        } else if (const uint32_t result = m_services.ReadSensorValue(
                       port.sensorPort, port.parameterNumber, record.value, record.quality, record.unitId);
                   FacadeFailed(result)) {
            NoticeLostLine(result);
            // Shown as a failed reading ("????"), drawn as no point, recorded as an empty field.
            record.result = kReadingFailed;
            // Whatever the failed call left in the value is dropped.
            record.value = 0.0f;
        }
        // Each record has its own time, and the cycle ends up with that of the last one: reads
        // finished at 10:00:01 and 10:00:03 give a cycle time of 10:00:03.
        record.time = m_clock.NowUtc();
        reading.cycleTime = record.time;
        reading.AddReading(record);
    }
    const SYSTEMTIME now = m_clock.NowUtc();
    // No record has set a time here, so the cycle takes the present one.
    if (reading.GetReadingCount() == 0) {
        reading.cycleTime = now;
    }
    if (!m_store.AddReading(reading, now)) {
        // Any thread: the box and the button follow on the user-interface thread.
        m_recordingWriteFailed.Wake();
    }
    // A failed write to the recording does not fail the cycle, since the values were read and can
    // still be shown.
    return true;
}

// Other failures leave at the first test without touching the flag. exchange() tests and sets it
// in one step, so if the line drops and several reads fail in a row, just the first one posts the
// disconnection.
void CDlgMainHome::NoticeLostLine(uint32_t result)
{
    // Once a run, as the heartbeat does: the main view disconnects and says so.
    if (!IsLostLineResult(result) || m_lostLineNoticed.exchange(true)) {
        return;
    }
    if (IViewNotifier* notifier = GetViewNotifier()) {
        notifier->PostDeviceDisconnected();
    }
}

void CDlgMainHome::ResetReadings()
{
    // Used when a run starts, and when changed digits, display settings or sensors make the held
    // readings unfit to show beside new ones. The cached readings are gone afterwards, so a caller
    // that needs them must copy them first.
    m_store.MarkNewSeries();
    m_listView->RebuildColumns();
    m_graphView->ResetGraph();
    m_store.ClearCache();
}

void CDlgMainHome::ReloadParameterSettings()
{
    // The results, which decide about a reset in HandleWindowMessage(), are not used here: this
    // call loads the settings and leaves the readings alone.
    m_store.LoadDigitSettings(m_settings);
    m_store.LoadDisplaySettings(m_settings);
}

void CDlgMainHome::RefreshSensorParameters()
{
    // The result is dropped; the call serves to renew the held list that the next check compares
    // with.
    CheckSensors();
}

// Gives 1 when a place on the instrument now measures something else or in another unit, 0 when
// not, and -1 when the list could not be read, the held one then staying. Entries are matched by
// port and parameter number: the same pair with another unit id counts as a change, while a pair
// found in just one of the lists does not. The first call has nothing to compare with and gives 0.
int CDlgMainHome::CheckSensors()
{
    std::vector<CSensorPortParameter_s> parameters;
    if (FacadeFailed(m_services.RefreshSensorParameters(parameters, false))) {
        return -1;
    }
    bool changed = false;
    for (const CSensorPortParameter_s& now : parameters) {
        for (const CSensorPortParameter_s& held : m_heldSensorParameters) {
            if (now.sensorPort == held.sensorPort && now.parameterNumber == held.parameterNumber &&
                (now.parameterId != held.parameterId || now.unitId != held.unitId)) {
                changed = true;
            }
        }
    }
    // Replaced after the comparison, which needs the old list.
    m_heldSensorParameters = std::move(parameters);
    return changed ? 1 : 0;
}

// Recording ----------------------------------------------------------------------------------------------

std::optional<QString> CDlgMainHome::AskForRecordingFile(const QString& initialPath)
{
    IPromptSink::FilePrompt prompt;
    prompt.initialPath = initialPath;
    prompt.defaultSuffix = "csv";
    prompt.filter = "CSV (Comma delimited)(*.csv)";
    QString path;
    // A cancelled prompt gives no value, and the callers then leave the path they remember as it
    // was.
    if (!GetPromptSink().GetOpenFileName(this, prompt, path)) {
        return std::nullopt;
    }
    return path;
}

void CDlgMainHome::ToggleRecording()
{
    if (m_store.IsRecording()) {
        m_store.StopRecording();
        return;
    }
    // Set before the file is opened, because with polling on a reading may arrive as soon as
    // recording starts.
    m_store.MarkHeaderPending();
    const std::optional<QString> path = AskForRecordingFile(m_recordingPath);
    if (!path) {
        return;
    }
    // Remembered even if opening fails: the next prompt starts from it, and RecordSnapshot() uses
    // it without asking.
    m_recordingPath = *path;
    if (!m_store.StartRecording(ToPath(m_recordingPath))) {
        GetPromptSink().ShowBox(this, ProgramTextString(kRecordingOpenFailedText), kMessageBoxIconError);
    }
}

bool CDlgMainHome::IsRecording() const
{
    return m_store.IsRecording();
}

void CDlgMainHome::RecordSnapshot()
{
    // A running recording takes in the readings itself, so a snapshot does nothing then.
    if (m_store.IsRecording()) {
        return;
    }
    if (m_store.IsCacheEmpty()) {
        GetPromptSink().ShowBox(this, ProgramTextString(kNoCachedReadingsText), kMessageBoxIconError);
        return;
    }
    // The file is asked for once. Later snapshots go to the remembered path, which may also come
    // from a recording, and do not ask for a new header.
    if (m_recordingPath.isEmpty()) {
        m_store.MarkHeaderPending();
        const std::optional<QString> path = AskForRecordingFile(QString());
        if (!path) {
            return;
        }
        m_recordingPath = *path;
    }
    if (!m_store.WriteSnapshot(ToPath(m_recordingPath))) {
        GetPromptSink().ShowBox(this, ProgramTextString(kRecordingOpenFailedText), kMessageBoxIconError);
    }
}

void CDlgMainHome::OnRecordingWriteFailed()
{
    GetPromptSink().ShowBox(this, MessageText(kWriteFailedText), kMessageBoxIconError);
    // Sent after the box, so that the control strip can set its record button from the panel's
    // state.
    emit RecordingStopped();
}

// Views --------------------------------------------------------------------------------------------------

void CDlgMainHome::SetCurrentView(int view)
{
    m_meterView->hide();
    m_graphView->hide();
    m_listView->hide();
    // Set before LayOutViews(), which chooses by it what to place.
    m_currentView = view;
    if (IMainView* mainView = GetMainView()) {
        // Copying is offered for the graph alone, which matches CopyGraphToClipboard().
        mainView->EnableCopyCommand(false);
        if (view == kGraphView) {
            mainView->EnableCopyCommand(true);
        }
    }
    m_splitter->SetActive(view == kGraphView);
    // Placed while still hidden, so the view appears at its final size.
    LayOutViews();
    switch (view) {
    case kGraphView:
        m_graphView->show();
        break;
    case kListView:
        m_listView->show();
        break;
    default:
        m_meterView->show();
        break;
    }
    update();
}

void CDlgMainHome::LayOutViews()
{
    // Just the current view is placed. A hidden one may keep an outdated size until
    // SetCurrentView() chooses it. An unknown number falls back to the meter view, as it does
    // there.
    switch (m_currentView) {
    case kGraphView:
        m_splitter->LayOut();
        break;
    case kListView:
        m_listView->setGeometry(rect());
        break;
    default:
        m_meterView->setGeometry(rect());
        break;
    }
}

void CDlgMainHome::SetDataPanel(bool shown)
{
    m_splitter->SetDataPanel(shown);
}

int CDlgMainHome::GetGraphPercent() const
{
    return m_splitter->GetPercent();
}

bool CDlgMainHome::PrintCurrentView()
{
    bool printed = true;
    switch (m_currentView) {
    case kGraphView:
        // With the data panel on, the readings beneath the graph print while the user works in them.
        printed = m_listView->isVisible() && m_listView->List().hasFocus() ? m_listView->PrintList()
                                                                           : m_graphView->PrintGraph();
        break;
    case kListView:
        printed = m_listView->PrintList();
        break;
    default:
        printed = m_meterView->PrintReadings();
        break;
    }
    if (!printed) {
        // The print functions only return their success; the user is told here, once for all three
        // views.
        MessageBoxFormat(kMessageBoxIconError, kPrintFailedText);
    }
    return printed;
}

bool CDlgMainHome::SaveMeterReadings()
{
    const bool saved = m_meterView->SaveReadings();
    if (!saved) {
        MessageBoxFormat(kMessageBoxIconError, kSaveFailedText);
    }
    return saved;
}

void CDlgMainHome::CopyGraphToClipboard()
{
    if (m_currentView == kGraphView) {
        m_graphView->CopyGraph();
    }
}

void CDlgMainHome::OnTimeDisplayChangeRequest(int mode)
{
    m_listView->SetTimeDisplayMode(mode);
}

uint16_t CDlgMainHome::GetParameterDigits(uint16_t parameterId) const
{
    return m_store.GetParameterDigits(parameterId);
}

ParameterSettingArray<CParameterDisplaySetting_st> CDlgMainHome::CopyDisplaySettings() const
{
    return m_store.CopyDisplaySettings();
}

// Messages -----------------------------------------------------------------------------------------------

bool CDlgMainHome::event(QEvent* event)
{
    // The cheap test of the type spares ordinary events the cast. The cast is still needed,
    // because other event classes may use types from User upwards.
    if (event->type() >= QEvent::User) {
        if (auto* message = dynamic_cast<WindowMessageEvent*>(event)) {
            HandleWindowMessage(static_cast<int>(message->Message()), message->LParam());
            return true;
        }
    }
    return QWidget::event(event);
}

void CDlgMainHome::HandleWindowMessage(int message, intptr_t lParam)
{
    switch (static_cast<WindowMessage>(message)) {
    case WindowMessage::SelectListViewRowRequest:
        // The row is found by the data stored with it, not by its position; the message carries
        // that as a whole number.
        m_listView->SelectRowByItemData(static_cast<double>(lParam));
        break;
    case WindowMessage::HomeGraphViewRefreshRequest:
    case WindowMessage::GraphViewDefaultSettingsChanged:
        m_graphView->RefreshGraph();
        update();
        LayOutViews();
        break;
    case WindowMessage::GeneralSettingsChanged:
        // A true result drops the held readings, so the list below is rebuilt from an emptied
        // cache; otherwise it is rebuilt from the readings kept.
        if (m_store.LoadDigitSettings(m_settings)) {
            ResetReadings();
        }
        m_graphView->RefreshGraph();
        m_listView->RebuildFromCache();
        m_meterView->Refresh();
        break;
    case WindowMessage::HomeViewSettingsChanged:
        // ResetReadings() already resets the graph, so the refresh is needed in the other branch
        // only.
        if (m_store.LoadDisplaySettings(m_settings)) {
            ResetReadings();
        } else {
            m_graphView->RefreshGraph();
        }
        m_meterView->Refresh();
        break;
    case WindowMessage::SensorCalibrationChanged:
    case WindowMessage::LogConfigurationChanged:
        // A check that fails gives -1 and leaves the readings alone, so an instrument that does
        // not answer costs the user no data.
        if (CheckSensors() == 1) {
            ResetReadings();
        }
        m_meterView->Refresh();
        break;
    default:
        break;
    }
}

void CDlgMainHome::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    update();
    // The views are placed by hand, with no layout manager to make them follow the new size.
    LayOutViews();
}
