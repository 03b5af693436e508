#include "ui/calibration/CDlgWizPage_CalCondStep2.h"

#include "controls/ControlIds.h"
#include "controls/DialogUtilities.h"
#include "controls/WidgetTexts.h"
#include "services/CCalDataConductivity.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

CDlgWizPage_CalCondStep2::CDlgWizPage_CalCondStep2(CDlgWizFrame_Cal& frame, CCalDataConductivity& engine,
                                                   CDlgWizPage_CalSummary& summary)
    : CDlgWizPage_CalStabilize(frame, engine, summary,
                               QStringLiteral("Conductivity Calibration - Stabilization"), 575),
      m_conductivity(engine)
{
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    SetSolutionField(AddRow(grid, 2149, QStringLiteral("Calibration Solution:"), kSolutionField));
    m_value = AddRow(grid, kConductivityLabel, QStringLiteral("Specific Conductivity (\u00b5S/cm ):"),
                     kConductivityField);
    m_delta = AddRow(grid, 2153, QStringLiteral("Delta (\u00b5S/cm):"), kDeltaField);
    m_temperature = AddRow(grid, 2155, QStringLiteral("Current Temperature (C):"), kTemperatureField);
    m_newCellConstant = AddRow(grid, 2157, QStringLiteral("New Cell Constant:"), kNewCellConstantField);
    m_originalCellConstant =
        AddRow(grid, 2159, QStringLiteral("Original Cell Constant:"), kOriginalCellConstantField);
    AddStabilityRows(grid, 2161, 2163);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addStretch();
    SetValueFields({m_value, m_delta, m_temperature, m_newCellConstant, m_originalCellConstant});
}

bool CDlgWizPage_CalCondStep2::PrepareActivation()
{
    const float reference = m_conductivity.GetStandardReferenceTemperature();
    QString at;
    if (reference == 25.0f) {
        at = QStringLiteral("@ 25\u00b0 C");
    } else if (reference == 20.0f) {
        at = QStringLiteral("@ 20\u00b0 C");
    } else {
        return false;
    }
    FindControl<QLabel>(this, kConductivityLabel)
        ->setText(QStringLiteral("Specific Conductivity (\u00b5S/cm %1):").arg(at));
    return true;
}

QString CDlgWizPage_CalCondStep2::SolutionText()
{
    CWideString description;
    m_conductivity.GetStandardDescription(description);
    return ToQString(description);
}

QString CDlgWizPage_CalCondStep2::PromptText(const QString& solution)
{
    return QStringLiteral("Place sensor into %1 solution.").arg(solution);
}

void CDlgWizPage_CalCondStep2::ShowReadings()
{
    float value = 0.0f;
    float temperature = 0.0f;
    uint16_t status = 0;
    uint16_t unit = 0;
    uint16_t temperatureStatus = 0;
    uint16_t temperatureUnit = 0;
    float valueChange = 0.0f;
    float temperatureChange = 0.0f;
    if (m_conductivity.GetLastReadings(0, value, status, unit, temperature, temperatureStatus,
                                       temperatureUnit)) {
        m_value->setText(FormatSignificantDigits(value, 6));
        m_temperature->setText(FormatSignificantDigits(temperature, 4));
    }
    if (m_conductivity.GetReadingDeltas(0, valueChange, temperatureChange)) {
        m_delta->setText(FormatSignificantDigits(valueChange, 4));
    }
    m_newCellConstant->setText(FormatSignificantDigits(m_conductivity.GetNewCellConstant(), 4));
    m_originalCellConstant->setText(FormatSignificantDigits(m_conductivity.GetCurrentCellConstant(), 4));
}
