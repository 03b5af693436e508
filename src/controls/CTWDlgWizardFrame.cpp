/*
 * Runs a wizard over a list of pages it does not own. Buttons and page shortcuts arrive as command
 * ids in OnCommand, which leads to the moves, the finish and the cancel. Each switch to a page
 * goes through SetActivePage, where the old page may refuse; UpdateButtons then derives the button
 * states from the pages that are not skipped. Pages added before the window exists are only listed
 * until OnInitDialog attaches them and shows the first. Finish and cancel poll the pages, and
 * ClosePages empties the list before the dialog ends.
 */
#include "controls/CTWDlgWizardFrame.h"

#include "controls/CDlgWizardPage.h"
#include "controls/ControlIds.h"
#include "controls/DialogBackground.h"

#include <QEvent>

#include <algorithm>
#include <cmath>

namespace {

// The frame's own size before pages are added, and its buttons until a wizard loads their bitmaps.
constexpr QSize kFrameClientSize(592, 447);
constexpr QSize kButtonSize(45, 23);
// Vertical offset in the band (96-dpi pixels).
constexpr int kButtonBandOffset = 18;

// The buttons from right to left with their right margins (96-dpi pixels). A button wider than
// kButtonSize pushes those to its left further left, so that each keeps kButtonGap to its right-hand
// neighbour.
struct ButtonSlot
{
    int id;
    int margin;
};
constexpr ButtonSlot kButtonSlots[] = {
    {kIdOk, 10}, {kIdWizardNext, 59}, {kIdWizardBack, 103}, {kIdCancel, 207}};
constexpr int kButtonGap = 4;

} // namespace

CTWDlgWizardFrame::CTWDlgWizardFrame(QWidget* parent)
    : CTWDialog(parent), m_finish(new CBitmapButtonEx(this)), m_cancel(new CBitmapButtonEx(this)),
      m_next(new CBitmapButtonEx(this)), m_back(new CBitmapButtonEx(this))
{
    setWindowTitle(QString::fromUtf8("Velmora\u00ae Wizard Frame"));
    resize(kFrameClientSize);
    const std::pair<CBitmapButtonEx*, int> buttons[] = {
        {m_finish, kIdOk}, {m_cancel, kIdCancel}, {m_next, kIdWizardNext}, {m_back, kIdWizardBack}};
    for (const auto& [button, id] : buttons) {
        SetControlId(button, id);
        button->setFixedSize(Dpi().ScaleSize(kButtonSize));
        // QDialog lets an auto-default button take over Enter while it has the focus; with this
        // off, the default that OnInitDialog gives to Next stays put.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, id = id] { OnCommand(id); });
        // A button takes the size of its bitmaps when they are loaded: the band is laid out anew.
        button->installEventFilter(this);
    }
}

CTWDlgWizardFrame::~CTWDlgWizardFrame()
{
    // Qt deletes the children of a dying widget, so pages that are still direct children are
    // unparented first. The search also finds pages that ClosePages has dropped from the list, and
    // it returns a copy, so unparenting does not disturb the loop.
    for (CDlgWizardPage* page : findChildren<CDlgWizardPage*>(QString(), Qt::FindDirectChildrenOnly)) {
        page->m_frame = nullptr;
        page->setParent(nullptr);
    }
    // Listed pages need not be children yet, for example when the frame never got its window; they
    // too must not keep a pointer to the dead frame.
    for (CDlgWizardPage* page : m_pages) {
        page->m_frame = nullptr;
    }
}

void CTWDlgWizardFrame::ForgetPage(CDlgWizardPage* page)
{
    m_pages.removeAll(page);
    if (m_activePage == page) {
        m_activePage = nullptr;
    }
}

