/*
 * Supplies the pH-specific parts of the stabilisation page: its rows, the name of the current
 * buffer, the prompt and the readings. The base page drives the sequence and calls these overrides
 * as each point starts and as readings arrive.
 */
#include "ui/calibration/CDlgWizPage_CalPHStep2.h"

#include "controls/WidgetTexts.h"
#include "services/CCalDataPHORP.h"
#include "ui/calibration/CalPageControls.h"

#include <QLineEdit>

CDlgWizPage_CalPHStep2::CDlgWizPage_CalPHStep2(CDlgWizFrame_Cal& frame, CCalDataPHORP& engine,
                                               CDlgWizPage_CalSummary& summary)
    : CDlgWizPage_CalStabilize(frame, engine, summary, ProgramTextString(u"pH Calibration - Stabilization"),
                               574),
      m_phorp(engine)
{
    const QList<QLineEdit*> fields =
        LayOutRows({2154, ProgramTextString(u"Calibration Solution (pH):"), kSolutionField},
                   {{2151, ProgramTextString(u"pH Reading (mV):"), kMillivoltField},
                    {2153, ProgramTextString(u"Delta (mV)"), kDeltaField},
                    {2155, ProgramTextString(u"Current Temperature (C):"), kTemperatureField}});
    // LayOutRows returns the value fields in the order of the rows above and leaves out the
    // solution field, so changing the order of the rows means changing these indexes.
    m_millivolts = fields[0];
    m_delta = fields[1];
    m_temperature = fields[2];
}

QString CDlgWizPage_CalPHStep2::SolutionText()
{
    CWideString text;
    m_phorp.GetCurrentBufferText(text);
    return ToQString(text);
}

QString CDlgWizPage_CalPHStep2::PromptText(const QString& solution)
{
    return ProgramTextString(u"Place sensor into %1 solution.").arg(solution);
}

void CDlgWizPage_CalPHStep2::ShowReadings()
{
    ShowCalReading(m_phorp, 4, 4, {m_millivolts, 5, m_temperature, m_delta, 4});
}
