/*
 * Runs a wizard that sets up a new log or edits one already on the instrument, then writes the
 * site and the log on Finish. OnInitDialog first fills one shared configuration record from the
 * instrument and the last used entries; the pages are then created around a pointer to that record
 * and write the user's choices into it. Next and Back ask LogSetupStepMachine for a move and pass
 * it to Move, which stores, selects and shows pages. OnFinish sends the record through
 * ApplyConfiguration, whose result decides whether the dialog accepts, stays open or closes
 * because the line was lost. The log number, the edit flag and the number of the log written by
 * this run are updated together, so that a second Finish reprograms the same log and Cancel can
 * delete it.
 */
#include "ui/logging/CDlgWizardLogSetupBase.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/ControlIds.h"
#include "controls/IMainView.h"
#include "controls/IPromptSink.h"
#include "controls/InstrumentSequence.h"
#include "controls/UnreadInstrumentValues.h"
#include "controls/WidgetTexts.h"
#include "device/DeviceModels.h"
#include "foundation/MessageBoxes.h"
#include "foundation/SystemStringTable.h"
#include "foundation/TextFormat.h"
#include "services/CMVesk.h"
#include "services/CMVeskSecondaryServices.h"
#include "services/ILogDataHandler.h"
#include "services/ServiceResultCodes.h"
#include "services/SiteDatabaseUtilities.h"
#include "sitedb/MessageTexts.h"
#include "sitedb/UnitsAndTimes.h"
#include "texts/ProgramTexts.h"
#include "ui/home/HomeLineLoss.h"
#include "ui/logging/CDlgMainLogging.h"
#include "ui/logging/CDlgWizardLogSetupBasicInformation.h"
#include "ui/logging/CDlgWizardLogSetupLevelReference.h"
#include "ui/logging/CDlgWizardLogSetupLoggingMethod.h"
#include "ui/logging/CDlgWizardLogSetupMeasurementMode.h"
#include "ui/logging/CDlgWizardLogSetupSamplingRateEvent.h"
#include "ui/logging/CDlgWizardLogSetupSamplingRateFastLinear.h"
#include "ui/logging/CDlgWizardLogSetupSamplingRateLinear.h"
#include "ui/logging/CDlgWizardLogSetupSamplingRateLinearAverage.h"
#include "ui/logging/CDlgWizardLogSetupSamplingRateLogarithmic.h"
#include "ui/logging/CDlgWizardLogSetupSamplingRateStepLinear.h"
#include "ui/logging/CDlgWizardLogSetupSelectParameters.h"
#include "ui/logging/CDlgWizardLogSetupSpecificGravityMode.h"
#include "ui/logging/CDlgWizardLogSetupStartStop.h"
#include "ui/logging/CDlgWizardLogSetupSummary.h"
#include "ui/logging/LogSetupFailureText.h"
#include "ui/logging/LogSetupTimes.h"
#include "ui/logging/LoggingCommandStates.h"
#include "ui/setup/BoxValueLines.h"
#include "ui/setup/CDlgPopupSensorSetup_TDS.h"
#include "ui/setup/CDlgWizardSpConductivitySetup.h"
#include "ui/setup/ReadBackAfterFailure.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr uint32_t kTitleText = 1140;
constexpr uint32_t kNextTip = 10040;
constexpr uint32_t kBackTip = 10041;
constexpr uint32_t kCancelTip = 42;
constexpr uint32_t kOkTip = 41;
constexpr uint32_t kNotConnectedText = 199;
constexpr uint32_t kAlreadyStartedText = 201;
constexpr uint32_t kEntriesNotSavedText = 202;
constexpr uint32_t kInvalidLogText = 95;
constexpr uint32_t kExceedsMemoryText = 200;
constexpr uint32_t kLevelReferenceReminderText = 774;
// This value is compared with the device status and with the state that programming returns, and
// ApplyConfiguration also returns it as a result. Being positive, it makes OnFinish close the
// wizard.
constexpr uint16_t kRunning = 12;
constexpr uint16_t kFeetUnit = 38;
constexpr uint16_t kMetresUnit = 35;
// A result of the wizard itself for a log that was programmed while the entries could not be
// stored. HandleProgrammedLogState has no box for it, because SaveLastUsedEntries has already
// shown one.
constexpr int kEntriesNotStored = 31;
constexpr uint32_t kLogNotReadText = 456;
constexpr uint32_t kLogTypesNotReadText = 505;
constexpr uint32_t kNoNewLogNumberText = 509;
// A state or code the wizard stays open on.
constexpr int kStayOpen = -1;
// A Finish that lost the line: the wizard closes after its box.
constexpr int kLineLost = -3;
// Returns the id of the button pressed, which matters for the yes/no question in
// HandleProgrammedLogState; the other callers ignore it.
int Box(QWidget* owner, uint32_t textId, uint32_t style)
{
    return GetPromptSink().ShowBox(owner, MessageText(textId), style);
}

} // namespace

