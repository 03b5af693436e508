#pragma once
// The wizard page of the Step Linear schedule (log type 4): up to 10 steps, each a duration and a log
// interval, edited one at a time (Update writes the chosen step or appends the new one, Delete removes
// the last row) and shown as a schedule list. A step of duration 0 lasts to the end of the log, so no
// step can follow it. With logarithmic sampling (log type 4 at version 2 or more) each interval is the
// linear rate at the end of its step, in whole minutes.

#include "logfile/CTWLogFileCfg.h"
#include "ui/logging/CDlgWizardLogSetupSamplingRateGeneral.h"

#include <cstdint>

class CComboBoxExt;
class CListCtrlEx;
class CUpDownControl;
class QCheckBox;
class QLineEdit;

class CDlgWizardLogSetupSamplingRateStepLinear : public CDlgWizardLogSetupSamplingRateGeneral
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 220;
    static constexpr int kTitleLabel = 1786;
    static constexpr int kStepList = 1306;
    static constexpr int kUnitList = 1307;
    static constexpr int kDaysEdit = 1360;
    static constexpr int kHoursEdit = 1388;
    static constexpr int kMinutesEdit = 1406;
    static constexpr int kIntervalEdit = 1390;
    static constexpr int kIntervalLabel = 1845;
    static constexpr int kUpdateButton = 1217;
    static constexpr int kLogarithmicBox = 1264;
    static constexpr int kScheduleList = 1475;
    static constexpr int kMaxSteps = 10;

    explicit CDlgWizardLogSetupSamplingRateStepLinear(ILogSetupWizardHost& host, QWidget* parent = nullptr);

    bool UpdatePage(int mode) override;
    // The Update button: checks the step's entries and writes the selected or the new step.
    void OnUpdate();
    // The Delete key on the schedule list: removes the last step when its row is selected.
    void DeleteSelectedStep();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillStepList(bool noNewStep);
    void ShowSelectedStep();
    void ApplyUnitRange();
    void RebuildRows();
    void WriteRow(int row, const LogIntervalSetting& step);
    void OnLogarithmicClicked();
    void FillUnits(bool logarithmic);
    bool SomeStepLastsToTheEnd() const;

    uint32_t m_fastestMs;
    bool m_logarithmic = false;
    bool m_filled = false;
    CComboBoxExt* m_steps;
    CComboBoxExt* m_units;
    QLineEdit* m_days;
    QLineEdit* m_hours;
    QLineEdit* m_minutes;
    QLineEdit* m_interval;
    CUpDownControl* m_intervalUpDown;
    QCheckBox* m_logarithmicBox;
    CListCtrlEx* m_schedule;
};
