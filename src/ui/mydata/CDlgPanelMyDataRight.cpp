/*
 * Drives a pane that swaps between a text view, a log's graph with its row list, and property
 * forms. A log comes in through SetLogPath, which keeps the path, and then RefreshViews, which
 * reads the file into one snapshot, refreshes the views and makes the log's preferred view
 * visible. The other show methods end in SetViewMode too, and they set m_contentKind first,
 * because that decides whether the new mode is remembered as the preference for logs. The split
 * between graph and list is held as a percentage of the height, so it survives resizing.
 */
#include "ui/mydata/CDlgPanelMyDataRight.h"

#include "controls/CiPlotX.h"
#include "controls/IPromptSink.h"
#include "controls/WidgetTexts.h"
#include "controls/WindowMessages.h"
#include "services/CMVesk.h"
#include "services/ISettings.h"
#include "ui/mydata/CDlgPanelMyDataViewFormContainer.h"
#include "ui/mydata/CDlgPanelMyDataViewGraph.h"
#include "ui/mydata/CDlgPanelMyDataViewList.h"
#include "ui/mydata/CDlgPanelMyDataViewTabular.h"
#include "ui/mydata/LogPathChecks.h"
#include "ui/mydata/PaneSplitter.h"

#include <QMouseEvent>

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t kPrintFailedText = 59;

} // namespace

CDlgPanelMyDataRight::CDlgPanelMyDataRight(CMVesk& device, ISettings& settings, QWidget* parent)
    : CTWDialog(parent), m_device(device), m_settings(settings)
{
    SetBackgroundColor(Qt::white);
    // Moves must arrive with no button down too, or mouseMoveEvent could not change the cursor
    // over the band.
    setMouseTracking(true);
}

// The text view and the tracker are made here and not in the constructor. Methods that use
// m_textView without a test, such as SetLogPath and SetViewMode, therefore need the dialog to be
// initialised first.
bool CDlgPanelMyDataRight::OnInitDialog()
{
    CTWDialog::OnInitDialog();
    InitControls();
    return true;
}

void CDlgPanelMyDataRight::InitControls()
{
    m_textView = new CDlgPanelMyDataViewTabular(m_device);
    m_textView->CreateChild(this);
    m_textView->hide();
    m_tracker = NewSplitterTracker(*this);

    uint32_t stored = 0;
    m_settings.GetDataLogViewMode(stored);
    // Only a stored 1 means the graph. Any other value, including the 0 set above, gives the text
    // view.
    m_dataLogViewMode = stored == 1 ? kGraphView : kTextView;
    m_graphHeightPercent = m_settings.GetMyDataGraphViewHeight();
    resizeEvent(nullptr);
}

void CDlgPanelMyDataRight::MakeLogViews()
{
    // Each placed before the next is made: a view not yet placed would take the next one with it.
    m_graphView = new CDlgPanelMyDataViewGraph();
    m_graphView->CreateChild(this);
    m_graphView->hide();
    PlaceInTabChain(*m_graphView);
    m_listView = new CDlgPanelMyDataViewList(m_settings);
    m_listView->CreateChild(this);
    m_listView->hide();
    PlaceInTabChain(*m_listView);
    LayoutViews(kGraphView);
}

// Makes the graph and the list together on first use, so after this call m_listView can be used
// directly as well. Returns null before InitControls has made the text view.
CDlgPanelMyDataViewGraph* CDlgPanelMyDataRight::GraphView()
{
    if (!m_graphView && m_textView) {
        MakeLogViews();
    }
    return m_graphView;
}

CDlgPanelMyDataViewList* CDlgPanelMyDataRight::ListView()
{
    if (!m_listView && m_textView) {
        MakeLogViews();
    }
    return m_listView;
}

CDlgPanelMyDataViewFormContainer& CDlgPanelMyDataRight::FormContainer()
{
    if (!m_formContainer) {
        m_formContainer = new CDlgPanelMyDataViewFormContainer();
        m_formContainer->CreateChild(this);
        m_formContainer->hide();
        m_formContainer->setGeometry(rect());
        PlaceInTabChain(*m_formContainer);
    }
    return *m_formContainer;
}