// The edit flag and the started-as-new flag begin as opposites but are not redundant: once this
// run has written its new log, the edit flag turns true while the other still says whose log it
// is. The configuration is not read here but in OnInitDialog.
CDlgWizardLogSetupBase::CDlgWizardLogSetupBase(CMVesk& vesk, ISettings& settings, uint16_t logNumber,
                                               QWidget* parent, Clock clock)
    : CTWDialog(parent), m_vesk(vesk), m_settings(settings), m_clock(std::move(clock)), m_parent(parent),
      m_editMode(logNumber != kNewLog), m_startedAsNewLog(logNumber == kNewLog), m_logNumber(logNumber)
{
    // An empty std::function would throw when called, so the display time stands in when the
    // caller gives no clock.
    if (!m_clock) {
        m_clock = [] { return GetCurrentDisplayTime(); };
    }
    SetWindowTextById(this, kTitleText);
    SetBackgroundColor(QColor(178, 201, 235));
}

CDlgWizardLogSetupBase::~CDlgWizardLogSetupBase() = default;

// The dialog's own result is not enough, because initialisation can fail or a page can end the
// wizard before it shows. Both marks are cleared first so that a second run does not inherit them.
// A failed initialisation gives -1 and goes before a result recorded by EndWizard, which in turn
// goes before the dialog's result.
int CDlgWizardLogSetupBase::exec()
{
    m_initFailed = false;
    m_endedDuringInit.reset();
    const int result = CTWDialog::exec();
    if (m_initFailed) {
        return -1;
    }
    return m_endedDuringInit ? *m_endedDuringInit : result;
}

SYSTEMTIME CDlgWizardLogSetupBase::Now()
{
    return m_clock();
}

// The order matters: the configuration must be complete before CreatePages hands its address to
// the pages, and the pages must exist before the buttons, whose row is added to the layout made
// there. After a failure or an early end, neither buttons nor a first page are set up, and exec
// reports the outcome.
bool CDlgWizardLogSetupBase::OnInitDialog()
{
    CTWDialog::OnInitDialog();
    {
        // The reads that fill the wizard wait under one notice, and what failed is told in one box.
        const LongWait wait(this, ProgramTextString(u"Reading the instrument's logs and log types..."));
        UnreadInstrumentValues reads;
        m_initFailed = !InitConfiguration(reads);
        if (!m_initFailed) {
            // The flag covers only the creation of the pages. While it is set, EndWizard records
            // the result instead of calling done.
            m_initialising = true;
            CreatePages();
            m_initialising = false;
        }
        // Told on success as well as on failure.
        reads.Tell(this);
    }
    if (m_initFailed || m_endedDuringInit) {
        return false;
    }
    CreateButtons();
    m_step = kStepBasicInformation;
    UpdatePageOfStep(kStepBasicInformation, 0);
    ShowPage(kStepBasicInformation);
    UpdateButtons(0);
    m_next->setFocus();
    // One size for the whole run, the least its pages need as they open (polished as they will show),
    // which their pictures give: a page that grew the frame would move Next, Finish and Cancel from
    // under the pointer.
    ensurePolished();
    setFixedSize(minimumSizeHint());
    return true;
}

// The default run is 365 days of 86400 seconds, 31,536,000 seconds from the default start. Only
// the times are set here; whether they apply is held by scheduledStart and stopAtTime.
void CDlgWizardLogSetupBase::SetDefaultStartStopTimes()
{
    const COleDateTime start = DefaultLogStartTime(Now());
    m_config.SetStartTime(start);
    m_config.SetStopTime(AddSeconds(start, int64_t(365) * 86400));
}

// Used when no general entries are stored. The settings of the single logging methods are not
// touched, since LoadLastUsedEntries has defaults of its own for them.
void CDlgWizardLogSetupBase::SetCommonDefaults()
{
    m_config.deviceName = u" ";
    m_config.deviceSerialNumber = u" ";
    m_config.creatorUserName = u" ";
    m_config.deviceTypeId = 0;
    m_config.firmwareRevision = 0;
    m_config.creationTime = COleDateTime(Now());
    m_config.site.name = m_vesk.GetSiteName();
    m_config.logName = u"";
    m_config.logType = 1;
    m_config.scheduledStart = 0;
    m_config.stopAtTime = 0;
    m_config.wrap = 0;
}

