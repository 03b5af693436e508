#pragma once
// The My Data page of the main view's control panel: the Graph View and Text View buttons, which show
// the right pane's log as a graph with its list or as text, and follow what the pane shows.

#include "controls/CDpiTools.h"

#include <QWidget>

class CBitmapButtonEx;
class CDlgMainMyData;

class CDlgControlPanelMyData : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 158;
    static constexpr int kGraphViewButtonId = 1156;
    static constexpr int kTextViewButtonId = 1211;
    static constexpr int kBackgroundBitmap = 239;

    // The buttons set the panel's view mode; the panel tells the page what its right pane shows.
    explicit CDlgControlPanelMyData(CDlgMainMyData& panel, QWidget* parent = nullptr);

    // viewMode and contentState as the right pane gives them (content 1 text, 2 form, 3 log).
    void UpdateViewButtons(int viewMode, int contentState);
    void OnGraphView();
    void OnTextView();

    CBitmapButtonEx& GraphViewButton() const { return *m_graphView; }
    CBitmapButtonEx& TextViewButton() const { return *m_textView; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void InitControls();

    CDlgMainMyData& m_panel;
    CDpiTools m_dpi;
    CBitmapButtonEx* m_graphView = nullptr;
    CBitmapButtonEx* m_textView = nullptr;
};
