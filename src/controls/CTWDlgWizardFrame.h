#pragma once
// A wizard: one frame that shows one of its pages at a time above the shaded button band with Back,
// Next, Finish and Cancel, and drives the page protocol. Finish and Cancel (also Esc and the close box)
// are first agreed by every page; the first page that refuses is shown and the wizard stays open. The
// frame does not own its pages. A derived wizard adds the pages and loads the button bitmaps.

#include "controls/CBitmapButtonEx.h"
#include "controls/CTWDialog.h"
#include "controls/WizardIds.h"

#include <QList>

class CDlgWizardPage;

class CTWDlgWizardFrame : public CTWDialog
{
    Q_OBJECT

public:
    explicit CTWDlgWizardFrame(QWidget* parent = nullptr);
    // Hands the pages back to their owner.
    ~CTWDlgWizardFrame() override;

    virtual bool CanFinish();
    virtual bool CanCancel();

    // Appends the page; once the frame has a window the page is attached and the frame laid out at once.
    bool AddPage(CDlgWizardPage* page);
    bool SetActivePage(CDlgWizardPage* page, int direction);
    bool SetActivePageByIndex(int index, int direction);
    CDlgWizardPage* GetActivePage() const { return m_activePage; }
    int GetPageIndex(const CDlgWizardPage* page) const;
    // Back while an earlier page exists, Next while a later one does, Finish only without a later one.
    void UpdateButtons();
    void SetWrapAround(bool on) { m_wrapAround = on; }

    void EnableNextButton();
    void DisableNextButton();
    void EnableBackButton();
    void DisableBackButton();
    void EnableFinishButton();
    void DisableFinishButton();
    void EnableCancelButton();
    void DisableCancelButton();

    CBitmapButtonEx& FinishButton() { return *m_finish; }
    CBitmapButtonEx& CancelButton() { return *m_cancel; }
    CBitmapButtonEx& NextButton() { return *m_next; }
    CBitmapButtonEx& BackButton() { return *m_back; }

    // A command of a button or of a page's accelerator; FALSE for ids the frame does not know.
    bool OnCommand(int id);

public slots:
    void reject() override;

protected:
    bool OnInitDialog() override;
    virtual void OnOK();
    virtual void OnCancel();
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class CDlgWizardPage;

    void ForgetPage(CDlgWizardPage* page);
    // The first page not skipped whose answer is FALSE is shown (direction back), and the answer is FALSE.
    bool AllPagesAgree(bool (CDlgWizardPage::*query)());
    void OnFinish();
    void OnCancelCommand();
    void OnNext();
    void OnBack();
    void PressIfEnabled(CBitmapButtonEx* button);
    void SetButtonEnabled(CBitmapButtonEx* button, bool enabled);
    int GetNextPageIndex() const;
    int GetPrevPageIndex() const;
    bool AttachPage(CDlgWizardPage* page);
    void LayoutFrame();
    // Into the band by their real sizes: Finish rightmost, then Next, Back and Cancel.
    void PlaceButtons();
    void ClosePages();
    void FocusActivePage();
    bool IsLastActive() const;

    CBitmapButtonEx* m_finish;
    CBitmapButtonEx* m_cancel;
    CBitmapButtonEx* m_next;
    CBitmapButtonEx* m_back;
    bool m_wrapAround = false;
    QList<CDlgWizardPage*> m_pages;
    CDlgWizardPage* m_activePage = nullptr;
};
