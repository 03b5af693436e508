#include "ui/calibration/CDlgWizPage_CalORPStep2.h"

#include "controls/DialogUtilities.h"
#include "controls/WidgetTexts.h"
#include "services/CCalDataPHORP.h"
#include "ui/calibration/CalPageControls.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

CDlgWizPage_CalORPStep2::CDlgWizPage_CalORPStep2(CDlgWizFrame_Cal& frame, CCalDataPHORP& engine,
                                                 CDlgWizPage_CalSummary& summary)
    : CDlgWizPage_CalStabilize(frame, engine, summary, QStringLiteral("ORP Calibration - Stabilization"),
                               574),
      m_phorp(engine)
{
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    SetSolutionField(AddRow(grid, 2151, QStringLiteral("Calibration Solution (mV):"), kSolutionField));
    m_orp = AddRow(grid, 2153, QStringLiteral("ORP Reading (mV):"), kORPField);
    m_delta = AddRow(grid, 2155, QStringLiteral("Delta (mV):"), kDeltaField);
    m_temperature = AddRow(grid, 2157, QStringLiteral("Current Temperature (C):"), kTemperatureField);
    AddStabilityRows(grid, 2161, 2163);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addStretch();
    SetValueFields({m_orp, m_delta, m_temperature});
}

QString CDlgWizPage_CalORPStep2::SolutionText()
{
    CWideString text;
    m_phorp.GetCurrentBufferText(text);
    return ToQString(text);
}

QString CDlgWizPage_CalORPStep2::PromptText(const QString& solution)
{
    return QStringLiteral("Place sensor into %1 %2 solution.")
        .arg(solution, ToQString(m_phorp.GetStandardUnitText()));
}

void CDlgWizPage_CalORPStep2::ShowReadings()
{
    CalReading reading;
    if (LastCalReading(m_phorp, 1, reading)) {
        m_orp->setText(FormatSignificantDigits(reading.value, 5));
        m_temperature->setText(FormatSignificantDigits(reading.temperature, 4));
    }
    float valueChange = 0.0f;
    float temperatureChange = 0.0f;
    if (m_phorp.GetReadingDeltas(1, valueChange, temperatureChange)) {
        m_delta->setText(FormatSignificantDigits(valueChange, 3));
    }
}
