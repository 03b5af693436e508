/*
 * Switches the program to another working folder and, as chosen, copies, moves or leaves the old
 * folder's contents. OnOK() drives it: it validates the input, stores the new path, stops the
 * log-sync thread, applies the change and starts the thread again. The new setting is therefore
 * already stored while the folders are being prepared, and OnOK() puts the old one back when
 * ApplyWorkingDirectory() returns -1. The old path for the copy comes from the read-only edit,
 * which still shows the folder in use when the dialog opened.
 */
#include "ui/preferences/CDlgPopupCreateWorkingDirectory.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/CLabel.h"
#include "controls/ControlIds.h"
#include "controls/IMainView.h"
#include "controls/IPromptSink.h"
#include "controls/IWorkingFolderHost.h"
#include "controls/PopupSkin.h"
#include "controls/WaitCursor.h"
#include "controls/WidgetTexts.h"
#include "controls/WindowMessages.h"
#include "services/CMVeskSecondaryServices.h"
#include "services/ISettings.h"
#include "sitedb/WorkingFolderManagement.h"
#include "ui/preferences/WorkingDirectoryPath.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr uint32_t kTitleText = 965;
constexpr uint32_t kBrowseText = 966;
constexpr uint32_t kCurrentCaptionText = 967;
constexpr uint32_t kNewCaptionText = 968;
constexpr uint32_t kOptionsCaptionText = 969;
constexpr uint32_t kCopyOptionText = 970;
constexpr uint32_t kMoveOptionText = 971;
constexpr uint32_t kLeaveOptionText = 972;
constexpr uint32_t kBrowseTitleText = 146;
constexpr uint32_t kPathMissingText = 147;
constexpr uint32_t kPathInvalidText = 148;
constexpr uint32_t kNoOptionText = 149;
constexpr uint32_t kExistingWorkingFolderText = 150;
constexpr uint32_t kCreatePathText = 151;
constexpr uint32_t kCreateFailedText = 152;
// Shown one after the other, between the chosen path and the program name.
constexpr uint32_t kPreviousVersionTexts[] = {154, 155};
constexpr uint32_t kPreviousVersionEndText = 156;
constexpr uint32_t kNestedText = 157;
constexpr uint32_t kBlankOldPathText = 158;
constexpr uint32_t kNotAllCopiedText = 160;
constexpr uint32_t kCopyCompletedText = 161;
constexpr uint32_t kNotAllMovedText = 162;
constexpr uint32_t kMoveCompletedText = 163;
constexpr uint32_t kOldFoldersStayText = 164;
constexpr uint32_t kFirmwareCopyFailedText = 898;
constexpr uint32_t kManualsCopyFailedText = 899;
constexpr uint32_t kUserDataCopyFailedText = 900;
constexpr uint16_t kFindWorkingFolderMarker = 1;

// Without a registered host the folder counts as ready, so the constructor's mode alone then
// decides about first-run mode.
bool IsWorkingFolderReady()
{
    const IWorkingFolderHost* host = GetWorkingFolderHost();
    return !host || host->IsWorkingFolderReady();
}

} // namespace

// First-run mode is fixed here for the dialog's lifetime: mode 0 also becomes first run when a
// host reports that its folder is not ready. The settings pointer is dereferenced at once, so the
// settings store has to be set up before the dialog is built.
CDlgPopupCreateWorkingDirectory::CDlgPopupCreateWorkingDirectory(int mode, QWidget* parent)
    : CTWDialog(parent), m_firstRun(mode == 1 || !IsWorkingFolderReady()), m_settings(*GetSettingsInterface())
{
    auto* currentCaption = new CLabel(this);
    SetControlId(currentCaption, kCurrentCaptionId);
    m_currentPath = new QLineEdit(this);
    SetControlId(m_currentPath, kCurrentPathId);
    m_currentPath->setReadOnly(true);
    auto* newCaption = new CLabel(this);
    SetControlId(newCaption, kNewCaptionId);
    m_newPath = new QLineEdit(this);
    SetControlId(m_newPath, kNewPathId);
    m_browse = new QPushButton(this);
    SetControlId(m_browse, kBrowseId);
    auto* optionsCaption = new CLabel(this);
    SetControlId(optionsCaption, kOptionsCaptionId);
    // The caption gets its text like the others but is not shown; the three radio buttons stand
    // without a heading.
    optionsCaption->hide();
    m_copy = new QRadioButton(this);
    SetControlId(m_copy, kCopyOptionId);
    m_move = new QRadioButton(this);
    SetControlId(m_move, kMoveOptionId);
    m_leave = new QRadioButton(this);
    SetControlId(m_leave, kLeaveOptionId);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(currentCaption);
    layout->addWidget(m_currentPath);
    layout->addWidget(newCaption);
    auto* newRow = new QHBoxLayout();
    newRow->addWidget(m_newPath, 1);
    newRow->addWidget(m_browse);
    layout->addLayout(newRow);
    layout->addWidget(optionsCaption);
    layout->addWidget(m_copy);
    layout->addWidget(m_move);
    layout->addWidget(m_leave);
    layout->addStretch();
    // OK and Cancel stand on the band along the bottom edge.
    const PopupFoot foot = AddPopupFoot(this, layout);
    m_ok = foot.ok;
    m_cancel = foot.cancel;

    connect(m_browse, &QPushButton::clicked, this, &CDlgPopupCreateWorkingDirectory::OnBrowse);
    connect(m_ok, &QAbstractButton::clicked, this, &CDlgPopupCreateWorkingDirectory::OnOK);
    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
}

