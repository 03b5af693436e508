/*
 * Shows the engine's live figures while the sensor settles in the chosen solution. The base class
 * gets the rows, the texts and the title from here, and PrepareActivation puts the reference
 * temperature, set in the engine beforehand, into the conductivity label. ShowReadings then fills
 * the fields from the engine.
 */
#include "ui/calibration/CDlgWizPage_CalCondStep2.h"

#include "controls/ControlIds.h"
#include "controls/DialogUtilities.h"
#include "controls/WidgetTexts.h"
#include "services/CCalDataConductivity.h"
#include "ui/calibration/CalPageControls.h"

#include <QLabel>

CDlgWizPage_CalCondStep2::CDlgWizPage_CalCondStep2(CDlgWizFrame_Cal& frame, CCalDataConductivity& engine,
                                                   CDlgWizPage_CalSummary& summary)
    : CDlgWizPage_CalStabilize(frame, engine, summary,
                               ProgramTextString(u"Conductivity Calibration - Stabilization"), 575),
      m_conductivity(engine)
{
    // The fields come back in the order of the rows in the second list, so the indices below must
    // change with it. The solution field, passed apart, is not among them.
    const QList<QLineEdit*> fields =
        LayOutRows({2149, ProgramTextString(u"Calibration Solution:"), kSolutionField},
                   {{kConductivityLabel, SpecificConductivityLabel(QString()), kConductivityField},
                    {2153, ProgramTextString(u"Delta (\u00b5S/cm):"), kDeltaField},
                    {2155, ProgramTextString(u"Current Temperature (C):"), kTemperatureField},
                    {2157, ProgramTextString(u"New Cell Constant:"), kNewCellConstantField},
                    {2159, ProgramTextString(u"Original Cell Constant:"), kOriginalCellConstantField}});
    m_value = fields[0];
    m_delta = fields[1];
    m_temperature = fields[2];
    m_newCellConstant = fields[3];
    m_originalCellConstant = fields[4];
}

// Only 20 and 25 have a label text; with another reference the result is false and the label is
// left alone.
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
    FindControl<QLabel>(this, kConductivityLabel)->setText(SpecificConductivityLabel(at));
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
    return ProgramTextString(u"Place sensor into %1 solution.").arg(solution);
}

// Value and temperature belong to reading 0. Both cell constants are asked of the engine anew on
// each call.
void CDlgWizPage_CalCondStep2::ShowReadings()
{
    ShowCalReading(m_conductivity, 0, 0, {m_value, 6, m_temperature, m_delta, 4});
    m_newCellConstant->setText(FormatSignificantDigits(m_conductivity.GetNewCellConstant(), 4));
    m_originalCellConstant->setText(FormatSignificantDigits(m_conductivity.GetCurrentCellConstant(), 4));
}
