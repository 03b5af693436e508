#pragma once
// The My Data strip of the main view's control panel: the Graph View and Text View buttons, which show
// the right pane's log as a graph with its list or as text, and follow what the pane shows.

#include "controls/CTWDialog.h"

class CBitmapButtonEx;
class CDlgMainMyData;

class CDlgControlPanelMyData : public CTWDialog
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 158;
    static constexpr int kGraphViewButtonId = 1156;
    static constexpr int kTextViewButtonId = 1211;
    static constexpr int kBackgroundBitmap = 239;

    explicit CDlgControlPanelMyData(QWidget* parent = nullptr);

    // The panel whose view mode the buttons set (not owned).
    void SetMyDataPanel(CDlgMainMyData* panel) { m_myData = panel; }
    // viewMode and contentState as the right pane gives them (content 1 text, 2 form, 3 log).
    void UpdateViewButtons(int viewMode, int contentState);
    void OnGraphView();
    void OnTextView();

    CBitmapButtonEx& GraphViewButton() const { return *m_graphView; }
    CBitmapButtonEx& TextViewButton() const { return *m_textView; }

protected:
    bool OnInitDialog() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void InitControls();

    CBitmapButtonEx* m_graphView = nullptr;
    CBitmapButtonEx* m_textView = nullptr;
    CDlgMainMyData* m_myData = nullptr;
};
