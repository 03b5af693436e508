#pragma once
// The wizard page of how the log starts (at once or at a scheduled time), how it stops (never, or at a
// scheduled time given as a date or as a duration from the start) and whether it overwrites its oldest
// data when the memory is full. A scheduled stop needs a scheduled start and is never offered for a Step
// Linear log; only Linear and Linear Average logs offer the overwrite.

#include "sitedb/COleDateTime.h"
#include "ui/logging/CDlgWizardLogSetupPage.h"

#include <cstdint>

class CDateTimeCtrlEx;
class QCheckBox;
class QLineEdit;
class QRadioButton;

class CDlgWizardLogSetupStartStop : public CDlgWizardLogSetupPage
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 222;
    static constexpr int kBackgroundBitmap = 244;
    static constexpr int kStartManual = 1537;
    static constexpr int kStartScheduled = 1551;
    static constexpr int kStartPicker = 1328;
    static constexpr int kStopNone = 1544;
    static constexpr int kStopScheduled = 1552;
    static constexpr int kStopPicker = 1330;
    static constexpr int kDurationGroup = 1742;
    static constexpr int kDaysEdit = 1369;
    static constexpr int kHoursEdit = 1370;
    static constexpr int kMinutesEdit = 1371;
    static constexpr int kWrapCheck = 1262;
    // Up to five digits and a sign.
    static constexpr int kDurationLength = 6;

    explicit CDlgWizardLogSetupStartStop(ILogSetupWizardHost& host, QWidget* parent = nullptr);

    bool UpdatePage(int mode) override;

    void OnStartManual();
    void OnStartScheduled();
    void OnStopNone();
    void OnStopScheduled();
    void UpdateDurationFromTimes();
    void UpdateStopFromDuration();

    // The allowed range of a scheduled start, and the latest scheduled stop.
    static COleDateTime EarliestStart();
    static COleDateTime LatestTime();

private:
    void UpdateStopControls(bool scheduledStart, uint16_t logType);
    void UpdateWrapOption(uint16_t logType);
    void ReadControls();
    void WriteControls();
    void OnDurationChange();
    void Refuse(QWidget* focus);

    QRadioButton* m_startManual = nullptr;
    QRadioButton* m_startScheduled = nullptr;
    CDateTimeCtrlEx* m_startPicker = nullptr;
    QRadioButton* m_stopNone = nullptr;
    QRadioButton* m_stopScheduled = nullptr;
    CDateTimeCtrlEx* m_stopPicker = nullptr;
    QLineEdit* m_days = nullptr;
    QLineEdit* m_hours = nullptr;
    QLineEdit* m_minutes = nullptr;
    QCheckBox* m_wrap = nullptr;

    COleDateTime m_startTime;
    COleDateTime m_stopTime;
    // As typed: a part may hold a fraction ("7,25" days).
    double m_durationDays = 0;
    double m_durationHours = 0;
    double m_durationMinutes = 0;
};
