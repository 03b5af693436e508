#pragma once
// The stabilisation page of the conductivity calibration: one point in the chosen standard, with the
// specific conductivity, its change, the temperature and the cell constant before and after.

#include "controls/WidgetTexts.h"
#include "ui/calibration/CDlgWizPage_CalStabilize.h"

class CCalDataConductivity;

class CDlgWizPage_CalCondStep2 : public CDlgWizPage_CalStabilize
{
    Q_OBJECT

public:
    static constexpr int kSolutionField = 2150;
    static constexpr int kConductivityField = 2152;
    static constexpr int kDeltaField = 2154;
    static constexpr int kTemperatureField = 2072;
    static constexpr int kNewCellConstantField = 2158;
    static constexpr int kOriginalCellConstantField = 2160;
    static constexpr int kConductivityLabel = 2151;

    CDlgWizPage_CalCondStep2(CDlgWizFrame_Cal& frame, CCalDataConductivity& engine,
                             CDlgWizPage_CalSummary& summary);

protected:
    bool PrepareActivation() override;
    QString SolutionText() override;
    QString PromptText(const QString& solution) override;
    void ShowReadings() override;
    QString SummaryTitle() const override { return ProgramTextString(u"Conductivity Calibration - Summary"); }

private:
    CCalDataConductivity& m_conductivity;
    QLineEdit* m_value = nullptr;
    QLineEdit* m_delta = nullptr;
    QLineEdit* m_temperature = nullptr;
    QLineEdit* m_newCellConstant = nullptr;
    QLineEdit* m_originalCellConstant = nullptr;
};
