/*
 * Supplies what the shared stabilisation page leaves to a derived page: the texts, the display of
 * readings and two fixed yes-or-no choices.
 */
#pragma once
// The stabilisation page of the ORP calibration: the one ORP point.

#include "controls/WidgetTexts.h"
#include "ui/calibration/CDlgWizPage_CalStabilize.h"

class CCalDataPHORP;

class CDlgWizPage_CalORPStep2 : public CDlgWizPage_CalStabilize
{
    Q_OBJECT

public:
    static constexpr int kSolutionField = 2149;
    static constexpr int kORPField = 2150;
    static constexpr int kDeltaField = 2139;
    static constexpr int kTemperatureField = 2072;

    CDlgWizPage_CalORPStep2(CDlgWizFrame_Cal& frame, CCalDataPHORP& engine, CDlgWizPage_CalSummary& summary);

protected:
    QString SolutionText() override;
    QString PromptText(const QString& solution) override;
    void ShowReadings() override;
    QString SummaryTitle() const override { return ProgramTextString(u"ORP Calibration - Summary"); }
    bool ReadingsWhileHidden() const override { return true; }
    bool BoldWithEachReading() const override { return true; }

private:
    // Not owned: the engine must outlive the page.
    CCalDataPHORP& m_phorp;
    // The three fields are null until the constructor body has laid out the rows, so ShowReadings
    // must not run before that.
    QLineEdit* m_orp = nullptr;
    QLineEdit* m_delta = nullptr;
    QLineEdit* m_temperature = nullptr;
};
