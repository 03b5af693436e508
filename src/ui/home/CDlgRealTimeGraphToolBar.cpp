/*
 * Builds the strip of tool buttons and turns their clicks into calls on the graph view, the plot
 * and the settings. Three things are shown separately: the mouse mode, whether the switched tools
 * are enabled, and whether series selection is on. ShowMouseMode, EnableTools and ShowSeriesSelect
 * change only the strip itself, so the handlers pair them with the call that changes the view, the
 * plot or the stored setting. Keys that reach the strip are passed on to the view.
 */
#include "ui/home/CDlgRealTimeGraphToolBar.h"

#include "controls/BitmapResources.h"
#include "controls/CBitmapButtonEx.h"
#include "controls/CDpiTools.h"
#include "controls/CiPlotX.h"
#include "controls/ControlIds.h"
#include "controls/PlotActions.h"
#include "controls/WidgetTexts.h"
#include "services/GraphTemplate.h"
#include "services/ISettings.h"
#include "ui/home/CDlgMainHomeGraphView.h"
#include "ui/home/CDlgPopupDefaultRealTimeGraphParameterSettings.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kBackgroundBitmap = 254;
// A first entry of 0 makes AddButton skip the second image set, for buttons that have no "on"
// state.
constexpr int kNoAlternate[4] = {0, 0, 0, 0};

// The mode buttons in mode order.
constexpr int kModeButtons[] = {CDlgRealTimeGraphToolBar::kCursor, CDlgRealTimeGraphToolBar::kPan,
                                CDlgRealTimeGraphToolBar::kZoomIn, CDlgRealTimeGraphToolBar::kZoomOut};
// The buttons that the enabled flag switches.
constexpr int kSwitchedTools[] = {CDlgRealTimeGraphToolBar::kPlay,   CDlgRealTimeGraphToolBar::kPan,
                                  CDlgRealTimeGraphToolBar::kZoomIn, CDlgRealTimeGraphToolBar::kZoomOut,
                                  CDlgRealTimeGraphToolBar::kSeriesSelect, CDlgRealTimeGraphToolBar::kPrint};

} // namespace

CDlgRealTimeGraphToolBar::CDlgRealTimeGraphToolBar(CDlgMainHomeGraphView& view, CiPlotX& plot,
                                                   ISettings& settings, QWidget* parent)
    : QWidget(parent), m_view(view), m_plot(plot), m_settings(settings),
      m_background(LoadBitmapResource(kBackgroundBitmap))
{
    // The layout must exist before the first AddButton, which appends each button to it; the order
    // of the calls is the order on screen.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 3, 4, 3);
    layout->setSpacing(2);
    // Image sets as normal, pressed, hot, disabled; the alternate set is the "on" look.
    AddButton(kPlay, {305, 306, 307, 304}, {307, 307, 307, 304}, 762);
    AddButton(kCursor, {285, 286, 287, 284}, {287, 287, 287, 284}, 610);
    AddButton(kPan, {293, 294, 295, 292}, {295, 295, 295, 292}, 611);
    AddButton(kZoomIn, {309, 310, 311, 308}, {311, 311, 311, 308}, 612);
    AddButton(kZoomOut, {313, 314, 315, 312}, {315, 315, 315, 312}, 613);
    AddButton(kSeriesSelect, {289, 290, 291, 288}, {291, 291, 291, 291}, 773);
    AddButton(kFit, {301, 302, 303, 300}, kNoAlternate, 614);
    AddButton(kPrint, {297, 298, 299, 296}, kNoAlternate, 615);
    AddButton(kConfigure, {281, 282, 283, 280}, kNoAlternate, 616);
    layout->addStretch(1);

    // The index in kModeButtons is the mode number passed on: kZoomIn stands at index 2, so its
    // click sets mode 2. Reordering the array would change the modes.
    for (int mode = 0; mode < 4; ++mode) {
        connect(Button(kModeButtons[mode]), &QPushButton::clicked, this, [this, mode] { OnModeButton(mode); });
    }
    connect(Button(kFit), &QPushButton::clicked, this, &CDlgRealTimeGraphToolBar::OnFit);
    connect(Button(kPlay), &QPushButton::clicked, this, &CDlgRealTimeGraphToolBar::OnPlay);
    connect(Button(kSeriesSelect), &QPushButton::clicked, this, &CDlgRealTimeGraphToolBar::OnSeriesSelect);
    connect(Button(kPrint), &QPushButton::clicked, this, [this] { m_view.PrintGraph(); });
    connect(Button(kConfigure), &QPushButton::clicked, this, &CDlgRealTimeGraphToolBar::OnConfigure);
    // The tools start usable whatever was stored.
    ShowMouseMode(0);
    EnableTools(true);
}

CBitmapButtonEx* CDlgRealTimeGraphToolBar::AddButton(int id, const int (&normal)[4], const int (&alternate)[4],
                                                     uint32_t tooltipId)
{
    auto* button = new CBitmapButtonEx(this);
    SetControlId(button, id);
    // A click on a button must not take the keyboard focus from the graph.
    button->setFocusPolicy(Qt::NoFocus);
    // LoadBitmaps takes normal, hot, pressed, disabled.
    button->LoadBitmaps(normal[0], normal[2], normal[1], normal[3], 0);
    // The same reordering applies to both sets: kPlay's {305, 306, 307, 304} is passed as 305,
    // 307, 306, 304.
    if (alternate[0] != 0) {
        button->LoadBitmaps(alternate[0], alternate[2], alternate[1], alternate[3], 1);
    }
    button->SetToolTipText(MessageText(tooltipId), true);
    layout()->addWidget(button);
    return button;
}