bool CDlgPopupCreateWorkingDirectory::OnInitDialog()
{
    CTWDialog::OnInitDialog();
    InitControls();
    return true;
}

void CDlgPopupCreateWorkingDirectory::InitControls()
{
    SetControlTexts();
    // Leaving the old data where it is is the default, so nothing is copied or recycled from the
    // user data unless the user picks that.
    m_leave->setChecked(true);
    ShowCurrentWorkingDirectory();
    // At least as wide as the longest choice in the language shown: a minimum of our own would
    // otherwise replace the layout's.
    setMinimumWidth(std::max(Dpi().ScaleX(520), layout()->minimumSize().width()));
}

void CDlgPopupCreateWorkingDirectory::SetControlTexts()
{
    SetWindowTextById(this, kTitleText);
    SetDlgItemTextById(this, kCurrentCaptionId, kCurrentCaptionText, 1);
    SetDlgItemTextById(this, kNewCaptionId, kNewCaptionText, 1);
    SetDlgItemTextById(this, kBrowseId, kBrowseText, 0);
    SetDlgItemTextById(this, kOptionsCaptionId, kOptionsCaptionText, 2);
    SetDlgItemTextById(this, kCopyOptionId, kCopyOptionText, 0);
    SetDlgItemTextById(this, kMoveOptionId, kMoveOptionText, 0);
    SetDlgItemTextById(this, kLeaveOptionId, kLeaveOptionText, 0);
}

// Both edits start with the same path. Pressing OK without changing it makes ValidateChoice()
// return kSameFolder, and OnOK() then closes the dialog as if cancelled.
void CDlgPopupCreateWorkingDirectory::ShowCurrentWorkingDirectory()
{
    CWideString current;
    m_settings.GetWorkingDirectory(current);
    const QString path = WithTrailingSlash(ToQString(current));
    m_currentPath->setText(path);
    m_newPath->setText(path);
    m_copy->setEnabled(true);
    m_move->setEnabled(true);
}

int CDlgPopupCreateWorkingDirectory::ShowMessage(uint32_t textId, uint32_t style)
{
    return ShowText(MessageText(textId), style);
}

int CDlgPopupCreateWorkingDirectory::ShowText(const QString& text, uint32_t style)
{
    return GetPromptSink().ShowBox(this, text, style);
}

void CDlgPopupCreateWorkingDirectory::OnBrowse()
{
    QString folder;
    // The prompt opens at the path now in the edit, typed or browsed. Cancel leaves that path as
    // it was.
    if (BrowseForFolder(folder, MessageText(kBrowseTitleText), this, m_newPath->text()) &&
        !folder.isEmpty()) {
        m_newPath->setText(folder);
    }
}

bool CDlgPopupCreateWorkingDirectory::BrowseForFolder(QString& folder, const QString& title, QWidget* owner,
                                                      const QString& initialFolder)
{
    // A path that is not an existing folder, such as one typed for creation later, is not passed
    // on; the prompt then gets an empty start folder.
    const QString start =
        !initialFolder.isEmpty() && QFileInfo(initialFolder).isDir() ? initialFolder : QString();
    folder = GetPromptSink().ShowFolderDialog(owner, title, start);
    return !folder.isEmpty();
}

