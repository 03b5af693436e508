// The log commands of the Logging panel: each works on the selected log, goes to the instrument through
// the facade (which shows its own failures, with the log's state read back) and ends with the directory
// read again.

#include "ui/logging/CDlgMainLogging.h"

#include "controls/FacadeFailureWatch.h"
#include "controls/HeldBoxes.h"
#include "controls/IMainView.h"
#include "controls/IPromptSink.h"
#include "controls/InstrumentSequence.h"
#include "controls/WidgetTexts.h"
#include "controls/WindowMessages.h"
#include "services/CMVesk.h"
#include "services/ISettings.h"
#include "services/ServiceResultCodes.h"
#include "services/SiteDatabaseUtilities.h"
#include "sitedb/CLogConfigurationData_s.h"
#include "sitedb/COleDateTime.h"
#include "sitedb/MessageTexts.h"
#include "sitedb/UnitsAndTimes.h"
#include "texts/ProgramTexts.h"
#include "ui/home/CDlgMainHome.h"
#include "ui/home/HomeLineLoss.h"
#include "ui/logging/CDlgPopupLogNotes.h"
#include "ui/logging/CDlgPopupLoggingSummary.h"
#include "ui/logging/CDlgWizardLogSetupBase.h"
#include "ui/logging/LogSetupFailureText.h"
#include "ui/setup/LevelReferenceReminder.h"

#include <QDialog>

#include <algorithm>
#include <filesystem>
#include <optional>

namespace {

constexpr uint32_t kPollingBeforeNewText = 876;
constexpr uint32_t kPollingBeforeEditText = 877;
constexpr uint32_t kNoSelectionEditText = 80;
constexpr uint32_t kConfirmDeleteText = 81;
constexpr uint32_t kNoSelectionUndeleteText = 82;
constexpr uint32_t kNoSelectionStartText = 83;
constexpr uint32_t kConfirmScheduledStartText = 84;
constexpr uint32_t kStateRefusesText = 85;
constexpr uint32_t kNoSelectionPauseText = 86;
constexpr uint32_t kNoSelectionResumeText = 87;
constexpr uint32_t kNoSelectionStopText = 88;
constexpr uint32_t kNoSelectionRestartText = 89;
constexpr uint32_t kNoSelectionCopyText = 92;
constexpr uint32_t kNoTempFolderText = 93;
constexpr uint32_t kNoCopiedLogText = 94;
constexpr uint32_t kPastedLogInvalidText = 95;
constexpr uint32_t kPastedLogTooBigText = 96;
constexpr uint32_t kLogNotReadText = 456;
constexpr uint32_t kLogTypesNotReadText = 505;
constexpr uint32_t kNoSupportedParameterText = 896;
constexpr uint32_t kLogTypeNotSupportedText = 897;
constexpr uint32_t kNoSelectionDeleteText = 1360;
constexpr uint32_t kRunningLogDeleteText = 1361;
constexpr uint32_t kNoteNeedsActiveLogText = 664;

constexpr uint16_t kFeetUnit = 38;
constexpr uint16_t kMetresUnit = 35;

int Box(QWidget* owner, uint32_t textId, uint32_t style)
{
    return GetPromptSink().ShowBox(owner, MessageText(textId), style);
}

bool IsFailure(uint32_t code)
{
    return static_cast<int32_t>(code) < 0;
}

bool IsRunningOrSuspended(uint32_t state)
{
    return state == 12 || state == 13;
}

// After a failed command: the line is gone (it fell silent, the transport lost it, or the facade found
// a reading unanswered), not merely late with one answer.
bool LineGoneAfter(CMVesk& vesk, uint32_t result)
{
    return static_cast<int32_t>(result) < 0 &&
           (!vesk.IsDeviceReady() || vesk.LineFellSilent() ||
            (IsLostLineResult(result) && !IsReadTimeoutResult(result)) || !vesk.WaitForLineAfterHeartbeat());
}

// A command on the instrument as one long wait whose notice names it, however long the line keeps it.
// Empty when it was not sent (the heartbeat had found the line lost, and the lost-line box names it) or
// when its box was followed by the line found lost: nothing more is asked of the line, and the lost-line
// box comes at once.
template <class Command>
std::optional<uint32_t> NamedWait(QWidget* owner, CMVesk& vesk, const char16_t* operation,
                                  const char16_t* commandName, Command&& command)
{
    InstrumentSequence sequence(owner, vesk, ProgramTextString(operation));
    if (!sequence.LineTakesCommand(ProgramTextString(commandName))) {
        return std::nullopt;
    }
    const uint32_t result = command();
    if (LineGoneAfter(vesk, result)) {
        sequence.LineLost();
        TellLineLost();
        return std::nullopt;
    }
    return result;
}

// A log command's result after which the facade has shown its one box (what the instrument now holds
// of the log): the list read afterwards adds none.
bool CommandFailureShown(uint32_t result)
{
    return static_cast<int32_t>(result) < 0 && result != kServiceInvalidStatus &&
           result != kServiceInvalidDeviceType;
}

// A paste that failed on the line: one box with the failing step, its code and what the instrument now
// holds as read back (or that this is unknown); then the list as the instrument holds it, unless the line
// is lost (the main view is told).
void ReportPasteFailure(CDlgMainLogging& panel, CMVesk& vesk, InstrumentSequence& sequence,
                        const CLogConfigurationData_s& setup, const CMVesk::LogProgramming_s& outcome,
                        uint16_t logNumber)
{
    const LogSetupReadBack readBack = ReadBackLogSetup(&panel, vesk, outcome, logNumber, setup);
    const bool lost = LogSetupLineLost(vesk, outcome, readBack);
    GetPromptSink().ShowBox(&panel, LogSetupFailureText(setup, outcome, readBack), kMessageBoxIconError);
    if (lost) {
        sequence.LineLost();
        TellLineLost();
        return;
    }
    // The box has told the failure.
    panel.RefreshLogList(CDlgMainLogging::kNoLog, true, false);
}

} // namespace

