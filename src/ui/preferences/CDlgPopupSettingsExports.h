#pragma once
// The settings of the My Data views and of exported files.
// Until its pages are built, the dialog ends at once with Cancel and shows nothing.

#include <QDialog>

class ISettings;

class CDlgPopupSettingsExports : public QDialog
{
    Q_OBJECT

public:
    explicit CDlgPopupSettingsExports(ISettings& settings, QWidget* parent = nullptr);

    int exec() override;

private:
    ISettings& m_settings;
};