// Both paths are trimmed and given a trailing slash before they are compared, so a missing slash
// or blanks around the path do not make the same folder look like a new one. The choice of option
// is checked last and overrides an earlier result, kSameFolder included.
uint32_t CDlgPopupCreateWorkingDirectory::ValidateChoice()
{
    const QString current = WithTrailingSlash(m_currentPath->text().trimmed());
    QString chosen = m_newPath->text().trimmed();
    uint32_t result = 0;
    if (chosen.isEmpty()) {
        ShowMessage(kPathMissingText, kMessageBoxIconInformation);
        m_newPath->setFocus();
        result = kInvalidChoice;
    } else {
        chosen = WithTrailingSlash(chosen);
        // Sameness is tested before validity, so the folder already in use is not refused for the
        // form of its path.
        if (IsSameWorkingDirectory(chosen, current)) {
            result = kSameFolder;
        } else if (!IsValidWorkingDirectoryPath(chosen)) {
            ShowMessage(kPathInvalidText, kMessageBoxIconError);
            result = kInvalidChoice;
        }
    }
    if (!m_copy->isChecked() && !m_move->isChecked() && !m_leave->isChecked()) {
        ShowMessage(kNoOptionText, kMessageBoxIconInformation);
        result = kInvalidChoice;
    }
    return result;
}

void CDlgPopupCreateWorkingDirectory::OnOK()
{
    // Read before the new path is stored, because this is the value put back if applying fails.
    CWideString oldFolder;
    m_settings.GetWorkingDirectory(oldFolder);
    const uint32_t valid = ValidateChoice();
    if (valid == kSameFolder) {
        reject();
        return;
    }
    // kSameFolder is already dealt with, so what is left is kInvalidChoice, whose message
    // ValidateChoice() has shown. The dialog stays open for another try.
    if (valid != 0) {
        m_browse->setFocus();
        return;
    }
    // Stored as the user meant it: without the blanks around it.
    m_settings.SetWorkingDirectory(ToWideString(m_newPath->text().trimmed()));
    IWorkingFolderHost* host = GetWorkingFolderHost();
    if (host) {
        host->StopSyncLogFilesThread();
    }
    // ApplyWorkingDirectory() hands back a code for every refusal, so the thread is started again
    // below whether the change succeeded or not.
    const int applied = ApplyWorkingDirectory();
    if (host) {
        host->StartSyncLogFilesThread();
    }
    // Only -1 undoes the change. A result of 1 means that the user has seen a warning but the new
    // folder stays in force, so the dialog goes on to close as it does for 0.
    if (applied == -1) {
        m_settings.SetWorkingDirectory(ToWideString(WithTrailingSlash(ToQString(oldFolder))));
        m_browse->setFocus();
        return;
    }
    if (m_firstRun) {
        // The folder is marked ready before the main view is asked to switch its panel, so the
        // panel is not shown while the host still reports no usable folder.
        if (host) {
            host->SetWorkingFolderReady();
        }
        // Sent, not posted: the main view shows My Data before the dialog closes.
        if (IMainView* view = GetMainView()) {
            view->SwitchMainPanel(kMyDataPanelIndex);
        }
    }
    accept();
}

// Returns -1 in each case so that a check can return this call directly. The path is empty when
// the folder already existed, and then nothing is recycled: only what this run created may go.
int CDlgPopupCreateWorkingDirectory::RefuseCreatedFolder(const QString& firstCreated)
{
    // A folder that this dialog made and then refused does not stay behind.
    if (!firstCreated.isEmpty()) {
        MoveToRecycleBin(ToWideString(firstCreated));
    }
    return -1;
}