int CDlgMainLogging::RunLogSetupWizard(uint16_t logNumber)
{
    CDlgWizardLogSetupBase wizard(m_vesk, m_settings, logNumber, this);
    const bool finished = wizard.exec() == QDialog::Accepted;
    // A wizard cancelled after a Finish that failed once it reached the log may have left the log
    // otherwise than the list shows it: the list is read again, its failure untold after the wizard's
    // box, which said what the instrument holds.
    if (finished || wizard.MayHaveChangedLogs()) {
        if (IMainView* view = GetMainView()) {
            PostRegisteredMessage(view->Panel(kHomePanelIndex), WindowMessage::LogConfigurationChanged);
        }
        // The log the wizard programmed is selected, so its commands are at hand.
        RefreshLogList(wizard.GetLogNumber(), true, finished);
    }
    return 1;
}

int CDlgMainLogging::NewLog()
{
    if (CDlgMainHome::IsPollingRunning()) {
        Box(this, kPollingBeforeNewText, kMessageBoxIconInformation);
        return 0;
    }
    if (std::any_of(m_directory.begin(), m_directory.end(),
                    [](const TWDirectoryRecord_s& r) { return IsActiveOrInvalidLogState(r.status); })) {
        Box(this, kActiveLogExistsText, kMessageBoxIconInformation);
        return 0;
    }
    uint16_t maxLogs = 0;
    if (m_vesk.GetMaxLogs(maxLogs) != 0) {
        return 0;
    }
    if (!HasRoomForNewLog(maxLogs)) {
        Box(this, kNoRoomForLogText, kMessageBoxIconInformation);
        return 0;
    }
    return RunLogSetupWizard(CDlgWizardLogSetupBase::kNewLog);
}

int CDlgMainLogging::EditLog()
{
    if (CDlgMainHome::IsPollingRunning()) {
        Box(this, kPollingBeforeEditText, kMessageBoxIconInformation);
        return 0;
    }
    const uint16_t logNumber = GetSelectedLogNumber();
    if (logNumber == kNoLog) {
        Box(this, kNoSelectionEditText, kMessageBoxIconError);
        return 0;
    }
    return RunLogSetupWizard(logNumber);
}