// Fills the record in either mode and returns false when a read fails that the wizard cannot do
// without. An edited log comes from the instrument; a new one is put together from stored entries
// and defaults, where later steps deliberately overwrite earlier ones.
bool CDlgWizardLogSetupBase::InitConfiguration(UnreadInstrumentValues& reads)
{
    if (m_editMode) {
        if (!reads.FacadeRead(m_vesk.GetLogConfiguration(m_logNumber, m_config),
                              MessageText(kLogNotReadText))) {
            return false;
        }
        const COleDateTime start = DefaultLogStartTime(Now());
        // A start time counts only when the start is scheduled, so otherwise a current default
        // replaces it. The stop time follows the start now in the record: a scheduled start is
        // kept, and a log without a set stop time then gets one 365 days after that start.
        if (m_config.scheduledStart != 1) {
            m_config.SetStartTime(start);
        }
        if (m_config.stopAtTime != 1) {
            COleDateTime from;
            m_config.GetStartTime(from);
            m_config.SetStopTime(AddSeconds(from, int64_t(365) * 86400));
        }
    } else {
        // Index 0 loads the general entries, among them the log type, and so must come before the
        // call that loads the settings of that type. The default times come after it because
        // stored times belong to an earlier log; the stored scheduledStart and stopAtTime choices
        // remain.
        LoadLastUsedEntries(0);
        RemoveUnsupportedLogParameters(m_vesk, &m_config);
        SetDefaultStartStopTimes();
        LoadLastUsedEntries(m_config.logType);
        // This call only finds out whether a new log is possible before the user fills in the
        // pages. The local number is dropped, and ApplyConfiguration asks again when Finish is
        // pressed.
        uint16_t newLog = kNewLog;
        if (!reads.FacadeRead(m_vesk.CheckNewLogAllowed(newLog), MessageText(kNoNewLogNumberText))) {
            return false;
        }
        if (m_config.HasLevelParameter()) {
            LoadLevelSetupEntries(m_config.levelSetup);
        }
        // After a Finish that lost the line the user's whole input comes back, not only what the last
        // used entries keep.
        if (std::optional<CLogConfigurationData_s> unfinished = m_vesk.TakeUnfinishedLogSetup()) {
            // This replaces the whole record, including the times and level set-up loaded above,
            // so it has to come last. The parameters that arrive with it have not been through the
            // filter yet, which is why the filter runs a second time.
            m_config = std::move(*unfinished);
            RemoveUnsupportedLogParameters(m_vesk, &m_config);
        }
    }
    // Without the instrument's log types no logging method can be offered.
    CDynArray<SupportedFileType_s> types;
    if (!reads.FacadeRead(m_vesk.GetSupportedLogTypes(types), MessageText(kLogTypesNotReadText))) {
        return false;
    }
    const bool supported = std::any_of(types.begin(), types.end(), [this](const SupportedFileType_s& type) {
        return type.logType == m_config.logType;
    });
    // A type the instrument does not offer gives way to the first one it lists. With an empty list
    // there is nothing to choose from and the type stays as it is.
    if (!supported && types.GetCount() > 0) {
        m_config.SetLogType(static_cast<uint16_t>(types[0].logType));
    }
    return true;
}

// Index 0 stands for the general entries and 1 to 6 for the settings of the log type with that
// number. Each case copies only its own fields, so loading one method leaves the others in the
// record alone. A missing handler and a failed load both lead to defaults, hence the constant
// return of 1.
int CDlgWizardLogSetupBase::LoadLastUsedEntries(int index)
{
    ILogDataHandler* handler = GetLogDataHandlerInterface();
    CLogConfigurationData_s stored;
    const bool loaded = handler && handler->LoadLogSetupWizardData(static_cast<uint16_t>(index), stored) == 0;
    switch (index) {
    case 0:
        if (!loaded) {
            SetCommonDefaults();
            SetDefaultStartStopTimes();
            break;
        }
        m_config.CopyParameters(stored.parameters);
        m_config.tdsFactor = stored.tdsFactor;
        m_config.logType = stored.logType;
        m_config.scheduledStart = stored.scheduledStart;
        m_config.startTime = stored.startTime;
        m_config.stopAtTime = stored.stopAtTime;
        m_config.stopTime = stored.stopTime;
        m_config.wrap = stored.wrap;
        break;
    case 1:
        m_config.linearInterval = loaded ? stored.linearInterval : WizardInterval_s{0, 0, 15};
        break;
    case 2:
        if (loaded) {
            m_config.linearAverageInterval = stored.linearAverageInterval;
            m_config.averagingMinutes = stored.averagingMinutes;
            m_config.averagingSeconds = stored.averagingSeconds;
            m_config.averagingSampleCount = stored.averagingSampleCount;
        } else {
            m_config.linearAverageInterval = {0, 0, 1};
            m_config.averagingMinutes = 0;
            m_config.averagingSeconds = 1;
            m_config.averagingSampleCount = 2;
        }
        break;
    case 3:
        if (loaded) {
            m_config.fastLinearValue = stored.fastLinearValue;
            m_config.fastLinearUnit = stored.fastLinearUnit;
        } else {
            // The default is the fastest rate the instrument has, with unit 1 for seconds and 2
            // for milliseconds. A rate of 250 ms gives value 250 and unit 2; a rate of 2000 ms
            // gives value 2 and unit 1.
            const uint32_t rate = m_vesk.GetFastestSampleRateMs();
            m_config.fastLinearValue = rate >= 1000 ? rate / 1000 : rate;
            m_config.fastLinearUnit = rate >= 1000 ? 1 : 2;
        }
        break;
    case 4:
        // The step method has no default here: without stored steps, those already in the record
        // stay.
        if (loaded) {
            m_config.CopySteps(stored.steps);
        }
        break;
    case 5:
        m_config.logarithmicInterval = loaded ? stored.logarithmicInterval : WizardInterval_s{0, 0, 1};
        break;
    case 6:
        if (loaded) {
            m_config.eventMonitorInterval = stored.eventMonitorInterval;
            m_config.eventMonitorSeconds = stored.eventMonitorSeconds;
            m_config.eventSensorConnection = stored.eventSensorConnection;
            m_config.eventParameterNumber = stored.eventParameterNumber;
            m_config.eventSensorId = stored.eventSensorId;
            m_config.eventSensorSerialNumber = stored.eventSensorSerialNumber;
            m_config.eventParameterId = stored.eventParameterId;
            m_config.eventUnitsId = stored.eventUnitsId;
            m_config.eventChecks = stored.eventChecks;
            m_config.eventThresholds = stored.eventThresholds;
            m_config.eventSampleCount = stored.eventSampleCount;
            m_config.eventOption = stored.eventOption;
        } else {
            // All 0 but the third value (the check minutes) 1 and the last (the record count) 60.
            m_config.eventMonitorInterval = {0, 0, 1};
            m_config.eventMonitorSeconds = 0;
            m_config.eventSensorConnection = 0;
            m_config.eventParameterNumber = 0;
            m_config.eventSensorId = 0;
            m_config.eventSensorSerialNumber = 0;
            m_config.eventParameterId = 0;
            m_config.eventUnitsId = 0;
            m_config.eventChecks = {0, 0, 0};
            m_config.eventThresholds = {0.0f, 0.0f, 0.0f};
            m_config.eventOption = 0;
            m_config.eventSampleCount = 60;
        }
        break;
    default:
        break;
    }
    return 1;
}

