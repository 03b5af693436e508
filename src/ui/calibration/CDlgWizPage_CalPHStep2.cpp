#include "ui/calibration/CDlgWizPage_CalPHStep2.h"

#include "controls/DialogUtilities.h"
#include "controls/WidgetTexts.h"
#include "services/CCalDataPHORP.h"
#include "ui/calibration/CalPageControls.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

CDlgWizPage_CalPHStep2::CDlgWizPage_CalPHStep2(CDlgWizFrame_Cal& frame, CCalDataPHORP& engine,
                                               CDlgWizPage_CalSummary& summary)
    : CDlgWizPage_CalStabilize(frame, engine, summary, QStringLiteral("pH Calibration - Stabilization"), 574),
      m_phorp(engine)
{
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    SetSolutionField(AddRow(grid, 2154, QStringLiteral("Calibration Solution (pH):"), kSolutionField));
    m_millivolts = AddRow(grid, 2151, QStringLiteral("pH Reading (mV):"), kMillivoltField);
    m_delta = AddRow(grid, 2153, QStringLiteral("Delta (mV)"), kDeltaField);
    m_temperature = AddRow(grid, 2155, QStringLiteral("Current Temperature (C):"), kTemperatureField);
    AddStabilityRows(grid, 2161, 2163);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addStretch();
    SetValueFields({m_millivolts, m_delta, m_temperature});
}

QString CDlgWizPage_CalPHStep2::SolutionText()
{
    CWideString text;
    m_phorp.GetCurrentBufferText(text);
    return ToQString(text);
}

QString CDlgWizPage_CalPHStep2::PromptText(const QString& solution)
{
    return QStringLiteral("Place sensor into %1 solution.").arg(solution);
}

void CDlgWizPage_CalPHStep2::ShowReadings()
{
    CalReading reading;
    if (LastCalReading(m_phorp, 4, reading)) {
        m_millivolts->setText(FormatSignificantDigits(reading.value, 5));
        m_temperature->setText(FormatSignificantDigits(reading.temperature, 4));
    }
    float valueChange = 0.0f;
    float temperatureChange = 0.0f;
    if (m_phorp.GetReadingDeltas(4, valueChange, temperatureChange)) {
        m_delta->setText(FormatSignificantDigits(valueChange, 4));
    }
}
