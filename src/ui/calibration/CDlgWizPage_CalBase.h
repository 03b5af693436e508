#pragma once
// The base of the calibration wizards' pages: the frame's title while the page is active, the engine
// messages the frame hands on (an engine error on the active page ends the calibration), and the
// filter of the pages' number fields.

#include "controls/CDlgWizardPage.h"

#include <QString>

#include <cstdint>
#include <functional>

class CDlgWizFrame_Cal;
class QLineEdit;

class CDlgWizPage_CalBase : public CDlgWizardPage
{
    Q_OBJECT

public:
    static constexpr int kHintLabel = 2145;

    CDlgWizPage_CalBase(CDlgWizFrame_Cal& frame, const QString& title, int backgroundBitmap);

    const QString& Title() const { return m_title; }
    void SetTitle(const QString& title) { m_title = title; }

    // One engine message (WM_CALDATA_...), on the user-interface thread.
    void OnCalMessage(uint32_t message);

    // The rules of a number field: a leading minus, a decimal sign, the most characters.
    struct NumberRules
    {
        bool allowNegative;
        bool allowDecimal;
        unsigned maximumLength;
    };
    // Keeps the field's text a number by its rules as the user types; then `changed` runs.
    void FilterNumberField(QLineEdit* edit, NumberRules rules);

    // A set-up page's rule for Next; the stabilisation and summary pages never ask it.
    virtual bool CanGoNext() const { return true; }
    // What the instrument holds of a value the page wrote at once and told unknown (its answer and
    // read-back were lost), read back again for the closing box of a wizard whose line answers again;
    // empty when the page left nothing unknown.
    virtual QString ReadBackUnknownWrite() { return {}; }

protected:
    virtual void OnNewReading() {}
    virtual void OnEnoughReadings() {}
    virtual void OnStepStart() {}
    virtual void OnCommitNow() {}
    // "Error occurred.\nTerminating calibration." and the wizard cancelled, on the active page.
    virtual void OnCalError();
    // Hands the number field's accepted text to the page.
    virtual void OnNumberFieldChanged(QLineEdit* /*edit*/) {}

    bool OnInitDialog() override;
    bool IsActivePage() const;
    void ShowFrameTitle();
    // On activation of a page that sets a calibration up: the frame's title, and Cancel the only button
    // on.
    void ShowSetupPageButtons();
    CDlgWizFrame_Cal& Frame() const { return m_calFrame; }
    // An information, error or question box over the page through the prompt seam.
    int Box(const QString& text, uint32_t style) const;
    // The calibration's one closing error box, then the wizard cancelled; nothing when it is ending
    // already (a commit's failure and the reading thread's error after it give one box). Without a
    // connection the main view's lost-line box is the one: the wizard closes without its own.
    void EndCalibration(const QString& text);
    // While the page is active, Next follows CanGoNext.
    void UpdateNext();
    // Asks before restoring the calibration defaults of the sensor named ("the conductivity sensor") and
    // on Yes restores them under the wait cursor; a failure is shown. True once restored.
    bool ConfirmRestoreDefaults(const QString& sensorName, const std::function<uint32_t()>& restore);

private:
    CDlgWizFrame_Cal& m_calFrame;
    QString m_title;
    int m_backgroundBitmap;
};

// The fixed size of every calibration page (96-dpi pixels).
inline constexpr int kCalPageWidth = 600;
inline constexpr int kCalPageHeight = 360;
