#pragma once
// The My Data panel's page of the control panel: the text and graph view buttons.
// Until its buttons are built, the page is empty.

#include <QWidget>

class CDlgMainMyData;

class CDlgControlPanelMyData : public QWidget
{
    Q_OBJECT

public:
    explicit CDlgControlPanelMyData(CDlgMainMyData& panel, QWidget* parent = nullptr);

    // The right pane's shown view (2 graph, else text) and content kind (1 text, 2 a form, 3 a log).
    void UpdateViewButtons(int viewMode, int contentKind);

private:
    CDlgMainMyData& m_panel;
};