// Walks the window's focus chain once, collecting the view's tab stops and remembering the last
// stop of the pane outside the view. The stops are then linked one after another behind that
// anchor. With a chain of T (pane), X (outside), A, B (new view), the calls order T before A and A
// before B, giving T, A, B, X.
void CDlgPanelMyDataRight::PlaceInTabChain(QWidget& view)
{
    QWidget* anchor = nullptr;
    std::vector<QWidget*> stops;
    QWidget* window = this->window();
    for (QWidget* widget = window->nextInFocusChain(); widget != window;
         widget = widget->nextInFocusChain()) {
        if (!(widget->focusPolicy() & Qt::TabFocus)) {
            continue;
        }
        if (widget == &view || view.isAncestorOf(widget)) {
            stops.push_back(widget);
        } else if (isAncestorOf(widget)) {
            anchor = widget;
        }
    }
    // Relinking waits until the walk is over, since setTabOrder changes the very chain being
    // walked. With no anchor, the first stop keeps its place and the others follow it.
    for (QWidget* stop : stops) {
        if (anchor) {
            QWidget::setTabOrder(anchor, stop);
        }
        anchor = stop;
    }
}

uint32_t CDlgPanelMyDataRight::SetLogPath(const QString& path)
{
    // Checked before anything is assigned, so a refused path leaves the earlier path and both
    // views as they were.
    if (const uint32_t result = CheckLogPath(path); result != 0) {
        return result;
    }
    m_logPath = path;
    if (const uint32_t result = m_textView->SetLogPath(path); result != 0) {
        return result;
    }
    return GraphView()->SetLogPath(path);
}

// Reads the file into a fresh snapshot and gives the same one to the list and the graph, making
// both views if needed. The path is checked again because the file may have gone since SetLogPath.
uint32_t CDlgPanelMyDataRight::LoadLogIntoViews()
{
    auto loaded = std::make_shared<MyDataLoadedLog>();
    uint32_t result = kLogViewFailed;
    if (CheckLogPath(m_logPath) == 0) {
        const uint32_t summary = m_device.GetLogFileSummary(ToWideString(m_logPath), loaded->headers,
                                                            loaded->rows, loaded->summary);
        // Failure is the top bit, not any nonzero value: 0x80004005 has it set, while a result of
        // 1 still counts as loaded.
        if ((summary & 0x80000000u) == 0) {
            result = 0;
        }
    }
    if (result != 0) {
        // A log that vanished or cannot be read leaves no stale rows behind in any view.
        loaded = std::make_shared<MyDataLoadedLog>();
    } else if (!loaded->rows.IsEmpty()) {
        m_firstRowTime = loaded->rows.GetTime(0).ToSystemTime();
    }
    // A failed or empty log has no first row to take a time from, so it carries the time of the
    // last log that had rows, or zeros if there was none.
    loaded->firstRowTime = m_firstRowTime;
    m_log = std::move(loaded);
    ListView()->SetLogData(m_log);
    GraphView()->SetLogData(m_log);
    return result;
}

uint32_t CDlgPanelMyDataRight::RefreshViews(int loadFlag)
{
    const uint32_t loadResult = LoadLogIntoViews();
    // All three views are refreshed before any result is tested, so a failed load reaches each of
    // them. m_listView and m_graphView can be used directly because LoadLogIntoViews has just made
    // them.
    const uint32_t textResult = m_textView->RefreshText(loadFlag);
    m_listView->RefreshList(loadFlag == 1 || loadResult != 0 ? 1 : 0);
    const uint32_t graphResult = m_graphView->RefreshGraph();
    if (loadResult != 0 || textResult != 0 || graphResult != 0) {
        return kLogViewFailed;
    }
    // Reached only on success. After a failure the content kind and the visible view stay as they
    // were.
    m_contentKind = kLogContent;
    SetViewMode(m_dataLogViewMode);
    return 0;
}

// Makes the views the mode needs, then shows them and hides the others. The mode becomes the
// preference for logs only while the content is a log: if a log is shown as a graph and ShowText
// follows, the text view appears but m_dataLogViewMode stays kGraphView, so the next RefreshViews
// returns to the graph.
void CDlgPanelMyDataRight::SetViewMode(int mode)
{
    if (mode == kGraphView) {
        GraphView();
    } else if (mode == kFormView) {
        FormContainer();
    }
    m_textView->setVisible(mode == kTextView);
    for (QWidget* view : {static_cast<QWidget*>(m_graphView), static_cast<QWidget*>(m_listView)}) {
        if (view) {
            view->setVisible(mode == kGraphView);
        }
    }
    if (m_formContainer) {
        m_formContainer->setVisible(mode == kFormView);
    }
    m_visibleView = mode;
    if (m_contentKind == kLogContent) {
        m_dataLogViewMode = mode;
    }
    StoreDataLogViewMode();
    update(SplitterBand());
}

