#pragma once
// The stabilisation page every calibration wizard has: for each calibration point it asks the user to
// place the sensor into the solution, shows every reading with its stability grade (red "None", yellow
// "Nominal", green "Full") and the time spent, and on Finish accepts the point. After the last point it
// commits the calibration and goes on to the summary page. The derived page says which readings it
// shows and how it names the solution.

#include "foundation/CWideString.h"
#include "ui/calibration/CDlgWizPage_CalBase.h"

#include <QElapsedTimer>
#include <QList>
#include <QTimer>

class CCalData;
class CDlgWizPage_CalSummary;
class CTWEdit;
class QLineEdit;

class CDlgWizPage_CalStabilize : public CDlgWizPage_CalBase
{
    Q_OBJECT

public:
    static constexpr int kStabilityField = 2127;
    static constexpr int kDurationField = 2143;
    static constexpr int kDurationTimer = 727;
    static constexpr uint32_t kRed = 0x0000FF;    // RGB(255, 0, 0)
    static constexpr uint32_t kYellow = 0x00FFFF; // RGB(255, 255, 0)
    static constexpr uint32_t kGreen = 0x008000;  // RGB(0, 128, 0)

    CDlgWizPage_CalStabilize(CDlgWizFrame_Cal& frame, CCalData& engine, CDlgWizPage_CalSummary& summary,
                             const QString& title, int backgroundBitmap);

    bool OnSetActive(int direction) override;
    bool OnKillActive(int direction) override;
    bool OnWizardFinish() override;

    CTWEdit& StabilityField() const { return *m_stability; }
    // The grade's text and colour.
    static uint32_t StabilityColor(int32_t grade);

protected:
    // Before the engine begins: false refuses the page (the engine stays stopped).
    virtual bool PrepareActivation() { return true; }
    // The solution of the current point for the solution field, and the prompt naming it.
    virtual QString SolutionText() = 0;
    virtual QString PromptText(const QString& solution) = 0;
    // The page's readings of the last cycle into its value fields.
    virtual void ShowReadings() = 0;
    virtual QString SummaryTitle() const = 0;
    virtual bool ReadingsWhileHidden() const { return false; }
    virtual bool EnoughReadingsWhileHidden() const { return false; }
    virtual bool BoldWithEachReading() const { return false; }
    virtual bool DisableFinishBeforeCommit() const { return false; }

    struct FieldRow
    {
        int labelId;
        QString label;
        int fieldId;
    };
    // Lays the page out: the solution row, the value rows (their read-only fields returned in order;
    // activation and Accept empty them), then the stability and the duration rows.
    QList<QLineEdit*> LayOutRows(const FieldRow& solution, std::initializer_list<FieldRow> values);

    void OnNewReading() override;
    void OnEnoughReadings() override;
    void OnStepStart() override;
    void OnCommitNow() override;

    CCalData& m_engine;

private:
    void StepStart();
    void OnDurationTimer();
    void ClearValues();

    CDlgWizPage_CalSummary& m_summary;
    QLineEdit* m_solution = nullptr;
    QList<QLineEdit*> m_values;
    CTWEdit* m_stability = nullptr;
    QLineEdit* m_duration = nullptr;
    QTimer m_timer;
    QElapsedTimer m_stopwatch;
};