void CDlgMainLogging::DeleteLog()
{
    const TWDirectoryRecord_s* record = SelectedRecord();
    if (!record) {
        Box(this, kNoSelectionDeleteText, kMessageBoxIconError);
        return;
    }
    if (IsRunningOrSuspended(record->status)) {
        Box(this, kRunningLogDeleteText, kMessageBoxIconError);
        return;
    }
    const uint16_t logNumber = record->fileNumber;
    if (Box(this, kConfirmDeleteText, kMessageBoxOkCancel | kMessageBoxIconQuestion) != kMessageBoxIdOk) {
        return;
    }
    const std::optional<uint32_t> result = NamedWait(this, m_vesk, u"Deleting the log...", u"Delete the log",
                                                     [&] { return m_vesk.DeleteLog(logNumber); });
    if (!result) {
        return;
    }
    BringToForeground();
    RefreshLogList(kNoLog, true, !CommandFailureShown(*result));
}

void CDlgMainLogging::UndeleteLog()
{
    const uint16_t logNumber = GetSelectedLogNumber();
    if (logNumber == kNoLog) {
        Box(this, kNoSelectionUndeleteText, kMessageBoxIconError);
        return;
    }
    const std::optional<uint32_t> result =
        NamedWait(this, m_vesk, u"Restoring the deleted log...", u"Restore the deleted log",
                  [&] { return m_vesk.RestoreLog(logNumber); });
    if (result) {
        RefreshLogList(kNoLog, true, !CommandFailureShown(*result));
    }
}

uint32_t CDlgMainLogging::StartLog()
{
    const TWDirectoryRecord_s* record = SelectedRecord();
    if (!record) {
        Box(this, kNoSelectionStartText, kMessageBoxIconError);
        return kStartNoSelection;
    }
    const uint16_t logNumber = record->fileNumber;
    const uint32_t state = record->status;
    if (state == 10 || state == 11) {
        ShowLevelReferenceReminder(m_vesk, true, 0, this);
    }
    if (state == 11 &&
        Box(this, kConfirmScheduledStartText, kMessageBoxYesNo | kMessageBoxIconQuestion) == kMessageBoxIdNo) {
        return kStartDeclined;
    }
    std::optional<uint32_t> result = 0;
    if (state == 10 || state == 11) {
        result = NamedWait(this, m_vesk, u"Starting the log...", u"Start the log",
                           [&] { return m_vesk.StartLog(logNumber); });
    } else if (state == 13) {
        // The Start button of a suspended log resumes it.
        result = NamedWait(this, m_vesk, u"Resuming the log...", u"Resume the log",
                           [&] { return m_vesk.ResumeLog(logNumber); });
    } else {
        Box(this, kStateRefusesText, kMessageBoxIconError);
    }
    if (result) {
        RefreshLogList(logNumber, true, !CommandFailureShown(*result));
    }
    return 0;
}

void CDlgMainLogging::PauseLog()
{
    const TWDirectoryRecord_s* record = SelectedRecord();
    if (!record) {
        Box(this, kNoSelectionPauseText, kMessageBoxIconError);
        return;
    }
    std::optional<uint32_t> result = 0;
    if (record->status != 12) {
        Box(this, kStateRefusesText, kMessageBoxIconError);
    } else {
        const uint16_t logNumber = record->fileNumber;
        result = NamedWait(this, m_vesk, u"Pausing the log...", u"Pause the log",
                           [&] { return m_vesk.SuspendLog(logNumber); });
    }
    if (result) {
        RefreshLogList(kNoLog, true, !CommandFailureShown(*result));
    }
}

void CDlgMainLogging::ResumeLog()
{
    const TWDirectoryRecord_s* record = SelectedRecord();
    if (!record) {
        Box(this, kNoSelectionResumeText, kMessageBoxIconError);
        return;
    }
    std::optional<uint32_t> result = 0;
    if (record->status != 13) {
        Box(this, kStateRefusesText, kMessageBoxIconError);
    } else {
        const uint16_t logNumber = record->fileNumber;
        result = NamedWait(this, m_vesk, u"Resuming the log...", u"Resume the log",
                           [&] { return m_vesk.ResumeLog(logNumber); });
    }
    if (result) {
        RefreshLogList(kNoLog, true, !CommandFailureShown(*result));
    }
}

