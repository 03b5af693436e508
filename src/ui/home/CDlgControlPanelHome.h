#pragma once
// The Home panel's page of the control panel: read once, start and stop polling, record, and the view
// buttons. Until its buttons are built, the page is empty.

#include <QWidget>

class CDlgMainHome;

class CDlgControlPanelHome : public QWidget
{
    Q_OBJECT

public:
    explicit CDlgControlPanelHome(CDlgMainHome& panel, QWidget* parent = nullptr);

private:
    CDlgMainHome& m_panel;
};
