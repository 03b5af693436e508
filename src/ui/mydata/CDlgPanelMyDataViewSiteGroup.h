#pragma once
// The property form of a site group in the My Data pane: its name. Save adds the group or gives it the
// new name and tells the tree; the form stays open. User-interface thread only.

#include <QWidget>

class QLineEdit;

class CDlgPanelMyDataViewSiteGroup : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kNameEdit = 1350;
    static constexpr int kModeNew = 0;
    static constexpr int kModeExisting = 1;

    explicit CDlgPanelMyDataViewSiteGroup(QWidget* parent = nullptr, int mode = kModeNew);

    void SetMode(int mode) { m_mode = mode; }
    void SetGroupName(const QString& name) { m_groupName = name; }
    void GetGroupName(QString& name) const { name = m_groupName; }
    // Fills the edit for the mode (an existing group's name, or empty) and selects it.
    void LoadForm();
    // Save: checks the name, stores the group and posts the tree change; false when refused or failed.
    bool SaveSiteGroup();

private:
    bool ValidateGroupName();
    void OnOK();

    QLineEdit* m_edit;
    int m_mode;
    QString m_groupName;
    QString m_previousName;
};