// Always leaves a usable record and so always returns 1.
int CDlgWizardLogSetupBase::LoadLevelSetupEntries(CLevelConfigurationData_s& record)
{
    ILogDataHandler* handler = GetLogDataHandlerInterface();
    if (handler && handler->LoadLevelSetupWizardData(record) == 0) {
        return 1;
    }
    // Starting from a fresh record drops whatever a failed load may have left in it, before the
    // defaults are set.
    record = CLevelConfigurationData_s();
    record.measurementMode = 0;
    record.levelReferenceMode = 1;
    record.levelReferenceValue = 0.0f;
    record.remindMeLater = 0;
    return 1;
}

// The way for pages to close the wizard. Before the dialog shows, the result is only recorded;
// OnInitDialog then stops and exec returns it. If several pages end the wizard during creation,
// the last result counts.
void CDlgWizardLogSetupBase::EndWizard(int result)
{
    // A page that ends the wizard while it is being made ends it before it shows.
    if (m_initialising) {
        m_endedDuringInit = result;
        return;
    }
    done(result);
}

// Creates all pages at once, also those the user may never reach, and puts them into one stack.
// Their order in the stack does not matter, since ShowPage selects by widget and the step machine
// decides the sequence.
void CDlgWizardLogSetupBase::CreatePages()
{
    auto* layout = new QVBoxLayout(this);
    auto* banner = new QLabel(this);
    SetControlId(banner, kBanner);
    layout->addWidget(banner);
    m_pages = new QStackedLayout;
    layout->addLayout(m_pages, 1);

    ILogSetupWizardHost& host = *this;
    m_basicInformation = new CDlgWizardLogSetupBasicInformation(host, this);
    m_selectParameters = new CDlgWizardLogSetupSelectParameters(host, this);
    m_loggingMethod = new CDlgWizardLogSetupLoggingMethod(host, this);
    // The order is that of log types 1 to 6, because SamplingPage uses the type less one as the
    // index. A page inserted or moved here would show the settings of the wrong method.
    m_samplingPages = {new CDlgWizardLogSetupSamplingRateLinear(host, this),
                       new CDlgWizardLogSetupSamplingRateLinearAverage(host, this),
                       new CDlgWizardLogSetupSamplingRateFastLinear(host, this),
                       new CDlgWizardLogSetupSamplingRateStepLinear(host, this),
                       new CDlgWizardLogSetupSamplingRateLogarithmic(host, this),
                       new CDlgWizardLogSetupSamplingRateEvent(host, this)};
    // Gives the sampling step a page from the start, so that PageOfStep does not return null for
    // it before a method has been selected.
    m_samplingPage = m_samplingPages[0];
    m_startStop = new CDlgWizardLogSetupStartStop(host, this);
    m_measurementMode = new CDlgWizardLogSetupMeasurementMode(host, this);
    m_specificGravity = new CDlgWizardLogSetupSpecificGravityMode(host, this);
    m_levelReference = new CDlgWizardLogSetupLevelReference(host, this);
    m_summary = new CDlgWizardLogSetupSummary(host, this);
    m_specificConductance = new CDlgWizardSpConductivitySetup(this);
    m_tdsFactor = new CDlgPopupSensorSetup_TDS(m_vesk, this);

    for (CDlgWizardLogSetupPage* page : std::initializer_list<CDlgWizardLogSetupPage*>{
             m_basicInformation, m_selectParameters, m_loggingMethod, m_startStop, m_measurementMode,
             m_specificGravity, m_levelReference, m_summary}) {
        // The pages get the address of the wizard's own record, not a copy, so what one page
        // stores is at once there for the others, for Facts and for Finish.
        page->SetConfigData(&m_config);
        m_pages->addWidget(page);
    }
    for (CDlgWizardLogSetupSamplingRateGeneral* page : m_samplingPages) {
        page->SetSamplingSettings(&m_config);
        m_pages->addWidget(page);
    }
    m_tdsFactor->SetConfigData(&m_config);
    m_pages->addWidget(m_specificConductance);
    m_pages->addWidget(m_tdsFactor);
    // Instruments whose log set-up carries the TDS factor hold their own; the wizard starts from it.
    if (HasDeviceModelTrait(m_vesk.GetDeviceType(), kModelTdsFactor)) {
        // Must follow SetConfigData above, which gives the page the record it works on.
        m_tdsFactor->ReadTdsFactor();
    }
}

