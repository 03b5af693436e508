/*
 * Declares the pH variant of the stabilisation page, which fills in the hooks of its base class
 * and keeps pointers to the value fields it updates.
 */
#pragma once
// The stabilisation page of the pH calibration: each buffer point in turn.

#include "controls/WidgetTexts.h"
#include "ui/calibration/CDlgWizPage_CalStabilize.h"

class CCalDataPHORP;

class CDlgWizPage_CalPHStep2 : public CDlgWizPage_CalStabilize
{
    Q_OBJECT

public:
    static constexpr int kSolutionField = 2149;
    static constexpr int kMillivoltField = 2156;
    static constexpr int kDeltaField = 2139;
    static constexpr int kTemperatureField = 2160;

    CDlgWizPage_CalPHStep2(CDlgWizFrame_Cal& frame, CCalDataPHORP& engine, CDlgWizPage_CalSummary& summary);

protected:
    QString SolutionText() override;
    QString PromptText(const QString& solution) override;
    void ShowReadings() override;
    QString SummaryTitle() const override { return ProgramTextString(u"pH Calibration - Summary"); }
    // The base page drops readings while another page is active unless this returns true, so here
    // the fields are still updated while the engine is collecting.
    bool ReadingsWhileHidden() const override { return true; }

private:
    // The engine also held by the base page, kept under its pH/ORP type.
    CCalDataPHORP& m_phorp;
    QLineEdit* m_millivolts = nullptr;
    QLineEdit* m_delta = nullptr;
    QLineEdit* m_temperature = nullptr;
};
