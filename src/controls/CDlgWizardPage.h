#pragma once
// One page of a wizard: an embedded dialog that the frame shows, hides and asks before the active page
// changes and before the wizard finishes or is cancelled. Alt+Left, Alt+Right, Esc and Alt+Enter inside a
// page press Back, Next, Cancel and Finish of its frame, each only while that button is enabled.

#include "controls/CTWDialog.h"
#include "controls/WizardIds.h"

class CTWDlgWizardFrame;

class CDlgWizardPage : public CTWDialog
{
    Q_OBJECT

public:
    explicit CDlgWizardPage(QWidget* parent = nullptr);
    ~CDlgWizardPage() override;

    // The page protocol; every answer is TRUE unless a page says otherwise.
    virtual bool OnSetActive(int direction);  // the page has just become active; the answer is ignored
    virtual bool OnKillActive(int direction); // FALSE keeps the page active
    virtual bool OnWizardNext();              // FALSE: Next does nothing
    virtual bool OnWizardBack();              // FALSE: Back does nothing
    virtual bool QueryCancel();               // FALSE refuses Cancel
    virtual bool QueryFinish();               // FALSE refuses Finish
    virtual bool OnWizardFinish();            // for derived frames, before closing with Finish
    virtual bool OnWizardCancel();            // for derived frames, before closing with Cancel

    bool PreTranslateMessage(QWidget* receiver, QEvent* event) override;

    CTWDlgWizardFrame* GetWizardFrame() const { return m_frame; }
    // A skipped page is passed over by navigation and not asked by Finish or Cancel.
    void SetSkip(bool skip) { m_skip = skip; }
    bool IsSkipped() const { return m_skip; }

    // The frame's buttons, each only while the page has a frame with a window.
    void EnableNextButton();
    void DisableNextButton();
    void EnableBackButton();
    void DisableBackButton();
    void EnableFinishButton();
    void DisableFinishButton();
    void EnableCancelButton();
    void DisableCancelButton();

private:
    friend class CTWDlgWizardFrame;

    void CallFrame(void (CTWDlgWizardFrame::*operation)());

    bool m_skip = false;
    CTWDlgWizardFrame* m_frame = nullptr;
};
