#pragma once
// The log set-up wizard: builds a log's configuration page by page and programs it into the connected
// instrument, as a new log or over the log of a number. It fills the configuration with the last used
// entries (or defaults) before the first page shows, moves between its pages by LogSetupStepMachine,
// and on Finish writes the site and the log, acts on the state the instrument gives the log and stores
// the entries for next time. exec() gives Accepted after a Finish that closed it, Rejected after
// Cancel and -1 when it could not start (the services have shown why).

#include "controls/CTWDialog.h"
#include "foundation/SystemTypes.h"
#include "services/CMVesk.h"
#include "sitedb/CLogConfigurationData_s.h"
#include "ui/logging/ILogSetupWizardHost.h"
#include "ui/logging/LogSetupStepMachine.h"

#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class CBitmapButtonEx;
class CDlgPopupSensorSetup_TDS;
class CDlgWizardLogSetupBasicInformation;
class CDlgWizardLogSetupLevelReference;
class CDlgWizardLogSetupLoggingMethod;
class CDlgWizardLogSetupMeasurementMode;
class CDlgWizardLogSetupPage;
class CDlgWizardLogSetupSamplingRateGeneral;
class CDlgWizardLogSetupSelectParameters;
class CDlgWizardLogSetupSpecificGravityMode;
class CDlgWizardLogSetupStartStop;
class CDlgWizardLogSetupSummary;
class CDlgWizardSpConductivitySetup;
class ISettings;
class QLabel;
class QStackedLayout;
class UnreadInstrumentValues;

class CDlgWizardLogSetupBase : public CTWDialog, public ILogSetupWizardHost
{
    Q_OBJECT

public:
    static constexpr uint16_t kNewLog = 0xFFFF;
    static constexpr int kTemplateId = 205;
    static constexpr int kNextButton = 1176;
    static constexpr int kBackButton = 1186;
    static constexpr int kCancelButton = 2024;
    static constexpr int kLastCancelButton = 2025;
    static constexpr int kFinishButton = 1;
    static constexpr int kBanner = 1857;
    // What Finish is writing, beside the buttons.

    using Clock = std::function<SYSTEMTIME()>;

    // A log number of kNewLog sets up a new log; any other edits that log. The clock gives the current
    // display time (GetCurrentDisplayTime when empty).
    CDlgWizardLogSetupBase(CMVesk& vesk, ISettings& settings, uint16_t logNumber, QWidget* parent = nullptr,
                           Clock clock = {});
    ~CDlgWizardLogSetupBase() override;

    int exec() override;

    // ILogSetupWizardHost
    CMVesk& Vesk() override { return m_vesk; }
    ISettings& Settings() override { return m_settings; }
    SYSTEMTIME Now() override;
    bool IsEditMode() const override { return m_editMode; }
    uint16_t GetLogNumber() const override { return m_logNumber; }
    int LoadLastUsedEntries(int index) override;
    int LoadLevelSetupEntries(CLevelConfigurationData_s& record) override;
    void EndWizard(int result) override;

    // Next, Back, Finish and Cancel as the buttons run them.
    void OnNext();
    void OnBack();
    void OnFinish();
    void OnCancelWizard();
    // 0 or more when the log was programmed (or the outcome closes the wizard), negative to stay open.
    int ApplyConfiguration();
    // A Finish of this run reached the log in the instrument (the log may be written, though a step
    // after failed) and the line still answers: the instrument's logs may differ from before the run.
    bool MayHaveChangedLogs() const { return m_finishReachedLog && !m_lineLost; }

    LogSetupStep GetStep() const { return m_step; }
    CLogConfigurationData_s& Configuration() { return m_config; }
    // The page widget of a step (the current sampling page for step 4).
    QWidget* PageOfStep(LogSetupStep step) const;
    CDlgWizardLogSetupSamplingRateGeneral* SamplingPage(uint16_t logType) const;

    bool PreTranslateMessage(QWidget* receiver, QEvent* event) override;

protected:
    bool OnInitDialog() override;
    void reject() override;

private:
    // The configuration to start from; false when the instrument could not give it (told in reads).
    bool InitConfiguration(UnreadInstrumentValues& reads);
    void SetDefaultStartStopTimes();
    void SetCommonDefaults();
    void CreatePages();
    void CreateButtons();
    void SelectMethodSettings(uint16_t logType);
    LogSetupFacts Facts() const;
    bool UpdatePageOfStep(LogSetupStep step, int mode);
    bool FocusPageOfStep(LogSetupStep step);
    void Move(const LogSetupMove& move, bool back);
    void ShowPage(LogSetupStep step);
    void HideAllPages();
    void UpdateButtons(int mode);
    int HandleProgrammedLogState(int value);
    // One box: the failing step with its code and what the instrument now holds as read back from it
    // (or that its set-up is unknown); kLineLost when the line is gone (the entries are kept and the
    // main view is told), else kStayOpen.
    int ReportFinishFailure(const CMVesk::LogProgramming_s& outcome, uint16_t logNumber);
    // Stores the entries for the next wizard without a box: the wizard closes without the instrument.
    void KeepLastUsedEntries();
    // Keeps the entries and tells the main view that the line is lost; kLineLost.
    int CloseForLostLine();
    bool SaveLastUsedEntries();
    void RefreshParentLogList();

    CMVesk& m_vesk;
    ISettings& m_settings;
    Clock m_clock;
    CLogConfigurationData_s m_config;
    QPointer<QWidget> m_parent;
    bool m_editMode;
    const bool m_startedAsNewLog;
    uint16_t m_logNumber;
    // The log this run programmed; only that one may Cancel delete.
    uint16_t m_programmedLog = kNewLog;
    LogSetupStep m_step = kStepBasicInformation;
    bool m_finishReachedLog = false;
    bool m_lineLost = false;
    bool m_initFailed = false;
    bool m_initialising = false;
    std::optional<int> m_endedDuringInit;

    QStackedLayout* m_pages = nullptr;
    CDlgWizardLogSetupBasicInformation* m_basicInformation = nullptr;
    CDlgWizardLogSetupSelectParameters* m_selectParameters = nullptr;
    CDlgWizardLogSetupLoggingMethod* m_loggingMethod = nullptr;
    std::array<CDlgWizardLogSetupSamplingRateGeneral*, 6> m_samplingPages{};
    CDlgWizardLogSetupSamplingRateGeneral* m_samplingPage = nullptr;
    CDlgWizardLogSetupStartStop* m_startStop = nullptr;
    CDlgWizardLogSetupMeasurementMode* m_measurementMode = nullptr;
    CDlgWizardLogSetupSpecificGravityMode* m_specificGravity = nullptr;
    CDlgWizardLogSetupLevelReference* m_levelReference = nullptr;
    CDlgWizardLogSetupSummary* m_summary = nullptr;
    CDlgWizardSpConductivitySetup* m_specificConductance = nullptr;
    CDlgPopupSensorSetup_TDS* m_tdsFactor = nullptr;

    CBitmapButtonEx* m_next = nullptr;
    CBitmapButtonEx* m_back = nullptr;
    CBitmapButtonEx* m_cancel = nullptr;
    CBitmapButtonEx* m_lastCancel = nullptr;
    CBitmapButtonEx* m_finish = nullptr;
};