void CDlgWizardLogSetupBase::CreateButtons()
{
    auto* row = new QHBoxLayout;
    auto make = [&](int id, std::array<int, 4> images, const QString& tip) {
        auto* button = new CBitmapButtonEx(this);
        SetControlId(button, id);
        // Images as normal, pressed, hot, disabled.
        button->LoadBitmaps(images[0], images[2], images[1], images[3], 0);
        button->SetToolTipText(tip, true);
        // In a QDialog, Enter presses an auto-default button; turning this off keeps Enter on a
        // page from moving the wizard.
        button->setAutoDefault(false);
        return button;
    };
    m_back = make(kBackButton, {261, 262, 261, 259}, MessageText(kBackTip));
    m_next = make(kNextButton, {391, 392, 391, 389}, MessageText(kNextTip));
    m_cancel = make(kCancelButton, {270, 271, 270, 270}, MessageText(kCancelTip));
    m_lastCancel = make(kLastCancelButton, {274, 275, 274, 274}, MessageText(kCancelTip));
    m_finish = make(kFinishButton, {396, 397, 396, 395}, MessageText(kOkTip));
    row->addStretch(1);
    // Finish takes Next's place on the last page and its Cancel the other pages' Cancel place, so a
    // click where Next stood never cancels the finished set-up.
    for (QWidget* button :
         {static_cast<QWidget*>(m_back), static_cast<QWidget*>(m_next), static_cast<QWidget*>(m_finish),
          static_cast<QWidget*>(m_cancel), static_cast<QWidget*>(m_lastCancel)}) {
        row->addWidget(button);
    }
    // The cast relies on CreatePages having installed a QVBoxLayout on this dialog, so the buttons
    // cannot be created first.
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
    connect(m_next, &QAbstractButton::clicked, this, &CDlgWizardLogSetupBase::OnNext);
    connect(m_back, &QAbstractButton::clicked, this, &CDlgWizardLogSetupBase::OnBack);
    connect(m_finish, &QAbstractButton::clicked, this, &CDlgWizardLogSetupBase::OnFinish);
    connect(m_cancel, &QAbstractButton::clicked, this, &CDlgWizardLogSetupBase::OnCancelWizard);
    connect(m_lastCancel, &QAbstractButton::clicked, this, &CDlgWizardLogSetupBase::OnCancelWizard);
}

// Log type 1 gives the first page and 6 the last; 0 or anything above 6 gives null, which callers
// must check.
CDlgWizardLogSetupSamplingRateGeneral* CDlgWizardLogSetupBase::SamplingPage(uint16_t logType) const
{
    return logType >= 1 && logType <= 6 ? m_samplingPages[logType - 1] : nullptr;
}

// An unknown log type leaves the page selected before in place, so m_samplingPage never becomes
// null.
void CDlgWizardLogSetupBase::SelectMethodSettings(uint16_t logType)
{
    if (CDlgWizardLogSetupSamplingRateGeneral* page = SamplingPage(logType)) {
        m_samplingPage = page;
    }
}

QWidget* CDlgWizardLogSetupBase::PageOfStep(LogSetupStep step) const
{
    switch (step) {
    case kStepBasicInformation:
        return m_basicInformation;
    case kStepSelectParameters:
        return m_selectParameters;
    case kStepLoggingMethod:
        return m_loggingMethod;
    // The six sampling pages share this one step, and the answer depends on the last
    // SelectMethodSettings call. Move makes that call before it fills or shows the page.
    case kStepSampling:
        return m_samplingPage;
    case kStepStartStop:
        return m_startStop;
    case kStepMeasurementMode:
        return m_measurementMode;
    case kStepSpecificGravity:
        return m_specificGravity;
    case kStepLevelReference:
        return m_levelReference;
    case kStepSummary:
        return m_summary;
    case kStepSpecificConductance:
        return m_specificConductance;
    case kStepTdsFactor:
        return m_tdsFactor;
    }
    return nullptr;
}

// Mode 0 fills a page on entering and mode 1 stores it on leaving; false in mode 1 keeps the
// wizard on the page. The specific conductance and TDS steps are handled before the cast, as their
// pages are not treated as CDlgWizardLogSetupPage, and the first has nothing to update here.
bool CDlgWizardLogSetupBase::UpdatePageOfStep(LogSetupStep step, int mode)
{
    if (step == kStepSpecificConductance) {
        return true;
    }
    if (step == kStepTdsFactor) {
        return m_tdsFactor->UpdatePage(mode);
    }
    auto* page = static_cast<CDlgWizardLogSetupPage*>(PageOfStep(step));
    return page->UpdatePage(mode);
}

// Returns false when the page took no focus, and Move then gives it to a button. The two set-up
// pages taken from elsewhere leave it to the buttons.
bool CDlgWizardLogSetupBase::FocusPageOfStep(LogSetupStep step)
{
    if (step == kStepSpecificConductance || step == kStepTdsFactor) {
        return false;
    }
    return static_cast<CDlgWizardLogSetupPage*>(PageOfStep(step))->SetPageFocus();
}