void CDlgMainLogging::StopLog()
{
    const uint16_t logNumber = GetSelectedLogNumber();
    if (logNumber == kNoLog) {
        Box(this, kNoSelectionStopText, kMessageBoxIconError);
        return;
    }
    // The question comes first; the notice shows once it is answered, while the instrument is asked.
    const std::optional<uint32_t> result = NamedWait(this, m_vesk, u"Stopping the log...", u"Stop the log",
                                                     [&] { return m_vesk.StopLog(logNumber); });
    if (result) {
        RefreshLogList(kNoLog, true, !CommandFailureShown(*result));
    }
}

void CDlgMainLogging::RestartLog()
{
    const TWDirectoryRecord_s* record = SelectedRecord();
    if (!record) {
        Box(this, kNoSelectionRestartText, kMessageBoxIconError);
        return;
    }
    std::optional<uint32_t> result = 0;
    if (record->status != 11 && record->status != 12) {
        Box(this, kStateRefusesText, kMessageBoxIconError);
    } else {
        const uint16_t logNumber = record->fileNumber;
        result = NamedWait(this, m_vesk, u"Restarting the log...", u"Restart the log",
                           [&] { return m_vesk.RestartLog(logNumber); });
    }
    if (result) {
        RefreshLogList(kNoLog, true, !CommandFailureShown(*result));
    }
}

void CDlgMainLogging::CopyLogConfiguration()
{
    const uint16_t logNumber = GetSelectedLogNumber();
    if (logNumber == kNoLog) {
        Box(this, kNoSelectionCopyText, kMessageBoxIconError);
        return;
    }
    CWideString path;
    if (m_settings.GetCopiedLogPath(path) < 0) {
        Box(this, kNoTempFolderText, kMessageBoxIconError);
        return;
    }
    const FacadeFailureWatch watch;
    const std::optional<uint32_t> result =
        NamedWait(this, m_vesk, u"Copying the log set-up from the instrument...", u"Copy the log set-up",
                  [&] { return m_vesk.ReadLogConfigurationFile(logNumber, path); });
    if (!result) {
        return;
    }
    if (*result == 0) {
        OnSelectionChanged();
        return;
    }
    // A time-out that did not lose the line has shown no box of the services' own.
    const std::optional<CMVesk::FailureReport> report = watch.Report();
    if (!report || !report->shown) {
        CMVesk::ReportError(LoadMessageText(kLogNotReadText), *result, kMessageBoxIconError, false);
    }
}

