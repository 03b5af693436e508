/*
 * Builds and runs a form that edits the name and settings of one connection. m_current holds the
 * values the controls were last filled from, and m_edited receives what the user entered once it
 * passes validation. The form starts as a new connection, and LoadConnection replaces that with a
 * saved one if its id is found. Saving validates into m_edited, stores it, copies it to m_current
 * and then posts a change for the My Data tree.
 */
#include "ui/mydata/CDlgPanelMyDataViewConnection.h"

#include "controls/CImageExt.h"
#include "controls/CLabel.h"
#include "controls/ControlIds.h"
#include "foundation/IMessageSink.h"
#include "controls/LiteralTexts.h"
#include "controls/WidgetTexts.h"
#include "services/CMVeskSecondaryServices.h"
#include "services/ISettings.h"
#include "sitedb/MessageTexts.h"
#include "sitedb/UnitsAndTimes.h"
#include "ui/mydata/MyDataTreeRequests.h"
#include "ui/preferences/ConnectionSettingsControls.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kConnectionNameLabel = 1877;
constexpr int kConnectionNoteLabel = 1792;
constexpr int kNoteIcon = 1808;
constexpr int kConnectionHintBitmap = 442;
constexpr uint32_t kConnectionWindowText = 1196;
constexpr uint32_t kConnectionNoteText = 1304;
constexpr uint32_t kRevertText = 1344;
constexpr uint32_t kSaveAsDefaultsText = 1101;
constexpr uint32_t kConnectionSaveText = 1353;
constexpr uint32_t kNewConnectionText = 1273;
constexpr uint32_t kPanelConnectionsText = 765;
constexpr uint32_t kNameEmptyText = 676;
constexpr char kNameLabelText[] = "Name:";

// The button is a child of owner, which deletes it, so callers need not free it.
QPushButton* MakeTextButton(QWidget* owner, int id, uint32_t textId)
{
    auto* button = new QPushButton(MessageText(textId), owner);
    SetControlId(button, id);
    return button;
}

} // namespace

CDlgPanelMyDataViewConnection::CDlgPanelMyDataViewConnection(QWidget* parent) : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    auto* nameLabel = new CLabel(this);
    SetControlId(nameLabel, kConnectionNameLabel);
    nameLabel->SetText(LiteralText(QString::fromLatin1(kNameLabelText)));
    nameLabel->SetTransparent(true);
    m_name = new QLineEdit(this);
    SetControlId(m_name, kNameEdit);
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(m_name, 0, 1);
    m_controls = new ConnectionSettingsControls(this, grid, 1, false);

    auto* noteRow = new QHBoxLayout;
    auto* icon = new CImageExt(this);
    SetControlId(icon, kNoteIcon);
    icon->SetBitmapResource(kConnectionHintBitmap);
    icon->SetTransparentColor(QColor(0, 255, 0));
    icon->SetTransparent(true);
    noteRow->addWidget(icon, 0, Qt::AlignTop);
    auto* note = new CLabel(this);
    SetControlId(note, kConnectionNoteLabel);
    note->setWordWrap(true);
    // Room for the whole note in every language: four lines at the dialog's width.
    note->setMinimumHeight(note->fontMetrics().lineSpacing() * 5);
    note->SetTransparent(true);
    noteRow->addWidget(note, 1);
    // ConnectionSettingsControls is given the grid as well, so the next free row is asked of the
    // grid and not counted here. The buttons below are placed the same way.
    grid->addLayout(noteRow, grid->rowCount(), 0, 1, 2);

    auto* buttons = new QHBoxLayout;
    QPushButton* revert = MakeTextButton(this, kRevertButton, kRevertText);
    QPushButton* defaults = MakeTextButton(this, kSaveAsDefaultsButton, kSaveAsDefaultsText);
    QPushButton* save = MakeTextButton(this, kIdOk, kConnectionSaveText);
    buttons->addWidget(revert);
    buttons->addWidget(defaults);
    buttons->addStretch(1);
    buttons->addWidget(save);
    grid->addLayout(buttons, grid->rowCount(), 0, 1, 2);
    // rowCount is one past the last used row, so this empty row takes the spare height and the
    // controls stay together at the top.
    grid->setRowStretch(grid->rowCount(), 1);

    connect(revert, &QPushButton::clicked, this, &CDlgPanelMyDataViewConnection::OnResetToDefaults);
    connect(defaults, &QPushButton::clicked, this, &CDlgPanelMyDataViewConnection::OnSaveAsNewDefaults);
    connect(save, &QPushButton::clicked, this, &CDlgPanelMyDataViewConnection::SaveConnection);
    // Must come last: it finds the note label by its id and fills m_name and m_controls, so all of
    // them have to exist.
    InitControls();
}