bool CTWDlgWizardFrame::OnCommand(int id)
{
    switch (id) {
    case kIdOk:
        OnFinish();
        return true;
    case kIdCancel:
        OnCancelCommand();
        return true;
    case kIdWizardNext:
        OnNext();
        return true;
    case kIdWizardBack:
        OnBack();
        return true;
    // The shortcut commands, unlike the button ids above, first check that the button is enabled,
    // then come back here with that button's own id.
    case kWizardCommandBack:
        PressIfEnabled(m_back);
        return true;
    case kWizardCommandNext:
        PressIfEnabled(m_next);
        return true;
    case kWizardCommandCancel:
        PressIfEnabled(m_cancel);
        return true;
    case kWizardCommandFinish:
        PressIfEnabled(m_finish);
        return true;
    default:
        return false;
    }
}

void CTWDlgWizardFrame::PressIfEnabled(CBitmapButtonEx* button)
{
    if (button->isEnabled()) {
        OnCommand(GetControlId(button));
    }
}

bool CTWDlgWizardFrame::OnInitDialog()
{
    CTWDialog::OnInitDialog();
    ShowButtonBand();
    DisableFinishButton();
    DisableBackButton();
    PlaceButtons();
    m_finish->SetToolTipText(QStringLiteral("Alt+Enter"), true);
    m_cancel->SetToolTipText(QStringLiteral("Esc"), true);
    m_next->SetToolTipText(QStringLiteral("Alt+Right"), true);
    m_back->SetToolTipText(QStringLiteral("Alt+Left"), true);
    for (CDlgWizardPage* page : m_pages) {
        AttachPage(page);
    }
    LayoutFrame();
    if (!m_pages.isEmpty()) {
        SetActivePage(m_pages.first(), kWizardForward);
    }
    FocusActivePage();
    m_next->setDefault(true);
    return true;
}

void CTWDlgWizardFrame::PlaceButtons()
{
    // Buttons lower than the tallest (the OK image beside the arrows) stand on the row's centre line,
    // not on its top.
    int rowHeight = 0;
    for (const ButtonSlot& slot : kButtonSlots) {
        rowHeight = std::max(rowHeight, FindControl<QWidget>(this, slot.id)->height());
    }
    // Starting at minus the gap lets the rightmost button use its own margin. With all buttons 45
    // wide at factor 1, the margins become 10, 59, 108 and 207: Back needs 59 + 45 + 4 = 108, more
    // than its 103, while Cancel's 207 exceeds 108 + 45 + 4 = 157.
    int neighbourLeft = -kButtonGap; // the right-hand neighbour's left edge, as a margin
    for (const ButtonSlot& slot : kButtonSlots) {
        const int margin = std::max(slot.margin, neighbourLeft + kButtonGap);
        PlaceInButtonBand(slot.id, kButtonBandOffset, margin);
        QWidget* button = FindControl<QWidget>(this, slot.id);
        button->move(button->x(), button->y() + (rowHeight - button->height()) / 2);
        // Margins are in 96-dpi pixels, so the real width is scaled back, and rounded up to keep
        // the gap from shrinking: 50 pixels at factor 1.5 count as 34.
        neighbourLeft = margin + int(std::ceil(button->width() / Dpi().GetFactorX()));
    }
}

bool CTWDlgWizardFrame::eventFilter(QObject* watched, QEvent* event)
{
    const bool isButton =
        watched == m_finish || watched == m_cancel || watched == m_next || watched == m_back;
    if (isButton && event->type() == QEvent::Resize && HasWindow()) {
        PlaceButtons();
    }
    return CTWDialog::eventFilter(watched, event);
}

bool CTWDlgWizardFrame::AttachPage(CDlgWizardPage* page)
{
    if (!HasWindow()) {
        return false;
    }
    page->m_frame = this;
    if (!page->HasWindow()) {
        if (!page->CreateChild(this)) {
            return false;
        }
        page->hide();
    }
    page->move(0, 0);
    return true;
}

bool CTWDlgWizardFrame::AddPage(CDlgWizardPage* page)
{
    if (!page) {
        return false;
    }
    m_pages.append(page);
    // Known to the page from now on, so a page that goes first takes itself off the list, whether or
    // not the frame has its window yet.
    page->m_frame = this;
    // A failed attach leaves the page in the list and the answer true. Before the window exists
    // that is the normal case, and OnInitDialog attaches the page later.
    if (AttachPage(page)) {
        LayoutFrame();
        if (m_pages.size() == 1) {
            SetActivePage(page, kWizardForward);
        }
        UpdateButtons();
    }
    return true;
}

