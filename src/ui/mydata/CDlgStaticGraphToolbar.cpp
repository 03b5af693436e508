/*
 * Builds the row of buttons from one table and passes their clicks on to the owner view or the
 * plot. A button's place in the table decides its mouse mode and whether it is flat, so the order
 * of the rows carries meaning. The view and the plot are set from outside after construction and
 * may be null, so each handler checks them before use. Key events on the buttons are caught by the
 * event filter and handed to the view.
 */
#include "ui/mydata/CDlgStaticGraphToolbar.h"

#include "controls/BitmapResources.h"
#include "controls/CBitmapButtonEx.h"
#include "controls/CDpiTools.h"
#include "controls/CiPlotX.h"
#include "controls/ControlIds.h"
#include "controls/PlotActions.h"
#include "controls/WidgetTexts.h"
#include "ui/mydata/CDlgPanelMyDataViewGraph.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>

namespace {

// Images in the order normal, pressed, hot, disabled; an alternate set of 0 means none.
struct ToolbarButton
{
    int controlId;
    uint32_t toolTipTextId;
    std::array<int, 4> images;
    std::array<int, 4> alternateImages;
};

// The first four rows are the mouse modes 0 to 3 by their index, and the first kFlatButtons rows
// are flat. A row inserted or moved among them changes the mode that a click sets. An empty
// alternate set is filled with zeros, which InitControls takes as none.
constexpr ToolbarButton kToolbarButtons[] = {
    {CDlgStaticGraphToolbar::kCursorButtonId, 610, {285, 286, 287, 284}, {287, 287, 287, 284}},
    {CDlgStaticGraphToolbar::kPanButtonId, 611, {293, 294, 295, 292}, {295, 295, 295, 292}},
    {CDlgStaticGraphToolbar::kZoomInButtonId, 612, {309, 310, 311, 308}, {311, 311, 311, 308}},
    {CDlgStaticGraphToolbar::kZoomOutButtonId, 613, {313, 314, 315, 312}, {315, 315, 315, 312}},
    {CDlgStaticGraphToolbar::kSeriesSelectButtonId, 773, {289, 290, 291, 288}, {291, 291, 291, 291}},
    {CDlgStaticGraphToolbar::kFitGraphButtonId, 614, {301, 302, 303, 300}, {}},
    {CDlgStaticGraphToolbar::kConfigureButtonId, 616, {281, 282, 283, 280}, {}},
    {CDlgStaticGraphToolbar::kPrintButtonId, 615, {297, 298, 299, 296}, {}},
};
// Covers the rows up to the fit button; configure and print are not flat.
constexpr int kFlatButtons = 6;

void LoadImages(CBitmapButtonEx* button, const std::array<int, 4>& images, int set)
{
    // The table has pressed before hot while the call takes hot before pressed, hence the swapped
    // indexes: the cursor row is passed as 285, 287, 286, 284. Set 0 is the plain look and set 1
    // the alternate one.
    button->LoadBitmaps(images[0], images[2], images[1], images[3], set);
}

} // namespace

CDlgStaticGraphToolbar::CDlgStaticGraphToolbar(QWidget* parent)
    : QWidget(parent), m_background(LoadBitmapResource(kBackgroundBitmapId))
{
    SetControlId(this, kTemplateId);
    InitControls();
}

void CDlgStaticGraphToolbar::InitControls()
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (size_t i = 0; i < std::size(kToolbarButtons); ++i) {
        const ToolbarButton& entry = kToolbarButtons[i];
        CBitmapButtonEx* button = AddButton(entry.controlId, static_cast<int>(i) < kFlatButtons);
        LoadImages(button, entry.images, 0);
        if (entry.alternateImages[0] != 0) {
            LoadImages(button, entry.alternateImages, 1);
        }
        button->SetToolTipText(MessageText(entry.toolTipTextId), true);
        row->addWidget(button);
        // Only the first four rows fit the array. The index is captured by value because the click
        // comes long after the loop has ended.
        if (i < m_modeButtons.size()) {
            m_modeButtons[i] = button;
            connect(button, &QPushButton::clicked, this, [this, i] { OnModeButton(static_cast<int>(i)); });
        }
        if (entry.controlId == kSeriesSelectButtonId) {
            m_seriesSelect = button;
        }
    }
    row->addStretch(1);
    // m_seriesSelect is null until the loop has met its row, so this connection has to follow the
    // loop.
    connect(m_seriesSelect, &QPushButton::clicked, this, &CDlgStaticGraphToolbar::OnSeriesSelect);
    connect(FindControl<CBitmapButtonEx>(this, kFitGraphButtonId), &QPushButton::clicked, this,
            &CDlgStaticGraphToolbar::OnFitGraph);
    connect(FindControl<CBitmapButtonEx>(this, kPrintButtonId), &QPushButton::clicked, this,
            &CDlgStaticGraphToolbar::OnPrint);
    connect(FindControl<CBitmapButtonEx>(this, kConfigureButtonId), &QPushButton::clicked, this,
            &CDlgStaticGraphToolbar::OnConfigure);
    // Starts with the cursor shown as on. ShowMode touches all four mode buttons, so they must
    // exist by now.
    ShowMode(0);
    m_seriesSelect->SetAlternateImage(false);
}

