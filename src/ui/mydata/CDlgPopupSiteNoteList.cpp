/*
 * Lists a site's notes in a two-column table and lets the user add another. The constructor leaves
 * the table empty; SetSiteName must be called to load the notes and to give the add dialog its
 * site. After a note is accepted the table is read again from the site database, so it is never
 * updated by hand.
 */
#include "ui/mydata/CDlgPopupSiteNoteList.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/CDpiTools.h"
#include "controls/CListCtrlEx.h"
#include "controls/ControlIds.h"
#include "controls/CTransparentGroupBox.h"
#include "controls/PopupSkin.h"
#include "controls/WidgetTexts.h"
#include "services/CMVeskSecondaryServices.h"
#include "services/ILocationMaster.h"
#include "sitedb/UnitsAndTimes.h"
#include "ui/mydata/CDlgPopupSiteNotes.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kNotesGroup = 1767;
constexpr uint32_t kNoteListWindowText = 1306;
constexpr uint32_t kNotesText = 1307;
constexpr uint32_t kNoteListAddNoteText = 1213;
constexpr uint32_t kDateTimeColumnText = 782;
constexpr uint32_t kNoteColumnText = 1104;
constexpr int kDateTimeColumnWidth = 180;
constexpr int kNoteColumnWidth = 968;
constexpr int kNoteListFontHeight = 14;

} // namespace

CDlgPopupSiteNoteList::CDlgPopupSiteNoteList(QWidget* parent) : QDialog(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* group = new CTransparentGroupBox(this);
    SetControlId(group, kNotesGroup);
    group->setTitle(MessageText(kNotesText));
    auto* groupLayout = new QVBoxLayout(group);
    m_list = new CListCtrlEx(group);
    SetControlId(m_list, kNoteList);
    m_list->SetFontHeight(CDpiTools().ScaleY(kNoteListFontHeight));
    m_list->AddColumn(MessageText(kDateTimeColumnText), kDateTimeColumnWidth);
    m_list->AddColumn(MessageText(kNoteColumnText), kNoteColumnWidth);
    groupLayout->addWidget(m_list);
    auto* addNote = new QPushButton(MessageText(kNoteListAddNoteText) + MessageText(kTextEllipsis), group);
    SetControlId(addNote, kAddNoteButton);
    groupLayout->addWidget(addNote, 0, Qt::AlignLeft);
    layout->addWidget(group, 1);
    SetWindowTextById(this, kNoteListWindowText);
    CBitmapButtonEx* ok = AddPopupFoot(this, layout, false).ok;
    resize(CDpiTools().ScaleX(720), CDpiTools().ScaleY(360));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(addNote, &QPushButton::clicked, this, &CDlgPopupSiteNoteList::OnAddNote);
}

void CDlgPopupSiteNoteList::SetSiteName(const QString& name)
{
    m_siteName = name;
    FillNoteList();
}

// Can be called repeatedly, as it clears the rows before reading. Without a location interface the
// table simply stays empty.
void CDlgPopupSiteNoteList::FillNoteList()
{
    while (m_list->GetItemCount() > 0) {
        m_list->model()->removeRow(0);
    }
    ObjectArray<CLocationNote> notes;
    if (ILocationMaster* sites = GetLocationMasterInterface()) {
        sites->GetSiteNotes(ToWideString(m_siteName), notes);
    }
    // Rows are counted apart from the notes, so a skipped null entry leaves no gap in the table.
    int row = 0;
    for (const auto& note : notes) {
        if (!note) {
            continue;
        }
        const QString when = ToQString(FormatDateTimeText(note->dateTime, true, true)) + QStringLiteral("  ") +
                             ToQString(FormatOleTimeText(note->dateTime, true));
        m_list->InsertOrSetItem(row, 0, when);
        m_list->InsertOrSetItem(row, 1, ToQString(note->text));
        ++row;
    }
    // A language whose date and time are longer than the column's width widens the column.
    m_list->SetColumnWidthEx(
        0, std::max({kDateTimeColumnWidth, m_list->ContentWidth(0), m_list->TitleWidth(0)}));
}

// The site name is handed over before the dialog runs, so that it knows which site the note is
// for. Cancelling leaves the table and its selection untouched, since the refill happens on
// acceptance only.
void CDlgPopupSiteNoteList::OnAddNote()
{
    CDlgPopupSiteNotes dialog;
    dialog.SetSiteName(m_siteName);
    if (dialog.exec() == QDialog::Accepted) {
        FillNoteList();
    }
}
