/*
 * Builds a strip of image buttons from a table and passes their clicks on to the Home panel, which
 * does the work. The alternate image marks a button as on. For the poll and record buttons it
 * follows the panel's state, which is asked again whenever the strip is shown or the panel reports
 * a stopped recording. For the three view buttons the image itself is the record of the chosen
 * view, so one of them has to be marked from the start.
 */
#include "ui/home/CDlgControlPanelHome.h"

#include "controls/BitmapResources.h"
#include "controls/CBitmapButtonEx.h"
#include "controls/CDpiTools.h"
#include "controls/ControlIds.h"
#include "controls/ControlStripPage.h"
#include "controls/WidgetTexts.h"
#include "ui/home/CDlgMainHome.h"
#include "ui/home/CDlgMainHomeGraphView.h"
#include "ui/home/CDlgMainHomeListView.h"
#include "ui/home/CDlgMainHomeMeterView.h"

#include <QPainter>
#include <QHBoxLayout>

#include <algorithm>

namespace {

// One button of the page: its images (normal, pressed, hot, disabled; the alternate set's normal
// image, 0 for none), its template text and its tooltip.
struct ButtonRow
{
    int id;
    const char* text;
    int normal, pressed, hot, disabled;
    int alternate;
    uint32_t toolTip;
};
// The order of the rows is the order on the strip. A new row also needs its own connect() in the
// constructor, since clicks are tied to ids there.
constexpr ButtonRow kControlButtons[] = {
    {CDlgControlPanelHome::kPollButtonId, "Button1", 340, 341, 340, 339, 342, 691},
    {CDlgControlPanelHome::kRecordButtonId, "Record", 332, 333, 332, 331, 334, 692},
    {CDlgControlPanelHome::kSnapshotButtonId, "SnapShot", 337, 338, 337, 336, 0, 1362},
    {CDlgControlPanelHome::kMeterButtonId, "Meter", 326, 327, 326, 325, 328, 916},
    {CDlgControlPanelHome::kListButtonId, "List", 322, 323, 322, 321, 324, 917},
    {CDlgControlPanelHome::kGraphButtonId, "Graph", 318, 319, 318, 317, 320, 693},
    {CDlgControlPanelHome::kReadOnceButtonId, "Button1", 399, 400, 399, 399, 0, 27},
};
// These buttons exclude each other: OnViewButton() marks one and clears the others.
constexpr int kViewButtons[] = {CDlgControlPanelHome::kMeterButtonId, CDlgControlPanelHome::kListButtonId,
                                CDlgControlPanelHome::kGraphButtonId};

} // namespace

CDlgControlPanelHome::CDlgControlPanelHome(CDlgMainHome& home, QWidget* parent)
    : QWidget(parent), m_home(home), m_background(LoadBitmapResource(kBackgroundBitmap))
{
    // The strip runs along the bottom of the main view: the buttons sit side by side in the table's order.
    auto* layout = CreateControlStripRow(this);
    // The six shown buttons side by side within the page's width.
    layout->setSpacing(4);
    for (const ButtonRow& row : kControlButtons) {
        auto* button = new CBitmapButtonEx(this);
        SetControlId(button, row.id);
        button->setText(QString::fromLatin1(row.text));
        // The table lists pressed before hot, while the call takes hot before pressed: the record
        // row's 332, 333, 332, 331 is passed as 332, 332, 333, 331.
        button->LoadBitmaps(row.normal, row.hot, row.pressed, row.disabled, 0);
        if (row.alternate != 0) {
            // One picture serves all four states, so a button that is on looks the same when
            // hovered over or pressed.
            button->LoadBitmaps(row.alternate, row.alternate, row.alternate, row.alternate, 1);
        }
        button->SetToolTipText(MessageText(row.toolTip), true);
        layout->addWidget(button, 0, Qt::AlignVCenter);
    }
    layout->addStretch();
    // The read-once button is in the page without being shown.
    Button(kReadOnceButtonId)->hide();
    // The panel starts with the meter view, so its button has to start as the marked one.
    Button(kMeterButtonId)->SetAlternateImage(true);

    connect(Button(kReadOnceButtonId), &QAbstractButton::clicked, this, [this] { m_home.ReadSensorsOnce(); });
    connect(Button(kPollButtonId), &QAbstractButton::clicked, this, [this] { OnPoll(); });
    connect(Button(kRecordButtonId), &QAbstractButton::clicked, this, [this] { OnRecord(); });
    connect(Button(kSnapshotButtonId), &QAbstractButton::clicked, this, [this] { m_home.RecordSnapshot(); });
    connect(Button(kMeterButtonId), &QAbstractButton::clicked, this,
            [this] { OnViewButton(kMeterButtonId, CDlgMainHome::kMeterView); });
    connect(Button(kListButtonId), &QAbstractButton::clicked, this,
            [this] { OnViewButton(kListButtonId, CDlgMainHome::kListView); });
    connect(Button(kGraphButtonId), &QAbstractButton::clicked, this,
            [this] { OnViewButton(kGraphButtonId, CDlgMainHome::kGraphView); });
    // A failed write ends a recording without a click here; unless told, the record button would
    // go on showing it as running.
    connect(&m_home, &CDlgMainHome::RecordingStopped, this, [this] { ShowStates(); });
}

