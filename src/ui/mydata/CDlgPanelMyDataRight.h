#pragma once
// The right-hand pane of My Data: shows what the tree has selected, in one arrangement at a time: a log
// as a graph with its row list beneath (a draggable 6-pixel band between them), a log or a short text in
// the text view, or a property form in the form container. A log is loaded once into a shared snapshot
// that the graph and list views read. Only the text view is made with the pane: the graph and list
// views are made when a log is first shown (or first asked for), the form container with its first form.

#include "controls/CTWDialog.h"
#include "ui/mydata/MyDataLoadedLog.h"

#include <QRect>
#include <QString>

#include <cstdint>

class CDlgPanelMyDataViewFormContainer;
class CDlgPanelMyDataViewGraph;
class CDlgPanelMyDataViewList;
class CDlgPanelMyDataViewTabular;
class CMVesk;
class ISettings;

class CDlgPanelMyDataRight : public CTWDialog
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 162;
    static constexpr int kSplitterBand = 6;

    enum View
    {
        kNoView = 0,
        kTextView = 1,
        kGraphView = 2,
        kFormView = 3,
    };
    enum Content
    {
        kNoContent = 0,
        kTextContent = 1,
        kFormContent = 2,
        kLogContent = 3,
    };

    CDlgPanelMyDataRight(CMVesk& device, ISettings& settings, QWidget* parent = nullptr);

    // 0, or 0x830101f5 (empty) / 0x830101f6 (no such file) with nothing stored.
    uint32_t SetLogPath(const QString& path);
    // Shows the log of the stored path (load flag 1: a new log); 0 or 0x80004005.
    uint32_t RefreshViews(int loadFlag);
    // 0, or 0x80004005 when the log's file is gone or cannot be read (the views are emptied then).
    uint32_t LoadLogIntoViews();
    void SetViewMode(int mode);
    void ShowEmptyTextView();
    int ShowText(const QString& text);
    int ShowSitePropertyForm(int formMode, const QString& siteName);
    int ShowConnectionPropertyForm(const QString& connectionId);
    int ShowSiteGroupPropertyForm(const QString& groupName);
    void ShowNewSiteForm();
    void ShowNewConnectionForm();
    void ShowNewSiteGroupForm();
    int ApplyConnectionForm();
    // Null until the first form is shown.
    CDlgPanelMyDataViewFormContainer* GetFormContainer() const { return m_formContainer; }
    bool CanCopy() const;
    void Copy();
    int Print();
    void RedrawGraph();
    void DestroyPlotControls();
    void SetListPaneShown(bool shown);
    // The graph view's time axis mode (a sent message: a direct call).
    void OnTimeDisplayChangeRequest(int mode);

    int GetVisibleView() const { return m_visibleView; }
    int GetContentKind() const { return m_contentKind; }
    int GetDataLogViewMode() const { return m_dataLogViewMode; }
    double GetGraphHeightPercent() const { return m_graphHeightPercent; }
    const QString& GetLogPath() const { return m_logPath; }
    const MyDataLogSnapshot& GetLoadedLog() const { return m_log; }
    QRect SplitterBand() const;

    CDlgPanelMyDataViewTabular* TextView() const { return m_textView; }
    // The graph and the list beneath it, both made when either is first asked for.
    CDlgPanelMyDataViewGraph* GraphView();
    CDlgPanelMyDataViewList* ListView();

protected:
    bool OnInitDialog() override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void InitControls();
    void MakeLogViews();
    CDlgPanelMyDataViewFormContainer& FormContainer();
    // Places a view made after the pane's first ones where it would have been made with them in the tab
    // chain: after the pane's other views, before what follows the pane.
    void PlaceInTabChain(QWidget& view);
    void LayoutViews(int mode);
    // Where the graph ends and the band above the list begins.
    int GraphBottom() const;
    void ShowForm(Content content);
    void StoreDataLogViewMode();

    CMVesk& m_device;
    ISettings& m_settings;
    MyDataLogSnapshot m_log;
    SYSTEMTIME m_firstRowTime{};
    bool m_listShown = true;
    int m_visibleView = kNoView;
    int m_dataLogViewMode = kTextView;
    int m_contentKind = kNoContent;
    CDlgPanelMyDataViewTabular* m_textView = nullptr;
    CDlgPanelMyDataViewGraph* m_graphView = nullptr;
    CDlgPanelMyDataViewList* m_listView = nullptr;
    CDlgPanelMyDataViewFormContainer* m_formContainer = nullptr;
    QString m_logPath;
    double m_graphHeightPercent = 70.0;
    int m_dragStartY = 0;
    bool m_dragging = false;
    QWidget* m_tracker = nullptr;
};