void CDlgPanelMyDataRight::StoreDataLogViewMode()
{
    m_settings.SetDataLogViewMode(m_dataLogViewMode == kGraphView ? 1 : 0);
}

void CDlgPanelMyDataRight::ShowEmptyTextView()
{
    m_textView->RefreshText(0);
    m_contentKind = kTextContent;
    SetViewMode(kTextView);
}

int CDlgPanelMyDataRight::ShowText(const QString& text)
{
    if (text.isEmpty()) {
        return 0;
    }
    const int result = m_textView->ShowText(text);
    m_contentKind = kTextContent;
    SetViewMode(kTextView);
    return result;
}

// SetViewMode makes the form container if there is none, so callers can fill it straight after
// this call.
void CDlgPanelMyDataRight::ShowForm(Content content)
{
    m_contentKind = content;
    SetViewMode(kFormView);
}

int CDlgPanelMyDataRight::ShowSitePropertyForm(int formMode, const QString& siteName)
{
    if (siteName.isEmpty()) {
        return 0;
    }
    ShowForm(kFormContent);
    FormContainer().ShowSiteForm(formMode, siteName);
    return 1;
}

int CDlgPanelMyDataRight::ShowConnectionPropertyForm(const QString& connectionId)
{
    if (connectionId.isEmpty()) {
        return 0;
    }
    ShowForm(kFormContent);
    FormContainer().ShowConnectionForm(connectionId);
    return 1;
}

int CDlgPanelMyDataRight::ShowSiteGroupPropertyForm(const QString& groupName)
{
    if (groupName.isEmpty()) {
        return 0;
    }
    ShowForm(kFormContent);
    FormContainer().ShowSiteGroupForm(groupName);
    return 1;
}

// ShowSitePropertyForm turns away an empty name, so a new site has its own way in. The connection
// and site group pairs work alike.
void CDlgPanelMyDataRight::ShowNewSiteForm()
{
    ShowForm(kFormContent);
    FormContainer().ShowSiteForm(0, QString());
}

void CDlgPanelMyDataRight::ShowNewConnectionForm()
{
    ShowForm(kFormContent);
    FormContainer().ShowConnectionForm(QString());
}

void CDlgPanelMyDataRight::ShowNewSiteGroupForm()
{
    ShowForm(kFormContent);
    FormContainer().ShowSiteGroupForm(QString());
}

int CDlgPanelMyDataRight::ApplyConnectionForm()
{
    // Without a form made there is no connection to refuse.
    return m_formContainer ? m_formContainer->ApplyConnectionForm() : 1;
}

// The graph view is not tested for null, because SetViewMode makes it before m_visibleView can
// become kGraphView.
bool CDlgPanelMyDataRight::CanCopy() const
{
    switch (m_visibleView) {
    case kTextView:
        return m_textView->HasFocus();
    case kGraphView:
        return m_graphView->IsCopyAvailable();
    default:
        return false;
    }
}

void CDlgPanelMyDataRight::Copy()
{
    if (m_visibleView == kTextView) {
        m_textView->Copy();
    } else if (m_visibleView == kGraphView) {
        m_graphView->CopyToClipboard();
    }
}

// Returns 0 when the list fails to print, after telling the user, and the text view's own result
// when that prints. Every other path gives 1, including a form on show, where nothing is printed.
int CDlgPanelMyDataRight::Print()
{
    if (m_graphView && m_graphView->isVisible()) {
        // The rows beneath the graph print instead while the user works in them.
        if (m_listView && m_listView->isVisible() && m_listView->HasFocus()) {
            const CiPlotX* plot = m_graphView->Plot();
            if (!m_listView->Print(plot ? plot->GetTitleText() : QString())) {
                GetPromptSink().ShowBox(this, MessageText(kPrintFailedText), kMessageBoxIconError);
                return 0;
            }
        } else {
            m_graphView->PrintGraph();
        }
    } else if (m_textView->isVisible()) {
        return m_textView->Print();
    }
    return 1;
}

void CDlgPanelMyDataRight::RedrawGraph()
{
    // A graph not made yet is drawn from the settings as they are when it is made.
    if (m_graphView) {
        m_graphView->RedrawGraph();
    }
}

void CDlgPanelMyDataRight::DestroyPlotControls()
{
    if (m_graphView) {
        m_graphView->DestroyPlotControls();
    }
}

