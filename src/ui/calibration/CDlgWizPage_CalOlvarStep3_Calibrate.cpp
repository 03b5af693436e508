#include "ui/calibration/CDlgWizPage_CalOlvarStep3_Calibrate.h"

#include "controls/DialogUtilities.h"
#include "foundation/TextFormat.h"
#include "services/CCalDataOlvar.h"
#include "ui/calibration/CalPageControls.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

CDlgWizPage_CalOlvarStep3_Calibrate::CDlgWizPage_CalOlvarStep3_Calibrate(CDlgWizFrame_Cal& frame,
                                                                         CCalDataOlvar& engine,
                                                                         CDlgWizPage_CalSummary& summary)
    : CDlgWizPage_CalStabilize(frame, engine, summary, QStringLiteral("DO Calibration - Stabilization"), 573),
      m_olvar(engine)
{
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    SetSolutionField(
        AddRow(grid, 2150, QStringLiteral("Calibration Solution (% saturation):"), kSaturationField));
    m_do = AddRow(grid, 2153, QStringLiteral("DO Reading (mgL):"), kDOField);
    m_delta = AddRow(grid, 2155, QStringLiteral("Delta (mgL):"), kDeltaField);
    m_temperature = AddRow(grid, 2157, QStringLiteral("Current Temperature (C):"), kTemperatureField);
    AddStabilityRows(grid, 2161, 2163);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addStretch();
    SetValueFields({m_do, m_delta, m_temperature});
}

QString CDlgWizPage_CalOlvarStep3_Calibrate::SolutionText()
{
    float target = -1.0f;
    m_olvar.GetCurrentPointTarget(target);
    return QString::fromStdU16String(FormatTextOf(u"%1.0f", static_cast<double>(target)));
}

QString CDlgWizPage_CalOlvarStep3_Calibrate::PromptText(const QString& solution)
{
    return QStringLiteral("Place sensor into %1% sat solution.").arg(solution);
}

void CDlgWizPage_CalOlvarStep3_Calibrate::ShowReadings()
{
    CalReading reading;
    if (LastCalReading(m_olvar, 0, reading)) {
        m_do->setText(FormatSignificantDigits(reading.value, 4));
        m_temperature->setText(FormatSignificantDigits(reading.temperature, 4));
    }
    float valueChange = 0.0f;
    float temperatureChange = 0.0f;
    if (m_olvar.GetReadingDeltas(3, valueChange, temperatureChange)) {
        m_delta->setText(FormatSignificantDigits(valueChange, 3));
    }
}
