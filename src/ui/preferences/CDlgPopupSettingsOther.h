#pragma once
// The general settings of the program.
// Until its pages are built, the dialog ends at once with Cancel and shows nothing.

#include <QDialog>

class ISettings;

class CDlgPopupSettingsOther : public QDialog
{
    Q_OBJECT

public:
    explicit CDlgPopupSettingsOther(ISettings& settings, QWidget* parent = nullptr);

    int exec() override;

private:
    ISettings& m_settings;
};