CBitmapButtonEx* CDlgStaticGraphToolbar::AddButton(int controlId, bool flat)
{
    auto* button = new CBitmapButtonEx(this);
    SetControlId(button, controlId);
    button->setFlat(flat);
    // Key presses on a button would click it: they belong to the view's mouse-mode keys.
    button->installEventFilter(this);
    return button;
}

QSize CDlgStaticGraphToolbar::sizeHint() const
{
    const CDpiTools dpi;
    // Without the bitmap a strip of 1500 by 32 stands in for its size; both are scaled for the
    // screen's resolution.
    return dpi.ScaleSize(m_background.isNull() ? QSize(1500, 32) : m_background.size());
}

void CDlgStaticGraphToolbar::ShowMode(int mode)
{
    // Keeps the present button lit for a mode that has no button.
    if (mode < 0 || mode >= static_cast<int>(m_modeButtons.size())) {
        return;
    }
    for (size_t i = 0; i < m_modeButtons.size(); ++i) {
        m_modeButtons[i]->SetAlternateImage(static_cast<int>(i) == mode);
    }
}

void CDlgStaticGraphToolbar::OnModeButton(int mode)
{
    // The button lights up even without a view. ShowMode does not call the view, so a view that
    // answers SetMouseMode by calling ShowMode starts no loop.
    ShowMode(mode);
    if (m_ownerView) {
        m_ownerView->SetMouseMode(mode);
    }
}

void CDlgStaticGraphToolbar::OnSeriesSelect()
{
    if (m_plot) {
        PlotSelectSeriesMode(m_plot);
    }
    // The image flips on each click and is not read from the plot; OnFitGraph puts it back to off.
    m_seriesSelect->SetAlternateImage(!m_seriesSelect->GetAlternateImage());
}

void CDlgStaticGraphToolbar::OnFitGraph()
{
    // The view's own fit (its margins and logarithmic time axis) as the context menu's; the plot's
    // plain fit only without a view.
    if (m_ownerView) {
        m_ownerView->FitAll();
        // Fitting also ends series selection. The call is a toggle, so the state is asked first:
        // toggling while it is off would switch it on.
        if (m_plot && m_plot->IsSeriesSelectOn()) {
            m_plot->ToggleSeriesSelect();
        }
    } else if (m_plot) {
        PlotFitGraph(m_plot);
    }
    m_seriesSelect->SetAlternateImage(false);
}

void CDlgStaticGraphToolbar::OnPrint()
{
    if (m_ownerView) {
        m_ownerView->Print();
    }
}

void CDlgStaticGraphToolbar::OnConfigure()
{
    if (m_ownerView) {
        m_ownerView->OnGraphSettings();
    }
}

void CDlgStaticGraphToolbar::paintEvent(QPaintEvent* event)
{
    // The painter is opened after the base class has finished. The buttons are child widgets and
    // paint themselves later, on top of the bitmap.
    QWidget::paintEvent(event);
    if (m_background.isNull()) {
        return;
    }
    QPainter painter(this);
    CDpiTools().DrawScaledBitmap(0, 0, painter, m_background);
}

bool CDlgStaticGraphToolbar::eventFilter(QObject* watched, QEvent* event)
{
    // Releases are passed on as well as presses, since the mouse-mode keys depend on knowing when
    // Space is let go.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        if (m_ownerView) {
            // With the focus moved, the keys that follow go to the view directly.
            m_ownerView->setFocus(Qt::OtherFocusReason);
            m_ownerView->HandleMouseModeKeys(static_cast<QKeyEvent*>(event));
        }
        // Consumed even without a view, so that Space cannot click the focused button.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
