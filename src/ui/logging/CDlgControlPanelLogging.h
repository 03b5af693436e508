#pragma once
// The Logging panel's page of the control panel: the log commands.
// Until its buttons are built, the page is empty.

#include <QWidget>

class CDlgMainLogging;

class CDlgControlPanelLogging : public QWidget
{
    Q_OBJECT

public:
    explicit CDlgControlPanelLogging(CDlgMainLogging& panel, QWidget* parent = nullptr);

private:
    CDlgMainLogging& m_panel;
};
