/*
 * Builds the dialog in code, gives the widgets the control ids by which the text helpers address
 * them, and turns the typed text into a note of the site. Each change of the text passes through
 * LimitText. The OK button and an Enter that reaches the dialog itself both end in OnOK, which
 * files the note under the name kept by SetSiteName. The caller therefore sets the site name
 * before the user can confirm.
 */
#include "ui/mydata/CDlgPopupSiteNotes.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/CImageExt.h"
#include "controls/CLabel.h"
#include "controls/ControlIds.h"
#include "controls/PopupSkin.h"
#include "controls/WidgetTexts.h"
#include "services/CMVeskSecondaryServices.h"
#include "services/ILocationMaster.h"
#include "sitedb/COleDateTime.h"
#include "ui/mydata/SiteFormControls.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

constexpr int kSiteNameCaption = 1956;
constexpr int kSiteNameLabel = 1955;
constexpr int kEnterTextLabel = 1979;
constexpr int kLimitLabel = 1957;
constexpr int kNotesInfoIcon = 1808;
constexpr int kNotesHintBitmap = 442;
constexpr uint32_t kNotesWindowText = 1104;
constexpr uint32_t kSiteNameText = 1192;
constexpr uint32_t kEnterText = 1031;
constexpr uint32_t kLimitText = 1105;

bool IsEnter(const QKeyEvent* key)
{
    // Qt reports the main key as Return and the keypad's as Enter; modifiers are not looked at, so
    // Shift+Enter counts too.
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace

CDlgPopupSiteNotes::CDlgPopupSiteNotes(QWidget* parent) : QDialog(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid, 1);
    auto* caption = new CLabel(this);
    SetControlId(caption, kSiteNameCaption);
    auto* name = new CLabel(this);
    SetControlId(name, kSiteNameLabel);
    name->SetFontBold(true);
    auto* enter = new CLabel(this);
    SetControlId(enter, kEnterTextLabel);
    auto* icon = new CImageExt(this);
    SetControlId(icon, kNotesInfoIcon);
    icon->SetBitmapResource(kNotesHintBitmap);
    icon->SetTransparentColor(QColor(0, 255, 0));
    icon->SetTransparent(true);
    auto* limit = new CLabel(this);
    SetControlId(limit, kLimitLabel);
    m_edit = new QPlainTextEdit(this);
    SetControlId(m_edit, kNoteEdit);
    // Lets eventFilter see key presses before the edit handles them.
    m_edit->installEventFilter(this);
    grid->addWidget(caption, 0, 0);
    grid->addWidget(name, 0, 1);
    grid->addWidget(enter, 1, 0, 1, 2);
    grid->addWidget(m_edit, 2, 0, 1, 2);
    auto* hint = new QHBoxLayout;
    hint->addWidget(icon);
    hint->addWidget(limit, 1);
    grid->addLayout(hint, 3, 0, 1, 2);

    // The texts are set by control id, so the labels must have their ids by now.
    SetWindowTextById(this, kNotesWindowText);
    SetDlgItemTextById(this, kSiteNameCaption, kSiteNameText, 1);
    SetDlgItemTextById(this, kEnterTextLabel, kEnterText, 1);
    SetDlgItemTextById(this, kLimitLabel, kLimitText, 0);
    const PopupFoot foot = AddPopupFoot(this, layout);
    CBitmapButtonEx* ok = foot.ok;
    CBitmapButtonEx* cancel = foot.cancel;
    name->SetTransparent(false);
    m_edit->setFocus();
    connect(ok, &QPushButton::clicked, this, &CDlgPopupSiteNotes::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_edit, &QPlainTextEdit::textChanged, this, &CDlgPopupSiteNotes::LimitText);
}

void CDlgPopupSiteNotes::SetSiteName(const QString& name)
{
    // Kept without the suffix that the label shows, because OnOK looks the site up by this name.
    m_siteName = name;
    SetDlgItemTextWithSuffix(this, kSiteNameLabel, name, 0);
}

void CDlgPopupSiteNotes::LimitText()
{
    const QString text = m_edit->toPlainText();
    // The cut is made at the end, wherever the typing took place: 5 characters pasted into 120
    // make 125, and the last 4 go.
    if (text.size() > kMaxNoteLength) {
        // setPlainText emits textChanged, which would call this method again from within itself.
        const QSignalBlocker block(m_edit);
        m_edit->setPlainText(text.left(kMaxNoteLength));
        // setPlainText puts the cursor at the start; typing should go on at the end.
        m_edit->moveCursor(QTextCursor::End);
    }
}

void CDlgPopupSiteNotes::OnOK()
{
    QString text = m_edit->toPlainText();
    // Pasted text can still hold line breaks. They are dropped without a space in their place, so
    // "dry" and "well" on two lines become "drywell".
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char('\r'));
    if (!text.isEmpty()) {
        CLocationNote note;
        note.version = CLocationNote::kVersion;
        note.dateTime = COleDateTime::GetCurrentTime();
        note.text = ToWideString(text);
        ILocationMaster* sites = GetLocationMasterInterface();
        // Without the location master the result is 1, which takes the same error path as a
        // refused note.
        const int result = sites ? sites->AddSiteNote(ToWideString(m_siteName), note) : 1;
        if (result != 0) {
            ShowSiteDatabaseError(result);
            m_edit->setFocus();
            return;
        }
    }
    // Also reached with an empty text, which closes the dialog as accepted without a note.
    accept();
}

bool CDlgPopupSiteNotes::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the note would break the line; it does nothing there.
    if (watched == m_edit && event->type() == QEvent::KeyPress && IsEnter(static_cast<QKeyEvent*>(event))) {
        // True ends the event here, so it reaches neither the edit nor the dialog's keyPressEvent.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CDlgPopupSiteNotes::keyPressEvent(QKeyEvent* event)
{
    // Handled before QDialog, which would click its default button on Enter; other keys, such as
    // Escape, keep their usual effect.
    if (IsEnter(event)) {
        OnOK();
        return;
    }
    QDialog::keyPressEvent(event);
}
