#pragma once
// The settings of the Home panel's live views.
// Until its pages are built, the dialog ends at once with Cancel and shows nothing.

#include <QDialog>

class ISettings;

class CDlgPopupSettingsRealTimePreferences : public QDialog
{
    Q_OBJECT

public:
    explicit CDlgPopupSettingsRealTimePreferences(ISettings& settings, QWidget* parent = nullptr);

    int exec() override;

private:
    ISettings& m_settings;
};
