/*
 * Shows one oxygen calibration point at a time on a shared stabilisation page. The constructor
 * lays out the rows, the text methods describe the engine's current target, and ShowReadings fills
 * the live fields. The DO, delta and temperature go through a common helper, while the saturation
 * is read and written separately.
 */
#include "ui/calibration/CDlgWizPage_CalOlvarStep3_Calibrate.h"

#include "controls/WidgetTexts.h"
#include "foundation/TextFormat.h"
#include "services/CCalDataOlvar.h"
#include "ui/calibration/CalPageControls.h"

#include <QLineEdit>

CDlgWizPage_CalOlvarStep3_Calibrate::CDlgWizPage_CalOlvarStep3_Calibrate(CDlgWizFrame_Cal& frame,
                                                                         CCalDataOlvar& engine,
                                                                         CDlgWizPage_CalSummary& summary)
    : CDlgWizPage_CalStabilize(frame, engine, summary, ProgramTextString(u"DO Calibration - Stabilization"),
                               573),
      m_olvar(engine)
{
    const QList<QLineEdit*> fields =
        LayOutRows({2150, ProgramTextString(u"Calibration Solution (% saturation):"), kSaturationField},
                   {{2159, ProgramTextString(u"DO Reading (% saturation):"), kSaturationReadingField},
                    {2153, ProgramTextString(u"DO Reading (mgL):"), kDOField},
                    {2155, ProgramTextString(u"Delta (mgL):"), kDeltaField},
                    {2157, ProgramTextString(u"Current Temperature (C):"), kTemperatureField}});
    m_saturation = fields[0];
    m_do = fields[1];
    m_delta = fields[2];
    m_temperature = fields[3];
}

QString CDlgWizPage_CalOlvarStep3_Calibrate::SolutionText()
{
    // Stays -1 if the engine sets no target, so the text would then read "-1" and not pass for the
    // valid 0 % point.
    float target = -1.0f;
    m_olvar.GetCurrentPointTarget(target);
    // No decimals: a target of 100.0 gives "100".
    return QString::fromStdU16String(FormatTextOf(u"%1.0f", static_cast<double>(target)));
}

QString CDlgWizPage_CalOlvarStep3_Calibrate::PromptText(const QString& solution)
{
    // Only "%1" is replaced; the percent sign after it stays, so "100" gives "100% sat".
    return ProgramTextString(u"Place sensor into %1% sat solution.").arg(solution);
}

void CDlgWizPage_CalOlvarStep3_Calibrate::ShowReadings()
{
    ShowCalReading(m_olvar, 0, 3, {m_do, 4, m_temperature, m_delta, 3});
    // The grade follows the changes only: the reading beside the target shows whether the probe is in it.
    CalReading saturation;
    if (LastCalReading(m_olvar, 1, saturation)) {
        m_saturation->setText(FormatSignificantDigits(saturation.value, 4));
    }
}
