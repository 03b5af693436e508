/*
 * Puts one name field and a Save button on a form and turns a press of Save into a database change
 * followed by a tree update. The owner sets the mode and the name first and then calls LoadForm,
 * which copies them into the edit. Saving takes the name back from the edit, checks it, asks the
 * location master to add or rename the group, and posts the tree change last. m_previousName holds
 * the name the group is stored under, so it moves on only when a save has succeeded.
 */
#include "ui/mydata/CDlgPanelMyDataViewSiteGroup.h"

#include "controls/CLabel.h"
#include "controls/ControlIds.h"
#include "controls/WidgetTexts.h"
#include "foundation/IMessageSink.h"
#include "services/CMVeskSecondaryServices.h"
#include "services/ILocationMaster.h"
#include "sitedb/MessageTexts.h"
#include "sitedb/UnitsAndTimes.h"
#include "ui/mydata/FormFocus.h"
#include "ui/mydata/MyDataTreeRequests.h"
#include "ui/mydata/SiteFormControls.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kGroupLabel = 1663;
constexpr uint32_t kGroupWindowText = 1102;
constexpr uint32_t kGroupText = 1103;
constexpr uint32_t kGroupSaveText = 1353;
constexpr uint32_t kBlankText = 604;
constexpr uint32_t kTooLongText = 628;
constexpr uint32_t kDuplicateText = 621;

} // namespace

CDlgPanelMyDataViewSiteGroup::CDlgPanelMyDataViewSiteGroup(QWidget* parent, int mode)
    : QWidget(parent), m_mode(mode)
{
    auto* grid = new QGridLayout(this);
    auto* label = new CLabel(this);
    SetControlId(label, kGroupLabel);
    label->SetText(MessageText(kGroupText));
    label->SetTransparent(true);
    m_edit = new QLineEdit(this);
    SetControlId(m_edit, kNameEdit);
    m_edit->setMaxLength(kSiteNameMaxLength);
    auto* save = new QPushButton(MessageText(kGroupSaveText), this);
    SetControlId(save, kIdOk);
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_edit, 0, 1);
    grid->addWidget(save, 1, 1, Qt::AlignRight);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(2, 1);
    SetWindowTextById(this, kGroupWindowText);
    m_previousName = m_groupName;
    connect(save, &QPushButton::clicked, this, &CDlgPanelMyDataViewSiteGroup::OnOK);
    // Enter in the name presses Save, the form's default button.
    connect(m_edit, &QLineEdit::returnPressed, save, &QPushButton::click);
}

void CDlgPanelMyDataViewSiteGroup::LoadForm()
{
    if (m_mode == kModeExisting) {
        m_previousName = m_groupName;
        m_edit->setText(m_groupName);
    } else {
        m_previousName.clear();
        m_edit->clear();
    }
    // A group picked in the tree leaves the keyboard in the tree.
    if (m_mode == kModeExisting) {
        TakeFocusUnlessElsewhere(this, m_edit);
    } else {
        m_edit->setFocus();
    }
    m_edit->selectAll();
    // Read back from the edit because its maximum length cuts a longer text. m_previousName keeps
    // the uncut name, which is the one the database knows.
    m_groupName = m_edit->text();
}

void CDlgPanelMyDataViewSiteGroup::OnOK()
{
    m_groupName = m_edit->text();
    SaveSiteGroup();
}

bool CDlgPanelMyDataViewSiteGroup::ValidateGroupName()
{
    // Blanks around the name are dropped before the checks, so " North " is stored as "North" and
    // a name of blanks alone is refused as blank. The edit itself keeps what was typed.
    m_groupName = m_edit->text().trimmed();
    if (m_groupName.isEmpty()) {
        MessageBoxFormat(kMessageBoxIconWarning, kBlankText);
    } else if (m_groupName.size() > kSiteNameMaxLength) {
        MessageBoxFormat(kMessageBoxIconError, kTooLongText, kSiteNameMaxLength);
    } else if (IsValidFileName(ToWideString(m_groupName)) != 1) {
        ShowInvalidNameBox(this, InvalidNameBox::CharacterList);
    } else {
        return true;
    }
    // Each refused name ends here, selected and with the focus, so that typing replaces it.
    m_edit->setFocus();
    m_edit->selectAll();
    return false;
}

bool CDlgPanelMyDataViewSiteGroup::SaveSiteGroup()
{
    ILocationMaster* sites = GetLocationMasterInterface();
    if (!sites || !ValidateGroupName()) {
        return false;
    }
    const bool renamed = m_mode == kModeExisting && !m_previousName.isEmpty() &&
                         m_previousName.compare(m_groupName, Qt::CaseInsensitive) != 0;
    // An existing group saved under its own name skips this check, since the database could report
    // that name as in use by the group itself.
    if ((m_mode == kModeNew || renamed) && sites->IsGroupNameInUse(ToWideString(m_groupName)) == 1) {
        MessageBoxFormat(kMessageBoxIconError, kDuplicateText);
        m_edit->setFocus();
        m_edit->selectAll();
        return false;
    }
    // Stays 0 when an existing group is saved with its name unchanged: neither call is made and
    // the save counts as a success.
    int result = 0;
    if (m_mode == kModeNew) {
        result = sites->AddSiteGroup(ToWideString(m_groupName));
    } else if (renamed) {
        result = sites->RenameSiteGroup(ToWideString(m_previousName), ToWideString(m_groupName));
    }
    // A group that was not stored must not appear in the tree.
    if (result != 0) {
        ShowSiteDatabaseError(result);
        m_edit->setFocus();
        m_edit->selectAll();
        return false;
    }
    MyDataTreeChange change;
    change.action = m_mode == kModeNew ? kTreeActionInsert : kTreeActionRename;
    SetSiteParent(change, QString());
    change.oldName = m_mode == kModeNew ? QString() : m_previousName;
    change.itemKind = kTreeNodeSiteGroup;
    change.itemText = m_groupName;
    change.itemKey = m_groupName;
    PostMyDataTreeChange(change, true);
    // The form stays open, so the next rename must start from the name just stored. After "North"
    // became "South", a change to "East" has to rename "South"; "North" is no longer there.
    m_previousName = m_groupName;
    return true;
}