// The steps run from harmless to lasting: the questions and refusals come first, then the
// sub-folders, then Firmware and Manuals, and last the user data. The old contents are recycled
// only at the very end, after a copy that reported no file left out.
int CDlgPopupCreateWorkingDirectory::ApplyWorkingDirectory()
{
    const WaitCursor wait;
    const QString chosen = WithTrailingSlash(m_newPath->text().trimmed());
    const CWideString target = ToWideString(chosen);

    QString firstCreated;
    // For -1 the user must agree to use a folder that is already a working folder; for 1 the user
    // must agree to have the path created. Other results go on without a question.
    switch (CheckWorkingFolderMarker(target)) {
    case -1:
        if (ShowMessage(kExistingWorkingFolderText, kMessageBoxIconQuestion | kMessageBoxYesNo) !=
            kMessageBoxIdYes) {
            return -1;
        }
        break;
    case 1: {
        if (ShowMessage(kCreatePathText, kMessageBoxYesNo) != kMessageBoxIdYes) {
            return -1;
        }
        CWideString created;
        if (CreateFolderPathEx(target, &created) != 1) {
            ShowMessage(kCreateFailedText, kMessageBoxIconInformation);
            m_browse->setFocus();
            return -1;
        }
        // Kept so that the two checks below can take the new folder away again. It stays empty for
        // a folder that was there before.
        firstCreated = ToQString(created);
        break;
    }
    default:
        break;
    }

    if (IsPreviousVersionInstalled(target) == 1) {
        // The message is joined from pieces: the chosen path, texts 154 and 155, the older
        // program's name, then text 156.
        QString text = chosen;
        for (const uint32_t id : kPreviousVersionTexts) {
            text += MessageText(id);
        }
        text += QString::fromUtf16(kPreviousVersionProgramName) + MessageText(kPreviousVersionEndText);
        ShowText(text, kMessageBoxIconError);
        return RefuseCreatedFolder(firstCreated);
    }
    CWideString nested;
    if (const int found = FindFileInTreeOrAncestors(target, kFindWorkingFolderMarker, &nested);
        found == 1 || found == 2) {
        ShowMessage(kNestedText, kMessageBoxIconError);
        return RefuseCreatedFolder(firstCreated);
    }

    // The text serves both outcomes: on failure it is the error message itself, on success it
    // opens the closing messages below.
    CWideString treeText;
    if (CreateWorkingFolderTree(target, &treeText) != 0) {
        ShowText(ToQString(treeText), kMessageBoxIconError);
        return -1;
    }
    const QString setText = ToQString(treeText);

    // Taken from the edit and not from the settings, because OnOK() has already overwritten the
    // stored path with the new one.
    const QString oldFolder = m_currentPath->text();
    if (!oldFolder.isEmpty()) {
        const CWideString old = ToWideString(oldFolder);
        int failed = 0;
        // Firmware and Manuals are carried over for all three options. A failure here is only
        // reported; it neither stops the change nor alters the value returned.
        if (CopyFirmwareFolder(old, target, &failed) != 1) {
            ShowMessage(kFirmwareCopyFailedText, kMessageBoxIconWarning);
        }
        failed = 0;
        if (CopyManualsFolder(old, target, &failed) != 1) {
            ShowMessage(kManualsCopyFailedText, kMessageBoxIconWarning);
        }
    }

    if (m_leave->isChecked()) {
        ShowText(setText, kMessageBoxOk);
        return 0;
    }
    if (!m_copy->isChecked() && !m_move->isChecked()) {
        return 0;
    }
    if (oldFolder.isEmpty()) {
        ShowMessage(kBlankOldPathText, kMessageBoxIconInformation);
        return -1;
    }
    int uncopied = 0;
    // A failed copy ends with 1 and not -1: the new folder stays in use, and a move stops here
    // before anything is taken from the old one.
    if (CopyWorkingFolderContents(ToWideString(oldFolder), target, &uncopied) != 0) {
        ShowMessage(kUserDataCopyFailedText, kMessageBoxIconWarning);
        return 1;
    }
    if (m_copy->isChecked()) {
        if (uncopied > 0) {
            ShowText(setText + MessageText(kNotAllCopiedText), kMessageBoxIconWarning);
            return 1;
        }
        ShowMessage(kCopyCompletedText, kMessageBoxIconInformation);
        return 0;
    }
    // A move is a copy followed by recycling. With even one file not copied, say uncopied = 1, it
    // ends here and the old folder keeps everything, so that file is not lost.
    if (uncopied > 0) {
        ShowText(setText + MessageText(kNotAllMovedText), kMessageBoxIconWarning);
        return 1;
    }
    CWideString old = ToWideString(oldFolder);
    // The old folder itself is dealt with only once its contents have been recycled. If that does
    // not succeed, the data is in the new folder all the same, so the result is 1 and the user is
    // told that the old folders stay.
    if (RecycleWorkingFolderContents(old) == 1) {
        RecycleFolderIfEmpty(old);
        ShowMessage(kMoveCompletedText, kMessageBoxIconInformation);
        return 0;
    }
    ShowText(setText + MessageText(kOldFoldersStayText), kMessageBoxOk);
    return 1;
}