// Builds the facts anew from the record on each call. They must not be kept across a page's
// update, since that page may change the parameters or the level setting that decide the way.
LogSetupFacts CDlgWizardLogSetupBase::Facts() const
{
    return LogSetupFacts{.level = m_config.HasLevelParameter(),
                         .specificConductivity = m_config.HasSpecificConductivityParameter(),
                         .tds = m_config.HasTdsParameter(),
                         .levelParameterId = m_config.levelSetup.levelSubCategory};
}

void CDlgWizardLogSetupBase::HideAllPages()
{
    for (int i = 0; i < m_pages->count(); ++i) {
        m_pages->widget(i)->hide();
    }
}

void CDlgWizardLogSetupBase::ShowPage(LogSetupStep step)
{
    HideAllPages();
    QWidget* page = PageOfStep(step);
    m_pages->setCurrentWidget(page);
    page->show();
}

// Carries out a move in a fixed order: store the current page, select the sampling page, fill the
// target, show it, and only then change m_step. If the current page refuses to be left, nothing
// has changed yet and it is shown again with its own buttons.
void CDlgWizardLogSetupBase::Move(const LogSetupMove& move, bool back)
{
    if (move.leaveCurrent && !UpdatePageOfStep(m_step, 1)) {
        ShowPage(m_step);
        UpdateButtons(LogSetupButtonMode(m_step));
        return;
    }
    if (m_step == kStepLoggingMethod && move.target == kStepSampling) {
        // Has to run before the target is filled or shown, because PageOfStep answers the sampling
        // step with m_samplingPage. Otherwise the page of the method chosen before would appear.
        SelectMethodSettings(m_config.logType);
    }
    if (move.prepareSummary) {
        m_summary->UpdatePage(0);
    }
    if (move.enter) {
        UpdatePageOfStep(move.target, 0);
    }
    ShowPage(move.target);
    m_step = move.target;
    UpdateButtons(LogSetupButtonMode(m_step));
    if (m_step == kStepSummary) {
        return;
    }
    // A page that was just filled may take the focus itself. If it does not, the focus goes to the
    // button that continues in the same direction, except on the first page, where going further
    // back is impossible and Next gets it.
    if (!(move.enter && FocusPageOfStep(m_step))) {
        (back && m_step != kStepBasicInformation ? m_back : m_next)->setFocus();
    }
}

// Asks the step machine twice. The first answer only tells whether the current page must be
// stored; after storing, the record may lead to another target, so the move is worked out again
// from fresh facts.
void CDlgWizardLogSetupBase::OnNext()
{
    m_next->setEnabled(true);
    m_back->setEnabled(true);
    std::optional<LogSetupMove> move = LogSetupStepMachine::Next(m_step, Facts());
    if (move && move->leaveCurrent) {
        if (!UpdatePageOfStep(m_step, 1)) {
            // The page stays: so do its buttons (no Back on the first page).
            ShowPage(m_step);
            UpdateButtons(LogSetupButtonMode(m_step));
            return;
        }
        // What the page stored decides where Next goes: the measurement mode page's choice does.
        move = LogSetupStepMachine::Next(m_step, Facts());
        if (move) {
            // The page has been stored above; without this, Move would store and check it a second
            // time.
            move->leaveCurrent = false;
        }
    }
    if (move) {
        Move(*move, false);
    } else {
        UpdateButtons(LogSetupButtonMode(m_step));
    }
}

// Unlike OnNext, the target is fixed before the page is stored, and Move does the storing if the
// move asks for it. Without a move, only the button states set above are put right again.
void CDlgWizardLogSetupBase::OnBack()
{
    m_next->setEnabled(true);
    m_back->setEnabled(true);
    if (const std::optional<LogSetupMove> move = LogSetupStepMachine::Back(m_step, Facts())) {
        Move(*move, true);
    } else {
        UpdateButtons(LogSetupButtonMode(m_step));
    }
}

// Mode 0 is a page without a way back, 1 one with Back, and 2 the last page with Finish. Mode 2
// leaves Back's enabled state alone, which OnNext and OnBack have already switched on before
// moving.
void CDlgWizardLogSetupBase::UpdateButtons(int mode)
{
    const bool last = mode == 2;
    m_cancel->setVisible(!last);
    m_next->setVisible(!last);
    m_back->setVisible(true);
    m_finish->setVisible(last);
    m_lastCancel->setVisible(last);
    if (last) {
        m_next->setEnabled(false);
        m_finish->setFocus();
        return;
    }
    m_next->setEnabled(true);
    m_back->setEnabled(mode == 1);
    update();
}

bool CDlgWizardLogSetupBase::PreTranslateMessage(QWidget* receiver, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter is swallowed on the steps numbered below the summary, so the test depends on the
        // order of the LogSetupStep values. From the summary on, the key goes to the base class.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_step < kStepSummary) {
            return true;
        }
    }
    return CTWDialog::PreTranslateMessage(receiver, event);
}