void CDlgMainLogging::PasteLogConfiguration()
{
    // The checks that read the instrument and the writes wait under one notice; a failure on the line
    // is told in one box with what the instrument then holds.
    InstrumentSequence sequence(this, m_vesk,
                                ProgramTextString(u"Writing the site and the log to the instrument..."));
    if (!sequence.LineTakesCommand(ProgramTextString(u"Paste the log set-up"))) {
        return;
    }
    uint16_t newLogNumber = 0;
    if (const uint32_t code = m_vesk.CheckNewLogAllowed(newLogNumber); code != 0) {
        if (LineGoneAfter(m_vesk, code)) {
            sequence.LineLost();
            TellLineLost();
        }
        return;
    }
    CWideString path;
    if (m_settings.GetCopiedLogPath(path) != 1) {
        Box(this, kNoCopiedLogText, kMessageBoxIconError);
        return;
    }
    CLogConfigurationData_s setup;
    if (m_vesk.GetLogConfigurationFromFile(setup, path) != 0) {
        return;
    }
    // A new identity and a manual start: the pasted log never shares the copied one's schedule.
    CreateGuidString(setup.logGuid);
    const COleDateTime epoch(GetEpochDisplayTime());
    setup.SetStartTime(epoch);
    setup.SetStopTime(epoch);
    setup.scheduledStart = 0;
    setup.stopAtTime = 0;

    // A check that could not read the instrument names that failure, not a refusal of the set-up.
    CMVesk::LogProgramming_s unchecked;
    if (const uint32_t read = RemoveUnsupportedLogParameters(m_vesk, &setup); IsFailure(read)) {
        unchecked.code = read;
        unchecked.failureText = ProgramText(u"The instrument's parameters could not be read.");
        ReportPasteFailure(*this, m_vesk, sequence, setup, unchecked, newLogNumber);
        return;
    }
    if (setup.GetParameterCount() == 0) {
        Box(this, kNoSupportedParameterText, kMessageBoxIconError);
        return;
    }
    const FacadeFailureWatch watch;
    bool supported = false;
    {
        // The services' box of a failed read of the log types is told in the one box below.
        const HeldBoxes told;
        supported = m_vesk.IsLogTypeSupported(setup.logType);
    }
    if (const std::optional<CMVesk::FailureReport> failure = watch.Report()) {
        unchecked.code = failure->code;
        unchecked.failureText = LoadMessageText(kLogTypesNotReadText);
        ReportPasteFailure(*this, m_vesk, sequence, setup, unchecked, newLogNumber);
        return;
    }
    if (!supported) {
        Box(this, kLogTypeNotSupportedText, kMessageBoxIconError);
        return;
    }
    double elevation = setup.site.elevation;
    if (setup.site.elevationUnit == kFeetUnit) {
        ConvertLengthUnits(&elevation, kFeetUnit, kMetresUnit);
    }
    // A site the instrument did not take is not followed by a log programmed without it, and a log it
    // did not take puts its former site back.
    const CMVesk::LogProgramming_s outcome = m_vesk.ProgramLogSetup(
        newLogNumber, setup, setup.site.name, setup.site.latitude, setup.site.longitude, elevation);
    if (outcome.code != 0) {
        ReportPasteFailure(*this, m_vesk, sequence, setup, outcome, newLogNumber);
        return;
    }
    if (outcome.state >= 1 && outcome.state <= 4) {
        MessageBoxFormat(kMessageBoxIconError, kPastedLogInvalidText, static_cast<uint32_t>(outcome.state));
    } else if (outcome.state == 5) {
        Box(this, kPastedLogTooBigText, kMessageBoxIconError);
    }
    RefreshLogList(kNoLog, true);
}

void CDlgMainLogging::DeleteCopiedLogConfiguration()
{
    CWideString path;
    if (m_settings.GetCopiedLogPath(path) > 0) {
        std::error_code error;
        std::filesystem::remove(std::filesystem::path(path.ToUtf8()), error);
    }
}

void CDlgMainLogging::ShowLogProperties()
{
    const TWDirectoryRecord_s* record = SelectedRecord();
    if (!record) {
        return;
    }
    CDlgPopupLoggingSummary summary(*record, this);
    summary.exec();
}

void CDlgMainLogging::AddLogNote()
{
    if (!m_vesk.IsDeviceReady()) {
        return;
    }
    const uint16_t state = GetSelectedLogState();
    if (state < 10 || state > 13) {
        Box(this, kNoteNeedsActiveLogText, kMessageBoxOk);
        return;
    }
    CDlgPopupLogNotes notes(m_vesk, this);
    notes.exec();
}

void CDlgMainLogging::RunCommand(int commandId)
{
    switch (commandId) {
    case kLogCommandCopy:
        CopyLogConfiguration();
        break;
    case kLogCommandPaste:
        PasteLogConfiguration();
        break;
    case kLogCommandNew:
        NewLog();
        break;
    case kLogCommandEdit:
        EditLog();
        break;
    case kLogCommandDelete:
        DeleteLog();
        break;
    case kLogCommandUndelete:
        UndeleteLog();
        break;
    case kLogCommandStart:
        StartLog();
        break;
    case kLogCommandPause:
        PauseLog();
        break;
    case kLogCommandResume:
        ResumeLog();
        break;
    case kLogCommandStop:
        StopLog();
        break;
    case kLogCommandRestart:
        RestartLog();
        break;
    case kLogCommandDownload:
        DownloadSelectedLog();
        break;
    case kLogCommandProperties:
        ShowLogProperties();
        break;
    case kLogCommandAddNote:
        AddLogNote();
        break;
    default:
        break;
    }
}