// Hides the list by geometry alone. GraphBottom then uses 100 percent, which pushes the band and
// the list below the pane's edge, while m_graphHeightPercent keeps the split for when the list
// returns.
void CDlgPanelMyDataRight::SetListPaneShown(bool shown)
{
    m_listShown = shown;
    LayoutViews(kGraphView);
}

void CDlgPanelMyDataRight::OnTimeDisplayChangeRequest(int mode)
{
    ListView()->SetTimeDisplayMode(mode);
}

bool CDlgPanelMyDataRight::event(QEvent* event)
{
    if (event->type() == static_cast<QEvent::Type>(WindowMessage::SelectListViewRowRequest)) {
        ListView()->SelectRow(static_cast<double>(static_cast<WindowMessageEvent*>(event)->WParam()));
        return true;
    }
    return CTWDialog::event(event);
}

void CDlgPanelMyDataRight::resizeEvent(QResizeEvent* event)
{
    // InitControls calls this with null to lay out the views without a real resize, and the base
    // class must not get that null.
    if (event) {
        CTWDialog::resizeEvent(event);
    }
    if (!m_textView || width() < 1) {
        return;
    }
    m_textView->setGeometry(rect());
    if (m_formContainer) {
        m_formContainer->setGeometry(rect());
    }
    LayoutViews(kGraphView);
}

void CDlgPanelMyDataRight::LayoutViews(int mode)
{
    if (mode != kGraphView || !m_graphView) {
        return;
    }
    const int graphBottom = GraphBottom();
    m_graphView->setGeometry(0, 0, width(), graphBottom);
    const int listTop = graphBottom + kSplitterBand;
    // In a very short pane the band can pass the bottom edge. At height 15 and 70 percent the
    // graph ends at 10 and the list would start at 16, so its height is held at 0 instead of -1.
    m_listView->setGeometry(0, listTop, width(), std::max(0, height() - listTop));
}

// Drops fractions twice, first of the percentage and then of the pixels: 66.6 percent of 500
// counts as 66 and gives 330.
int CDlgPanelMyDataRight::GraphBottom() const
{
    const int percent = m_listShown ? static_cast<int>(m_graphHeightPercent) : 100;
    return static_cast<int>(height() * percent / 100.0);
}

QRect CDlgPanelMyDataRight::SplitterBand() const
{
    return QRect(0, GraphBottom(), width(), kSplitterBand);
}

void CDlgPanelMyDataRight::paintEvent(QPaintEvent* event)
{
    CTWDialog::paintEvent(event);
    if (m_visibleView != kGraphView) {
        return;
    }
    PaintSplitterBand(*this, SplitterBand());
}

void CDlgPanelMyDataRight::mouseMoveEvent(QMouseEvent* event)
{
    const int y = event->position().toPoint().y();
    if (!m_dragging) {
        setCursor(SplitterBand().contains(event->position().toPoint()) ? Qt::SizeVerCursor : Qt::ArrowCursor);
        return;
    }
    // During a drag only the tracker line moves. The views keep their sizes until the button is
    // released.
    m_tracker->setGeometry(0, ClampSplitterDrag(y, height()), width(), 2);
    m_tracker->show();
    m_tracker->raise();
}

void CDlgPanelMyDataRight::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !SplitterBand().contains(event->position().toPoint())) {
        CTWDialog::mousePressEvent(event);
        return;
    }
    m_dragStartY = event->position().toPoint().y();
    m_dragging = true;
    // The grab keeps moves and the release coming here even when the pointer is over a child view
    // or outside the pane.
    grabMouse(Qt::SizeVerCursor);
}

void CDlgPanelMyDataRight::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        CTWDialog::mouseReleaseEvent(event);
        return;
    }
    m_dragging = false;
    releaseMouse();
    m_tracker->hide();
    setCursor(Qt::ArrowCursor);
    int y = event->position().toPoint().y();
    // A press and release at the same height changes nothing, so a plain click cannot shift the
    // split by rounding. The height test also guards the division below.
    if (y == m_dragStartY || height() < 1) {
        return;
    }
    y = ClampSplitterDrag(y, height());
    // Releasing at 333 in a pane 500 high gives 66.6, and 66 is stored. GraphBottom drops the
    // fraction as well, so the split looks the same when the setting is read back.
    m_graphHeightPercent = static_cast<double>(y * 100) / static_cast<double>(height());
    // Kept at once: the program may release its settings store before its windows go.
    m_settings.SetMyDataGraphViewHeight(static_cast<uint32_t>(m_graphHeightPercent));
    LayoutViews(kGraphView);
    if (m_listView) {
        m_listView->update();
    }
    update(SplitterBand());
}