// The inner block ends the instrument sequence before the dialog closes. Results from 0 up accept,
// including states such as 12 for a running log; kLineLost closes the wizard, and the other
// negative results leave it open for another try.
void CDlgWizardLogSetupBase::OnFinish()
{
    int result = 0;
    {
        InstrumentSequence sequence(this, m_vesk,
                                    ProgramTextString(u"Writing the site and the log to the instrument..."));
        result = ApplyConfiguration();
        if (result == kLineLost) {
            sequence.LineLost();
        }
    }
    if (result >= 0) {
        accept();
    } else if (result == kLineLost) {
        // The base class is called directly because this class's reject would go through
        // OnCancelWizard and try to delete the log over the lost line.
        CTWDialog::reject();
    }
}

// QDialog calls reject for Escape, so that key takes the same way as the Cancel buttons and also
// deletes a log this run wrote.
void CDlgWizardLogSetupBase::reject()
{
    OnCancelWizard();
}

void CDlgWizardLogSetupBase::OnCancelWizard()
{
    // A log this run wrote into the instrument goes with the set-up, however Finish ended.
    if (m_programmedLog != kNewLog) {
        const LongWait wait(this, ProgramTextString(u"Deleting the log..."));
        m_vesk.DeleteLog(m_programmedLog);
    }
    // Calling this class's own reject here would come straight back to this method without end.
    CTWDialog::reject();
}

// Reads back what the instrument holds, corrects the wizard's own state from it, and then builds
// the message. For example, if new log 4 was written but its answer was lost, the read-back finds
// it, the wizard records 4 as its own, the next Finish reprograms 4 and Cancel deletes it.
int CDlgWizardLogSetupBase::ReportFinishFailure(const CMVesk::LogProgramming_s& outcome, uint16_t logNumber)
{
    // What the instrument holds decides the box, not what the failing step suggests: an answer lost
    // after the instrument acted leaves it otherwise than the code says.
    const LogSetupReadBack readBack = ReadBackLogSetup(this, m_vesk, outcome, logNumber, m_config);
    const bool logHeld = readBack.code == 0 && readBack.held.logPresent;
    if (logHeld && m_startedAsNewLog && !m_editMode) {
        // The number was free before this Finish: the log is this run's, though its answer was lost.
        m_programmedLog = logNumber;
        m_logNumber = logNumber;
        m_editMode = true;
    }
    const bool lost = LogSetupLineLost(m_vesk, outcome, readBack);
    QString text = LogSetupFailureText(m_config, outcome, readBack);
    // The hint is added only when it holds: the log is there, this run made it, and the wizard
    // stays open so that Cancel can still be pressed.
    if (logHeld && m_programmedLog == logNumber && !lost) {
        text += QStringLiteral("\n\n") + QString::fromUtf16(ProgramText(u"Cancel deletes the log."));
    }
    GetPromptSink().ShowBox(this, text, kMessageBoxIconError);
    return lost ? CloseForLostLine() : kStayOpen;
}

int CDlgWizardLogSetupBase::CloseForLostLine()
{
    // What the user chose is kept for the next wizard on the instrument before the wizard closes.
    KeepLastUsedEntries();
    // The test uses the flag from the start and not the edit flag, which may have turned true
    // during this run. InitConfiguration takes the kept set-up back only when it begins a new log.
    if (m_startedAsNewLog) {
        m_vesk.KeepUnfinishedLogSetup(m_config);
    }
    // As the other panels do: the main view disconnects, and the wizard does not stay over it.
    m_lineLost = true;
    TellLineLost();
    return kLineLost;
}

// Does the same saving as SaveLastUsedEntries but without a box, since the user is already being
// told about the lost line. The level entries are tried only after the log entries were saved.
void CDlgWizardLogSetupBase::KeepLastUsedEntries()
{
    ILogDataHandler* handler = GetLogDataHandlerInterface();
    if (!handler || handler->SaveLogSetupWizardData(m_config.logType, m_config) != 0) {
        return;
    }
    if (m_config.HasLevelParameter()) {
        handler->SaveLevelSetupWizardData(m_config.levelSetup);
    }
}

void CDlgWizardLogSetupBase::RefreshParentLogList()
{
    // The cast gives null when the parent is gone or is another kind of window, and the refresh is
    // then skipped.
    if (auto* panel = qobject_cast<CDlgMainLogging*>(m_parent.data())) {
        panel->RefreshLogList();
    }
}

