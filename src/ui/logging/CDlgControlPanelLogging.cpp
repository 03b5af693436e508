/*
 * Builds a strip of bitmap buttons from one table and passes each click on to a command of the
 * logging panel. State comes back the other way: the panel emits ToolBarStateChanged, and
 * ApplyState enables the buttons and switches the dual ones between their two image sets. The set
 * a dual button shows also decides which of its two commands a click runs, so SetDualSet changes
 * picture, tooltip and action together.
 */
#include "ui/logging/CDlgControlPanelLogging.h"

#include "controls/BitmapResources.h"
#include "controls/CBitmapButtonEx.h"
#include "controls/CDpiTools.h"
#include "controls/ControlIds.h"
#include "controls/ControlStripPage.h"
#include "controls/WidgetTexts.h"
#include "ui/logging/CDlgMainLogging.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <array>

namespace {

struct ImageSet
{
    int normal, pressed, hot, disabled;
};

// One button: its images and tooltip, and for the dual buttons the second set's (normal 0: none).
struct ButtonRow
{
    int id;
    ImageSet first;
    uint32_t toolTip;
    ImageSet second;
    uint32_t secondToolTip;
};
constexpr std::array<ButtonRow, 7> kButtons{{
    {CDlgControlPanelLogging::kNewButton, {353, 354, 353, 352}, 32, {}, 0},
    {CDlgControlPanelLogging::kEditButton, {350, 351, 350, 349}, 33, {}, 0},
    {CDlgControlPanelLogging::kDeleteButton, {344, 345, 344, 343}, 30, {368, 369, 368, 367}, 31},
    {CDlgControlPanelLogging::kStartButton, {362, 363, 362, 361}, 28, {356, 357, 356, 355}, 29},
    {CDlgControlPanelLogging::kRestartButton, {359, 360, 359, 358}, 34, {}, 0},
    {CDlgControlPanelLogging::kStopButton, {365, 366, 365, 364}, 35, {}, 0},
    {CDlgControlPanelLogging::kDownloadButton, {347, 348, 347, 346}, 36, {}, 0},
}};

// An id without a row gives the first row, so the reference is valid for whatever id comes in.
const ButtonRow& RowOf(int id)
{
    for (const ButtonRow& row : kButtons) {
        if (row.id == id) {
            return row;
        }
    }
    return kButtons.front();
}

} // namespace

CDlgControlPanelLogging::CDlgControlPanelLogging(CDlgMainLogging& panel, QWidget* parent)
    : QWidget(parent), m_panel(panel), m_background(LoadBitmapResource(kBackgroundBitmap))
{
    auto* layout = CreateControlStripRow(this);
    for (const ButtonRow& row : kButtons) {
        auto* button = new CBitmapButtonEx(this);
        // Button() finds the widget again by this id; ApplyState and OnButton depend on it and use
        // the result without a null check.
        SetControlId(button, row.id);
        button->LoadBitmaps(row.first.normal, row.first.hot, row.first.pressed, row.first.disabled, 0);
        if (row.second.normal != 0) {
            button->LoadBitmaps(row.second.normal, row.second.hot, row.second.pressed, row.second.disabled, 1);
        }
        button->SetToolTipText(MessageText(row.toolTip), true);
        // Until the panel sends its first state only New can be clicked, since the other commands
        // need a log.
        button->setEnabled(row.id == kNewButton);
        layout->addWidget(button, 0, Qt::AlignVCenter);
        const int id = row.id;
        connect(button, &QAbstractButton::clicked, this, [this, id] { OnButton(id); });
    }
    layout->addStretch();
    connect(&m_panel, &CDlgMainLogging::ToolBarStateChanged, this, &CDlgControlPanelLogging::ApplyState);
}

// The tallest page height over the first set's normal images. It reads only the table, so it needs
// no page object.
int CDlgControlPanelLogging::MinimumHeight()
{
    int height = 0;
    for (const ButtonRow& row : kButtons) {
        height = std::max(height, ControlStripPageHeight({row.first.normal}));
    }
    return height;
}

CBitmapButtonEx* CDlgControlPanelLogging::Button(int id) const
{
    return FindControl<CBitmapButtonEx>(this, id);
}

// Set 1 is the second set; any other value goes back to the first. Only rows with a second set may
// be passed with 1, as the others have neither images nor a tooltip for it.
void CDlgControlPanelLogging::SetDualSet(int id, int set)
{
    const ButtonRow& row = RowOf(id);
    CBitmapButtonEx* button = Button(id);
    button->SetAlternateImage(set == 1);
    button->SetToolTipText(MessageText(set == 1 ? row.secondToolTip : row.toolTip), true);
}

void CDlgControlPanelLogging::ApplyState(const LoggingToolBarState& state)
{
    Button(kNewButton)->setEnabled(state.newLog);
    Button(kEditButton)->setEnabled(state.edit);
    Button(kDeleteButton)->setEnabled(state.deleteLog);
    Button(kStartButton)->setEnabled(state.start);
    Button(kRestartButton)->setEnabled(state.restart);
    Button(kStopButton)->setEnabled(state.stop);
    Button(kDownloadButton)->setEnabled(state.download);
    // An empty optional leaves the button's set as it is; the panel sends it so while its log list
    // is unread.
    if (state.deleteSet) {
        SetDualSet(kDeleteButton, *state.deleteSet);
    }
    if (state.startSet) {
        SetDualSet(kStartButton, *state.startSet);
    }
}

void CDlgControlPanelLogging::OnButton(int id)
{
    // Each command shows the wait cursor over its own instrument work, never over a dialog or box.
    switch (id) {
    case kNewButton:
        m_panel.NewLog();
        break;
    case kEditButton:
        m_panel.EditLog();
        break;
    case kDeleteButton:
        // The image set on show is the state: the second one means the click is Undelete, or Pause
        // for the Start button below.
        if (Button(kDeleteButton)->GetAlternateImage()) {
            m_panel.UndeleteLog();
        } else {
            m_panel.DeleteLog();
        }
        break;
    case kStartButton:
        if (Button(kStartButton)->GetAlternateImage()) {
            m_panel.PauseLog();
        } else {
            m_panel.StartLog();
        }
        break;
    case kRestartButton:
        m_panel.RestartLog();
        break;
    case kStopButton:
        m_panel.StopLog();
        break;
    case kDownloadButton:
        m_panel.DownloadSelectedLog();
        break;
    default:
        break;
    }
}

void CDlgControlPanelLogging::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        // Accepting the event ends it here; ignored, it would travel on to the parent widget,
        // which could take it as its own Enter or Escape.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CDlgControlPanelLogging::paintEvent(QPaintEvent* /*event*/)
{
    if (m_background.isNull()) {
        return;
    }
    QPainter painter(this);
    // The picture is stretched to the page's full width, but its height follows only the screen's
    // scaling, so a taller page shows its plain background below.
    const int height = CDpiTools().ScaleY(m_background.height());
    painter.drawPixmap(QRect(0, 0, width(), height), m_background);
}
