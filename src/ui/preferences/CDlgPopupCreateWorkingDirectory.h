#pragma once
// The Working Directory Preferences dialog: the user names a new working folder (typed or browsed) and
// chooses whether the old folder's data is copied, moved or left. The choice is validated, the folder
// created on request, refused when it cannot serve (an older generation's program in it, or another
// working folder above or below it), given its standard sub-folders and marker, and the old Firmware
// and Manuals are always carried over. Modal, on the user-interface thread; the log-sync thread is
// stopped while the folders change.

#include "controls/CTWDialog.h"

#include <QString>

#include <cstdint>

class CBitmapButtonEx;
class ISettings;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CDlgPopupCreateWorkingDirectory : public CTWDialog
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 170;
    static constexpr int kCurrentCaptionId = 1673;
    static constexpr int kCurrentPathId = 1357;
    static constexpr int kNewCaptionId = 1881;
    static constexpr int kNewPathId = 1410;
    static constexpr int kBrowseId = 1150;
    static constexpr int kOptionsCaptionId = 1712;
    static constexpr int kCopyOptionId = 1499;
    static constexpr int kMoveOptionId = 1542;
    static constexpr int kLeaveOptionId = 1493;
    static constexpr int kBannerId = 1857;

    static constexpr uint32_t kSameFolder = 0x83010200;
    static constexpr uint32_t kInvalidChoice = 0x80004005;

    // Mode 0 is the Working Directory command; mode 1 is first-run mode, also taken while no usable
    // working folder is set up. The settings store must exist.
    explicit CDlgPopupCreateWorkingDirectory(int mode, QWidget* parent = nullptr);

    int GetMode() const { return m_firstRun ? 1 : 0; }
    bool IsFirstRun() const { return m_firstRun; }
    // 0 the choice may be applied, kSameFolder, or kInvalidChoice after its message.
    uint32_t ValidateChoice();
    // -1 refused or failed (the caller restores the old setting), 0 done, 1 done with a warning shown.
    int ApplyWorkingDirectory();
    void OnBrowse();
    void OnOK();

    // The folder prompt: true and the chosen folder, or false (folder emptied) for Cancel.
    bool BrowseForFolder(QString& folder, const QString& title, QWidget* owner, const QString& initialFolder);

protected:
    bool OnInitDialog() override;

private:
    void InitControls();
    void SetControlTexts();
    void ShowCurrentWorkingDirectory();
    int ShowMessage(uint32_t textId, uint32_t style);
    int ShowText(const QString& text, uint32_t style);
    int RefuseCreatedFolder(const QString& firstCreated);

    bool m_firstRun;
    ISettings& m_settings;
    QLineEdit* m_currentPath = nullptr;
    QLineEdit* m_newPath = nullptr;
    QPushButton* m_browse = nullptr;
    QRadioButton* m_copy = nullptr;
    QRadioButton* m_move = nullptr;
    QRadioButton* m_leave = nullptr;
    CBitmapButtonEx* m_ok = nullptr;
    CBitmapButtonEx* m_cancel = nullptr;
};
