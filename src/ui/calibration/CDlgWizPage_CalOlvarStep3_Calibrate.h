/*
 * Connects the shared stabilisation page to the oxygen engine: it supplies the target and prompt
 * texts, puts readings into four fields and answers the base class's yes-or-no questions with
 * fixed values.
 */
#pragma once
// The stabilisation page of the optical dissolved-oxygen calibration: each saturation point in turn.

#include "controls/WidgetTexts.h"
#include "ui/calibration/CDlgWizPage_CalStabilize.h"

class CCalDataOlvar;

class CDlgWizPage_CalOlvarStep3_Calibrate : public CDlgWizPage_CalStabilize
{
    Q_OBJECT

public:
    static constexpr int kSaturationField = 2077;
    static constexpr int kDOField = 2151;
    static constexpr int kDeltaField = 2152;
    static constexpr int kTemperatureField = 2149;
    // The live saturation beside the point's target.
    static constexpr int kSaturationReadingField = 2158;

    CDlgWizPage_CalOlvarStep3_Calibrate(CDlgWizFrame_Cal& frame, CCalDataOlvar& engine,
                                        CDlgWizPage_CalSummary& summary);

protected:
    QString SolutionText() override;
    QString PromptText(const QString& solution) override;
    void ShowReadings() override;
    QString SummaryTitle() const override { return ProgramTextString(u"DO Calibration - Summary"); }
    bool EnoughReadingsWhileHidden() const override { return true; }
    bool BoldWithEachReading() const override { return true; }
    bool DisableFinishBeforeCommit() const override { return true; }

private:
    // Also passed to the base, and kept here for the target and saturation calls; not owned, so it
    // must outlive the page.
    CCalDataOlvar& m_olvar;
    // Holds the live saturation, with the id kSaturationReadingField; kSaturationField is the id
    // of the target's field.
    QLineEdit* m_saturation = nullptr;
    QLineEdit* m_do = nullptr;
    QLineEdit* m_delta = nullptr;
    QLineEdit* m_temperature = nullptr;
};