int CDlgControlPanelHome::MinimumHeight()
{
    // The read-once button is never shown, so it takes no room.
    int height = 0;
    // The tallest shown button decides. The heights come from the image numbers in the table, so
    // no widget has to exist yet.
    for (const ButtonRow& row : kControlButtons) {
        if (row.id != kReadOnceButtonId) {
            height = std::max(height, ControlStripPageHeight({row.normal}));
        }
    }
    return height;
}

CBitmapButtonEx* CDlgControlPanelHome::Button(int id) const
{
    // The callers use the result unchecked, so an id passed here must have a row in the table.
    return FindControl<CBitmapButtonEx>(this, id);
}

void CDlgControlPanelHome::OnPoll()
{
    // Starting gives 0 on success. Any other result, such as no device being ready, leaves the
    // button as it was.
    if (CDlgMainHome::IsPollingRunning()) {
        m_home.StopPolling();
        Button(kPollButtonId)->SetAlternateImage(false);
    } else if (m_home.StartPolling() == 0) {
        Button(kPollButtonId)->SetAlternateImage(true);
    }
    // repaint() draws at once instead of waiting for the event loop.
    m_home.MeterView().repaint();
    m_home.GraphView().repaint();
    m_home.ListView().repaint();
}

void CDlgControlPanelHome::OnRecord()
{
    m_home.ToggleRecording();
    // The state is asked for rather than flipped, because a cancelled file prompt or a file that
    // cannot be opened leaves recording off.
    Button(kRecordButtonId)->SetAlternateImage(m_home.IsRecording());
}

void CDlgControlPanelHome::OnViewButton(int buttonId, int view)
{
    // A click on the view already shown ends here, so the panel does not hide and lay out its
    // views for nothing.
    if (Button(buttonId)->GetAlternateImage()) {
        return;
    }
    m_home.SetCurrentView(view);
    for (const int id : kViewButtons) {
        Button(id)->SetAlternateImage(id == buttonId);
    }
}

void CDlgControlPanelHome::ShowStates()
{
    Button(kPollButtonId)->SetAlternateImage(CDlgMainHome::IsPollingRunning());
    Button(kRecordButtonId)->SetAlternateImage(m_home.IsRecording());
}

void CDlgControlPanelHome::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Polling or recording may have changed while the strip was hidden.
    ShowStates();
}

void CDlgControlPanelHome::paintEvent(QPaintEvent* /*event*/)
{
    if (m_background.isNull()) {
        return;
    }
    QPainter painter(this);
    // The picture is stretched to the strip's width, but its height follows the screen's scaling
    // alone, whatever the height of the strip.
    const int height = CDpiTools().ScaleY(m_background.height());
    painter.drawPixmap(QRect(0, 0, width(), height), m_background);
}