// Checks the connection and a running log before anything is written, gets a number for a new log,
// programs site and log, and then sorts the outcome. It returns 0 on success, a positive state
// that closes the wizard, kStayOpen or -2 to keep it open, or kLineLost.
int CDlgWizardLogSetupBase::ApplyConfiguration()
{
    if (!m_vesk.IsDeviceReady()) {
        Box(this, kNotConnectedText, kMessageBoxIconError);
        return -2;
    }
    if (m_vesk.GetLastDeviceStatus() == kRunning) {
        RefreshParentLogList();
        Box(this, kAlreadyStartedText, kMessageBoxIconInformation);
        return kRunning;
    }
    // A local copy is used so that m_logNumber changes only when the log is known to be on the
    // instrument. After a Finish that failed earlier, the next one starts again from kNewLog and
    // asks for a number once more.
    uint16_t logNumber = m_logNumber;
    if (!m_editMode) {
        UnreadInstrumentValues check;
        if (const uint32_t code = m_vesk.CheckNewLogAllowed(logNumber);
            !check.FacadeRead(code, MessageText(kNoNewLogNumberText))) {
            // Nothing was written; one box says why, the facade's or, for a time-out or a garbled answer
            // that the facade keeps to itself, the wizard's. A line that no longer answers closes the
            // wizard.
            check.Tell(this);
            // An error that does not point to the line counts as an answer. Otherwise the device
            // must still be ready and not silent, and a trial read must succeed; the read comes
            // last so that it is not attempted on a line already known to be dead.
            const bool answers =
                !IsLostLineResult(code) || (m_vesk.IsDeviceReady() && !m_vesk.LineFellSilent() && [this] {
                    const InstrumentSequence sequence(
                        this, m_vesk, ProgramTextString(u"Reading back what the instrument now holds..."));
                    CMVesk::HeldLogSetup_s held;
                    return m_vesk.ReadHeldLogSetup(kNewLog, m_config, held) == 0;
                }());
            return answers ? kStayOpen : CloseForLostLine();
        }
        // Only a log not yet written gets a new identifier. An edited log, or one this run
        // reprograms on a second Finish, keeps the one in the record.
        CreateGuidString(m_config.logGuid);
    }
    // The conversion works on a local value, so the record keeps the user's number and unit for
    // the pages and a second Finish. An elevation of 100 feet is sent as 30.48 metres, while the
    // record still says 100 feet.
    double elevation = m_config.site.elevation;
    if (m_config.site.elevationUnit == kFeetUnit) {
        ConvertLengthUnits(&elevation, kFeetUnit, kMetresUnit);
    }
    const CMVesk::LogProgramming_s outcome = m_vesk.ProgramLogSetup(
        logNumber, m_config, m_config.site.name, m_config.site.latitude, m_config.site.longitude, elevation);
    // Runs before the outcome is examined, because the site may have been written even when the
    // log failed.
    if (IMainView* view = GetMainView()) {
        view->UpdateSiteCommandState();
    }
    // The log's write follows the site's: from then on an answer lost may hide a log written.
    m_finishReachedLog = m_finishReachedLog || outcome.siteWritten;
    if (outcome.logWritten) {
        // A log this run made is this run's to delete on Cancel, whatever follows; an edited log is
        // the user's. A second Finish reprograms the log instead of making another.
        if (m_startedAsNewLog) {
            m_programmedLog = logNumber;
        }
        m_logNumber = logNumber;
        m_editMode = true;
    }
    // This must stand before the general failure test, which would otherwise report the refusal as
    // a failed write. A lost line is left out here, since the state then cannot be relied on and a
    // read-back is needed.
    if (outcome.code != 0 && outcome.state == kRunning && !IsLostLineResult(outcome.code)) {
        // The instrument refused the set-up because a log runs: message 201 tells it.
        return HandleProgrammedLogState(kRunning);
    }
    if (outcome.code != 0) {
        return ReportFinishFailure(outcome, logNumber);
    }
    if (outcome.state > 0) {
        return HandleProgrammedLogState(outcome.state);
    }
    // The entries are saved only once the instrument has taken the set-up. If saving fails, the
    // log stays programmed, and the wizard still closes, with result 31.
    if (!SaveLastUsedEntries()) {
        return HandleProgrammedLogState(kEntriesNotStored);
    }
    if (m_config.scheduledStart == 1 && m_vesk.GetSoftwareBit() && m_vesk.GetLastDeviceStatus() != kRunning) {
        Box(this, kLevelReferenceReminderText, kMessageBoxIconWarning);
    }
    return 0;
}

// A missing handler counts as a failed save. The level entries are written only when the log
// entries went through, so one box covers either failure.
bool CDlgWizardLogSetupBase::SaveLastUsedEntries()
{
    ILogDataHandler* handler = GetLogDataHandlerInterface();
    bool saved = handler && handler->SaveLogSetupWizardData(m_config.logType, m_config) == 0;
    if (saved && m_config.HasLevelParameter()) {
        saved = handler->SaveLevelSetupWizardData(m_config.levelSetup) == 0;
    }
    if (!saved) {
        Box(this, kEntriesNotSavedText, kMessageBoxIconError);
    }
    return saved;
}

// Refreshes the parent's list and turns a state into a box and, where needed, a deletion. States 1
// to 4 delete the log and close the wizard with that value; other values without a branch are
// passed back unchanged. The deletions use m_logNumber, which ApplyConfiguration sets once the log
// is written.
int CDlgWizardLogSetupBase::HandleProgrammedLogState(int value)
{
    RefreshParentLogList();
    if (value >= 1 && value <= 4) {
        MessageBoxFormat(kMessageBoxIconError, kInvalidLogText, static_cast<uint32_t>(value));
        m_vesk.DeleteLog(m_logNumber);
        return value;
    }
    if (value == 5) {
        // Yes keeps the log and the wizard, so the user can change the set-up and press Finish
        // again. The other answer deletes the log and returns 5, which closes the wizard.
        if (Box(this, kExceedsMemoryText, kMessageBoxYesNo | kMessageBoxIconError) == kMessageBoxIdYes) {
            // The log exists now (edit mode): a second Finish reprograms it instead of making another.
            return kStayOpen;
        }
        m_vesk.DeleteLog(m_logNumber);
        return value;
    }
    if (value == kRunning) {
        Box(this, kAlreadyStartedText, kMessageBoxIconInformation);
    }
    return value;
}
