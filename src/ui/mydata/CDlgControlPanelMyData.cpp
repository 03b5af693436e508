/*
 * Shows the two buttons that switch the data view between graph and text, and passes each click to
 * the main panel. A click changes nothing on the strip itself; the button images and enabled
 * states are set by UpdateViewButtons from the view mode and content state it is given. The
 * constructor builds the buttons, loads their images and then registers the strip with the panel,
 * which must outlive it because it is held by reference.
 */
#include "ui/mydata/CDlgControlPanelMyData.h"

#include "controls/BitmapResources.h"
#include "controls/CBitmapButtonEx.h"
#include "controls/ControlIds.h"
#include "controls/ControlStripPage.h"
#include "controls/WidgetTexts.h"
#include "ui/mydata/CDlgMainMyData.h"
#include "ui/mydata/CDlgPanelMyDataRight.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {

constexpr uint32_t kGraphViewTip = 693;
constexpr uint32_t kTextViewTip = 694;

// Bitmaps by set: normal, pressed, hot, disabled.
struct ButtonBitmaps
{
    int normal, pressed, hot, disabled;
};
// The first row is the normal look and the second the alternate one that marks the current view;
// both share the disabled bitmap.
constexpr ButtonBitmaps kGraphViewSets[2] = {{377, 378, 377, 376}, {379, 379, 379, 376}};
constexpr ButtonBitmaps kTextViewSets[2] = {{385, 386, 385, 384}, {387, 387, 387, 384}};

void LoadSets(CBitmapButtonEx& button, const ButtonBitmaps (&sets)[2])
{
    for (int set = 0; set < 2; ++set) {
        // LoadBitmaps takes hot before pressed, while the struct lists pressed before hot, so the
        // arguments are not in member order.
        button.LoadBitmaps(sets[set].normal, sets[set].hot, sets[set].pressed, sets[set].disabled, set);
    }
}

} // namespace

CDlgControlPanelMyData::CDlgControlPanelMyData(CDlgMainMyData& panel, QWidget* parent)
    : QWidget(parent), m_panel(panel)
{
    m_graphView = new CBitmapButtonEx(this);
    SetControlId(m_graphView, kGraphViewButtonId);
    m_textView = new CBitmapButtonEx(this);
    SetControlId(m_textView, kTextViewButtonId);
    auto* layout = CreateControlStripRow(this);
    layout->addWidget(m_graphView);
    layout->addWidget(m_textView);
    layout->addStretch();
    connect(m_graphView, &QAbstractButton::clicked, this, &CDlgControlPanelMyData::OnGraphView);
    connect(m_textView, &QAbstractButton::clicked, this, &CDlgControlPanelMyData::OnTextView);
    InitControls();
    // Comes last so that the panel never gets a strip whose button pointers are unset.
    m_panel.SetControlPanel(this);
}

void CDlgControlPanelMyData::InitControls()
{
    LoadSets(*m_graphView, kGraphViewSets);
    LoadSets(*m_textView, kTextViewSets);
    m_graphView->SetToolTipText(MessageText(kGraphViewTip), true);
    m_textView->SetToolTipText(MessageText(kTextViewTip), true);
}

void CDlgControlPanelMyData::OnGraphView()
{
    m_panel.SetDataViewMode(CDlgPanelMyDataRight::kGraphView);
}

void CDlgControlPanelMyData::OnTextView()
{
    m_panel.SetDataViewMode(CDlgPanelMyDataRight::kTextView);
}

void CDlgControlPanelMyData::UpdateViewButtons(int viewMode, int contentState)
{
    // Starts from both buttons enabled and unmarked, so nothing from the previous content stays
    // behind.
    m_graphView->setEnabled(true);
    m_textView->setEnabled(true);
    m_graphView->SetAlternateImage(false);
    m_textView->SetAlternateImage(false);
    switch (contentState) {
    // There is no choice of view for these contents, so the view mode is ignored and neither
    // button is marked.
    case CDlgPanelMyDataRight::kTextContent:
    case CDlgPanelMyDataRight::kFormContent:
        m_graphView->setEnabled(false);
        m_textView->setEnabled(false);
        break;
    // Any mode other than kGraphView marks the text button.
    case CDlgPanelMyDataRight::kLogContent:
        (viewMode == CDlgPanelMyDataRight::kGraphView ? m_graphView : m_textView)->SetAlternateImage(true);
        break;
    default:
        break;
    }
}

void CDlgControlPanelMyData::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QPixmap background = LoadBitmapResource(kBackgroundBitmap);
    if (background.isNull()) {
        painter.fillRect(rect(), palette().window());
        return;
    }
    // Stretches the bitmap to the full width, while its height follows only the DPI scale; a strip
    // taller than that is not covered below it.
    painter.drawPixmap(QRect(0, 0, width(), m_dpi.ScaleY(background.height())), background);
}
