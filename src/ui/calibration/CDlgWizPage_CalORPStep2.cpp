/*
 * Fills in the ORP side of a shared stabilisation page. The constructor lays out the rows and
 * keeps their fields; the overridden methods then take the solution text, the prompt and the
 * readings from one engine. That engine goes to the base class and is also kept here for the
 * page's own calls.
 */
#include "ui/calibration/CDlgWizPage_CalORPStep2.h"

#include "controls/WidgetTexts.h"
#include "services/CCalDataPHORP.h"
#include "ui/calibration/CalPageControls.h"

#include <QLineEdit>

CDlgWizPage_CalORPStep2::CDlgWizPage_CalORPStep2(CDlgWizFrame_Cal& frame, CCalDataPHORP& engine,
                                                 CDlgWizPage_CalSummary& summary)
    : CDlgWizPage_CalStabilize(frame, engine, summary, ProgramTextString(u"ORP Calibration - Stabilization"),
                               574),
      m_phorp(engine)
{
    const QList<QLineEdit*> fields =
        LayOutRows({2151, ProgramTextString(u"Calibration Solution (mV):"), kSolutionField},
                   {{2153, ProgramTextString(u"ORP Reading (mV):"), kORPField},
                    {2155, ProgramTextString(u"Delta (mV):"), kDeltaField},
                    {2157, ProgramTextString(u"Current Temperature (C):"), kTemperatureField}});
    m_orp = fields[0];
    m_delta = fields[1];
    m_temperature = fields[2];
}

QString CDlgWizPage_CalORPStep2::SolutionText()
{
    CWideString text;
    m_phorp.GetCurrentBufferText(text);
    return ToQString(text);
}

QString CDlgWizPage_CalORPStep2::PromptText(const QString& solution)
{
    // Both texts go in with one arg call, so a "%2" inside the solution's text would not be taken
    // for the unit's place.
    return ProgramTextString(u"Place sensor into %1 %2 solution.")
        .arg(solution, ToQString(m_phorp.GetStandardUnitText()));
}

void CDlgWizPage_CalORPStep2::ShowReadings()
{
    ShowCalReading(m_phorp, 1, 1, {m_orp, 5, m_temperature, m_delta, 3});
}