void CTWDlgWizardFrame::LayoutFrame()
{
    if (!HasWindow()) {
        return;
    }
    int width = 0;
    int height = 0;
    for (const CDlgWizardPage* page : m_pages) {
        if (page->HasWindow()) {
            width = std::max(width, page->GetWindowSize().width());
            height = std::max(height, page->GetWindowSize().height());
        }
    }
    SetClientSize(width, height + kButtonBandHeight);
    PlaceButtons();
    if (GetCenterOverMainWindow()) {
        CenterOverMainWindow();
    } else if (GetCenterOverParent()) {
        CenterOverParent();
    }
}

int CTWDlgWizardFrame::GetPageIndex(const CDlgWizardPage* page) const
{
    return page ? int(m_pages.indexOf(page)) : -1;
}

int CTWDlgWizardFrame::GetNextPageIndex() const
{
    const int count = int(m_pages.size());
    if (count == 0) {
        return -1;
    }
    const int active = std::max(GetPageIndex(m_activePage), 0);
    for (int i = active + 1;; ++i) {
        if (i >= count) {
            if (!m_wrapAround) {
                return -1;
            }
            i = 0;
        }
        // Back at the start after wrapping round: every other page is skipped, so the loop ends
        // here. With three pages and the last active, the search tries 0, then 1, then stops at 2.
        if (i == active) {
            return -1;
        }
        if (!m_pages[i]->IsSkipped()) {
            return i;
        }
    }
}

int CTWDlgWizardFrame::GetPrevPageIndex() const
{
    for (int i = GetPageIndex(m_activePage) - 1; i >= 0; --i) {
        if (!m_pages[i]->IsSkipped()) {
            return i;
        }
    }
    return -1;
}

void CTWDlgWizardFrame::UpdateButtons()
{
    if (!HasWindow()) {
        return;
    }
    // With wrap-around on, Next stays enabled and Finish disabled while any other page is not
    // skipped, even on the last page.
    const bool hasNext = GetNextPageIndex() >= 0;
    m_back->setEnabled(GetPrevPageIndex() >= 0);
    m_next->setEnabled(hasNext);
    m_finish->setEnabled(!hasNext);
}

bool CTWDlgWizardFrame::SetActivePage(CDlgWizardPage* page, int direction)
{
    if (!HasWindow() || !page) {
        return false;
    }
    if (page == m_activePage) {
        return true;
    }
    if (m_activePage) {
        if (!m_activePage->OnKillActive(direction)) {
            return false;
        }
        m_activePage->HideDialog();
    }
    page->ShowDialog();
    m_activePage = page;
    // The buttons are set before OnSetActive, so that a page can override them there with the
    // Enable and Disable calls; the next UpdateButtons recomputes all but Cancel.
    UpdateButtons();
    page->OnSetActive(direction);
    return true;
}

bool CTWDlgWizardFrame::SetActivePageByIndex(int index, int direction)
{
    if (index < 0 || index >= m_pages.size()) {
        return false;
    }
    return SetActivePage(m_pages[index], direction);
}

void CTWDlgWizardFrame::FocusActivePage()
{
    if (m_activePage) {
        m_activePage->setFocus();
    }
}

void CTWDlgWizardFrame::OnNext()
{
    if (!m_activePage || !m_activePage->OnWizardNext()) {
        return;
    }
    // Searched only after the page has agreed, so that pages whose skipped state it has just
    // changed are taken into account.
    const int next = GetNextPageIndex();
    if (next >= 0) {
        SetActivePage(m_pages[next], kWizardForward);
    }
    FocusActivePage();
}

void CTWDlgWizardFrame::OnBack()
{
    if (!m_activePage || !m_activePage->OnWizardBack()) {
        return;
    }
    const int previous = GetPrevPageIndex();
    if (previous < 0) {
        return;
    }
    SetActivePage(m_pages[previous], kWizardBackward);
    FocusActivePage();
}