void CDlgPanelMyDataViewConnection::InitControls()
{
    SetWindowTextById(this, kConnectionWindowText);
    SetDlgItemTextById(this, kConnectionNoteLabel, kConnectionNoteText, 0);
    m_controls->FillLists();
    PrepareNewConnection();
}

// Overwrites whatever the user has typed with m_current, so m_current must be complete before the
// call.
void CDlgPanelMyDataViewConnection::FillControls()
{
    m_name->setText(ToQString(m_current.name));
    m_controls->SetControlsFromParams(m_current);
}

// Starts from the user's default connection, or from the built-in defaults when there are no
// settings. The name, id and default flag are then replaced, so a new connection shares none of
// the three with the stored defaults.
void CDlgPanelMyDataViewConnection::PrepareNewConnection()
{
    m_current.SetDefaults();
    m_edited.SetDefaults();
    if (ISettings* settings = GetSettingsInterface()) {
        m_current = settings->GetDefaultConnection();
    }
    m_current.name = ToWideString(MessageText(kNewConnectionText));
    // A fresh id on every call keeps the new connection distinct from those already saved.
    CreateGuidString(m_current.idText);
    m_current.defaultConnection = 0;
    m_formMode = kModeNew;
    FillControls();
}

// Prepares a new connection first, so an id that is not found, or missing settings, leaves a
// usable form in new mode and not the values of the connection shown before.
void CDlgPanelMyDataViewConnection::LoadConnection(const QString& connectionId)
{
    PrepareNewConnection();
    ISettings* settings = GetSettingsInterface();
    CConnectionParams found;
    if (settings && settings->FindSavedConnection(ToWideString(connectionId), found) == 1) {
        m_current = found;
        // The mode decides what SaveConnection posts: a relabel for an existing connection, an
        // insert for a new one.
        m_formMode = kModeExisting;
        FillControls();
    }
}

// Fills m_edited and returns true only if both the name and the settings pass. The name is tested
// without its outer spaces, so one made of spaces counts as empty, and " Lab " is kept as "Lab".
// After an empty name the focus goes back to the name box with its text selected.
bool CDlgPanelMyDataViewConnection::ValidateConnectionForm()
{
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        MessageBoxFormat(kMessageBoxIconWarning, kNameEmptyText);
        FocusAndSelectAll(m_name);
        return false;
    }
    if (!m_controls->Validate(m_current, m_edited)) {
        return false;
    }
    // Set after Validate, which is handed m_edited to work on, so the trimmed name is what
    // remains.
    m_edited.name = ToWideString(name);
    return true;
}

bool CDlgPanelMyDataViewConnection::SaveConnection()
{
    ISettings* settings = GetSettingsInterface();
    if (!settings || !ValidateConnectionForm()) {
        return false;
    }
    if (settings->SaveConnection(m_edited) != 1) {
        return false;
    }
    // Copied only once the store has accepted the connection, so a failed save leaves m_current as
    // it was. The tree change below is built from these saved values.
    m_current = m_edited;
    MyDataTreeChange change;
    change.action = m_formMode == kModeNew ? kTreeActionInsert : kTreeActionRelabelConnections;
    change.parentKind = kTreeNodeConnections;
    change.parentName = MessageText(kPanelConnectionsText);
    change.itemKind = kTreeNodeConnection;
    change.itemText = ToQString(m_current.name);
    change.itemKey = ToQString(m_current.idText);
    PostMyDataTreeChange(change, true);
    return true;
}

// Validates like a save, so an empty name stops this too. m_current is left alone and no tree
// change is posted. The name and id go along with the defaults, but PrepareNewConnection and
// OnResetToDefaults replace both after reading them.
void CDlgPanelMyDataViewConnection::OnSaveAsNewDefaults()
{
    ISettings* settings = GetSettingsInterface();
    if (settings && ValidateConnectionForm()) {
        settings->SetDefaultConnection(m_edited);
    }
}

// Puts the default settings into the form but keeps which connection it is: its id, its default
// flag and the name. Nothing is stored until the user saves.
void CDlgPanelMyDataViewConnection::OnResetToDefaults()
{
    // Taken from the edit box and not from m_current, so a name typed but not yet saved survives
    // the reset.
    const CWideString name = ToWideString(m_name->text());
    const CWideString id = m_current.idText;
    const uint32_t type = m_current.defaultConnection;
    // Without settings m_current stays as it is, and FillControls then just undoes the unsaved
    // changes to the controls.
    if (ISettings* settings = GetSettingsInterface()) {
        m_current = settings->GetDefaultConnection();
    }
    m_current.name = name;
    m_current.idText = id;
    m_current.defaultConnection = type;
    m_edited.SetDefaults();
    FillControls();
}
