/*
 * Turns shortcut keys pressed inside a page into commands for its wizard frame, and passes the
 * page's button requests on to that frame. PreTranslateMessage looks a key press up in a fixed
 * table and sends the command it finds to m_frame. The Enable and Disable methods all go through
 * CallFrame, which drops a request when there is no frame or the frame has no window. The protocol
 * methods agree to everything here, so a derived page overrides just those where it has something
 * to do or refuse.
 */
#include "controls/CDlgWizardPage.h"

#include "controls/CTWDlgWizardFrame.h"

#include <QKeyEvent>

#include <array>

namespace {

struct WizardAccelerator
{
    int key;
    Qt::KeyboardModifiers modifiers;
    int command;
};

// The accelerator table of every wizard page.
const std::array<WizardAccelerator, 5> kWizardAccelerators = {{
    {Qt::Key_Left, Qt::AltModifier, kWizardCommandBack},
    {Qt::Key_Right, Qt::AltModifier, kWizardCommandNext},
    {Qt::Key_Escape, Qt::NoModifier, kWizardCommandCancel},
    {Qt::Key_Return, Qt::AltModifier, kWizardCommandFinish},
    {Qt::Key_Enter, Qt::AltModifier, kWizardCommandFinish},
}};

// Answers 0 for a key that is not in the table, so a command in the table must not be 0 or its key
// would be passed on as ordinary input. Modifiers must match exactly: Ctrl+Alt+Left is not Back.
int AcceleratorCommand(const QKeyEvent& key)
{
    // Enter on the numeric keypad carries KeypadModifier as well; left in, Alt with that key would
    // not equal AltModifier and Finish would not be found.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    for (const WizardAccelerator& accelerator : kWizardAccelerators) {
        if (accelerator.key == key.key() && accelerator.modifiers == modifiers) {
            return accelerator.command;
        }
    }
    return 0;
}

} // namespace

CDlgWizardPage::CDlgWizardPage(QWidget* parent) : CTWDialog(parent) {}

CDlgWizardPage::~CDlgWizardPage()
{
    // A page may be destroyed without having joined a frame, so the pointer is tested first.
    if (m_frame) {
        m_frame->ForgetPage(this);
    }
}

bool CDlgWizardPage::OnSetActive(int)
{
    return true;
}

bool CDlgWizardPage::OnKillActive(int)
{
    return true;
}

bool CDlgWizardPage::OnWizardNext()
{
    return true;
}

bool CDlgWizardPage::OnWizardBack()
{
    return true;
}

bool CDlgWizardPage::QueryCancel()
{
    return true;
}

bool CDlgWizardPage::QueryFinish()
{
    return true;
}

bool CDlgWizardPage::OnWizardFinish()
{
    return true;
}

bool CDlgWizardPage::OnWizardCancel()
{
    return true;
}

bool CDlgWizardPage::PreTranslateMessage(QWidget* receiver, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && m_frame) {
        if (const int command = AcceleratorCommand(*static_cast<QKeyEvent*>(event))) {
            m_frame->OnCommand(command);
            // The key counts as handled whatever the frame made of the command, so the base dialog
            // does not see it as well.
            return true;
        }
    }
    return CTWDialog::PreTranslateMessage(receiver, event);
}

void CDlgWizardPage::CallFrame(void (CTWDlgWizardFrame::*operation)())
{
    if (m_frame && m_frame->HasWindow()) {
        (m_frame->*operation)();
    }
}

void CDlgWizardPage::EnableNextButton()
{
    CallFrame(&CTWDlgWizardFrame::EnableNextButton);
}

void CDlgWizardPage::DisableNextButton()
{
    CallFrame(&CTWDlgWizardFrame::DisableNextButton);
}

void CDlgWizardPage::EnableBackButton()
{
    CallFrame(&CTWDlgWizardFrame::EnableBackButton);
}

void CDlgWizardPage::DisableBackButton()
{
    CallFrame(&CTWDlgWizardFrame::DisableBackButton);
}

void CDlgWizardPage::EnableFinishButton()
{
    CallFrame(&CTWDlgWizardFrame::EnableFinishButton);
}

void CDlgWizardPage::DisableFinishButton()
{
    CallFrame(&CTWDlgWizardFrame::DisableFinishButton);
}

void CDlgWizardPage::EnableCancelButton()
{
    CallFrame(&CTWDlgWizardFrame::EnableCancelButton);
}

void CDlgWizardPage::DisableCancelButton()
{
    CallFrame(&CTWDlgWizardFrame::DisableCancelButton);
}