bool CTWDlgWizardFrame::AllPagesAgree(bool (CDlgWizardPage::*query)())
{
    for (CDlgWizardPage* page : m_pages) {
        if (!page->IsSkipped() && !(page->*query)()) {
            // The page that refused comes to the front, unless the active page will not be left;
            // the answer is false either way.
            SetActivePage(page, kWizardBackward);
            return false;
        }
    }
    return true;
}

bool CTWDlgWizardFrame::CanFinish()
{
    return AllPagesAgree(&CDlgWizardPage::QueryFinish);
}

bool CTWDlgWizardFrame::CanCancel()
{
    return AllPagesAgree(&CDlgWizardPage::QueryCancel);
}

void CTWDlgWizardFrame::OnFinish()
{
    if (!CanFinish()) {
        FocusActivePage();
    } else if (m_wrapAround) {
        // With wrap-around on, finishing moves on to the next page and leaves the wizard open.
        OnNext();
    } else {
        OnOK();
    }
}

void CTWDlgWizardFrame::OnCancelCommand()
{
    if (!CanCancel()) {
        FocusActivePage();
    } else {
        OnCancel();
    }
}

void CTWDlgWizardFrame::reject()
{
    // Esc on the frame and its close box ask the pages like the Cancel button.
    OnCancelCommand();
}

void CTWDlgWizardFrame::OnOK()
{
    ClosePages();
    QDialog::accept();
}

void CTWDlgWizardFrame::OnCancel()
{
    ClosePages();
    // The base is named explicitly: a plain reject() would land in this class's override and poll
    // the pages again.
    QDialog::reject();
}

void CTWDlgWizardFrame::ClosePages()
{
    // The closing waits for the event loop, so a page whose own handler started this is not closed
    // beneath it. With the page as context, Qt drops the call if the page is destroyed first.
    for (CDlgWizardPage* page : m_pages) {
        QMetaObject::invokeMethod(
            page, [page] { page->close(); }, Qt::QueuedConnection);
    }
    m_pages.clear();
    m_wrapAround = false;
    m_activePage = nullptr;
}

void CTWDlgWizardFrame::changeEvent(QEvent* event)
{
    // A page can become skipped while another window is active; on return the wizard moves forward
    // from it, or stays when there is no page to go to.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_activePage &&
        m_activePage->IsSkipped()) {
        SetActivePageByIndex(GetNextPageIndex(), kWizardForward);
    }
    CTWDialog::changeEvent(event);
}

bool CTWDlgWizardFrame::IsLastActive() const
{
    // Position alone counts, not skipping or wrap-around; the null check keeps an empty list from
    // matching -1 with -1.
    return m_activePage && m_pages.indexOf(m_activePage) == m_pages.size() - 1;
}

void CTWDlgWizardFrame::SetButtonEnabled(CBitmapButtonEx* button, bool enabled)
{
    if (HasWindow()) {
        button->setEnabled(enabled);
    }
}

void CTWDlgWizardFrame::EnableNextButton()
{
    SetButtonEnabled(m_next, !IsLastActive());
}

void CTWDlgWizardFrame::DisableNextButton()
{
    SetButtonEnabled(m_next, false);
}

void CTWDlgWizardFrame::EnableBackButton()
{
    SetButtonEnabled(m_back, m_activePage && m_pages.indexOf(m_activePage) != 0);
}

void CTWDlgWizardFrame::DisableBackButton()
{
    SetButtonEnabled(m_back, false);
}

void CTWDlgWizardFrame::EnableFinishButton()
{
    SetButtonEnabled(m_finish, true);
}

void CTWDlgWizardFrame::DisableFinishButton()
{
    SetButtonEnabled(m_finish, false);
}

void CTWDlgWizardFrame::EnableCancelButton()
{
    SetButtonEnabled(m_cancel, true);
}

void CTWDlgWizardFrame::DisableCancelButton()
{
    SetButtonEnabled(m_cancel, false);
}
