#pragma once
// The wizard page of the Linear Average schedule (log type 2): the number of measurements to average,
// the interval between them (minutes and seconds) and the logging interval (days, hours, minutes).
// The most samples follow the instrument's version of log type 2.

#include "ui/logging/CDlgWizardLogSetupSamplingRateGeneral.h"
#include "ui/logging/SamplingPageControls.h"

class QGridLayout;
class QLineEdit;

class CDlgWizardLogSetupSamplingRateLinearAverage : public CDlgWizardLogSetupSamplingRateGeneral
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 218;
    static constexpr int kTitleLabel = 1840;
    static constexpr int kSamplesEdit = 1411;
    static constexpr int kMeasurementMinutesEdit = 1391;
    static constexpr int kMeasurementSecondsEdit = 1392;

    explicit CDlgWizardLogSetupSamplingRateLinearAverage(ILogSetupWizardHost& host,
                                                         QWidget* parent = nullptr);

    bool UpdatePage(int mode) override;

private:
    int64_t MaximumSamples() const;

    QLineEdit* m_samples;
    QLineEdit* m_measurementMinutes;
    QLineEdit* m_measurementSeconds;
    QGridLayout* m_grid;
    DaysHoursMinutesEdits m_interval;
};