CBitmapButtonEx* CDlgRealTimeGraphToolBar::Button(int id) const
{
    return FindControl<CBitmapButtonEx>(this, id);
}

QSize CDlgRealTimeGraphToolBar::sizeHint() const
{
    // The strip is at least 30 units high, scaled to the screen's resolution, even if the buttons
    // need less.
    return QSize(QWidget::sizeHint().width(), std::max(QWidget::sizeHint().height(), CDpiTools().ScaleY(30)));
}

// Changes the images and m_mode but does not tell the view, so the view can call it for a mode it
// has already taken without causing a loop.
void CDlgRealTimeGraphToolBar::ShowMouseMode(int mode)
{
    m_mode = mode;
    for (int i = 0; i < 4; ++i) {
        Button(kModeButtons[i])->SetAlternateImage(i == mode);
    }
}

// Does not store the choice; mousePressEvent calls StoreToolsEnabled for that.
void CDlgRealTimeGraphToolBar::EnableTools(bool enable)
{
    m_toolsEnabled = enable;
    for (int id : kSwitchedTools) {
        Button(id)->setEnabled(enable);
    }
}

void CDlgRealTimeGraphToolBar::StoreToolsEnabled(bool enable)
{
    m_settings.SetDisableRealTimeGraphToolBar(enable ? 0 : 1);
}

void CDlgRealTimeGraphToolBar::ShowSeriesSelect(bool on)
{
    Button(kSeriesSelect)->SetAlternateImage(on);
}

void CDlgRealTimeGraphToolBar::OnModeButton(int mode)
{
    ShowMouseMode(mode);
    m_view.SetMouseMode(mode);
}

void CDlgRealTimeGraphToolBar::OnFit()
{
    // Each axis is zoomed to its data first, the X axis and then every Y axis, before the
    // plot-wide fit that OnPlay performs alone.
    m_plot.ZoomAxisToData(CiPlotX::Axis::X, 0);
    for (int i = 0; i < m_plot.GetYAxisCount(); ++i) {
        m_plot.ZoomAxisToData(CiPlotX::Axis::Y, i);
    }
    PlotFitGraph(&m_plot);
    ShowSeriesSelect(false);
}

void CDlgRealTimeGraphToolBar::OnPlay()
{
    PlotFitGraph(&m_plot);
    ShowSeriesSelect(false);
}

void CDlgRealTimeGraphToolBar::OnSeriesSelect()
{
    PlotSelectSeriesMode(&m_plot);
    // The button's image is the only record here of whether selection is on, and each click flips
    // it. Code that ends the selection must therefore call ShowSeriesSelect(false), as OnFit and
    // OnPlay do.
    ShowSeriesSelect(!Button(kSeriesSelect)->GetAlternateImage());
}

void CDlgRealTimeGraphToolBar::OnConfigure()
{
    CGraphStackProperties graphs;
    LoadDefaultGraphTemplate(&graphs);
    CDlgPopupDefaultRealTimeGraphParameterSettings dialog;
    dialog.SetGraphProperties(graphs);
    // The dialog stores the defaults itself on OK, so that a failed write keeps it open.
    dialog.StoreAsDefaultsOnOk(true);
    // The edited list is not read back: on OK the dialog has stored it, and on Cancel the local
    // copy is simply dropped.
    dialog.exec();
}

void CDlgRealTimeGraphToolBar::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    CDpiTools().DrawScaledBitmap(0, 0, painter, m_background);
}

void CDlgRealTimeGraphToolBar::mousePressEvent(QMouseEvent* event)
{
    const Qt::KeyboardModifiers exact = Qt::ShiftModifier | Qt::ControlModifier;
    // The press must be the right button alone with Shift and Ctrl held and neither Alt nor Meta.
    // Ctrl+Shift+Alt, for example, leaves a third bit after masking and does not match.
    if (event->button() == Qt::RightButton && event->buttons() == Qt::RightButton &&
        (event->modifiers() & (exact | Qt::AltModifier | Qt::MetaModifier)) == exact) {
        const bool enable = !m_toolsEnabled;
        // The mode returns to the cursor before the tools change; otherwise pan or zoom could stay
        // active while its button is disabled.
        ShowMouseMode(0);
        m_view.SetMouseMode(0);
        EnableTools(enable);
        StoreToolsEnabled(enable);
        return;
    }
    QWidget::mousePressEvent(event);
}

void CDlgRealTimeGraphToolBar::keyPressEvent(QKeyEvent* event)
{
    // Moving the focus sends the following keys straight to the view, while this one is handed
    // over by hand so that it is not lost.
    m_view.setFocus();
    m_view.HandleKey(event);
}

void CDlgRealTimeGraphToolBar::keyReleaseEvent(QKeyEvent* event)
{
    m_view.setFocus();
    m_view.HandleKey(event);
}
