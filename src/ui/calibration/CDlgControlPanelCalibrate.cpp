/*
 * Shows a strip with two bitmap buttons for the sensor panel and passes their clicks to it. The
 * buttons are built from one table and found again by control id, so no pointers to them are kept.
 * Clicks call the panel directly, while the panel's signal comes back to switch the buttons on and
 * off; the page holds the panel by reference, so the panel must outlive it.
 */
#include "ui/calibration/CDlgControlPanelCalibrate.h"

#include "controls/BitmapResources.h"
#include "controls/CBitmapButtonEx.h"
#include "controls/CDpiTools.h"
#include "controls/ControlIds.h"
#include "controls/ControlStripPage.h"
#include "controls/WidgetTexts.h"
#include "ui/calibration/CDlgMainCalibrate.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {

constexpr uint32_t kCalibrateToolTip = 26; // "Calibrate Sensor"
constexpr uint32_t kSetupToolTip = 619;    // "Setup Sensor"

struct ButtonRow
{
    // LoadBitmaps takes the hot picture before the pressed one, unlike this order. With 268, 269,
    // 268, 267 the first button looks the same hot as normal.
    int id, normal, pressed, hot, disabled;
    uint32_t toolTip;
};
constexpr ButtonRow kButtons[] = {
    {CDlgControlPanelCalibrate::kCalibrateButton, 268, 269, 268, 267, kCalibrateToolTip},
    {CDlgControlPanelCalibrate::kSetupButton, 406, 407, 406, 405, kSetupToolTip},
};

} // namespace

CDlgControlPanelCalibrate::CDlgControlPanelCalibrate(CDlgMainCalibrate& panel, QWidget* parent)
    : QWidget(parent), m_panel(panel), m_background(LoadBitmapResource(kBackgroundBitmap))
{
    auto* layout = CreateControlStripRow(this);
    for (const ButtonRow& row : kButtons) {
        auto* button = new CBitmapButtonEx(this);
        SetControlId(button, row.id);
        button->LoadBitmaps(row.normal, row.hot, row.pressed, row.disabled, 0);
        button->SetToolTipText(MessageText(row.toolTip), true);
        layout->addWidget(button, 0, Qt::AlignVCenter);
    }
    layout->addStretch();
    connect(Button(kCalibrateButton), &QAbstractButton::clicked, this,
            [this] { m_panel.CalibrateSelectedSensor(); });
    connect(Button(kSetupButton), &QAbstractButton::clicked, this, [this] { m_panel.SetupSelectedSensor(); });
    connect(&m_panel, &CDlgMainCalibrate::ButtonStatesChanged, this, [this](bool calibrate, bool setup) {
        EnableCalibrateButton(calibrate);
        EnableSetupButton(setup);
    });
}

// Works from the table alone, so it needs no widget; a further row in kButtons has to be added to
// this list by hand.
int CDlgControlPanelCalibrate::MinimumHeight()
{
    return ControlStripPageHeight({kButtons[0].normal, kButtons[1].normal});
}

void CDlgControlPanelCalibrate::EnableCalibrateButton(bool enable)
{
    Button(kCalibrateButton)->setEnabled(enable);
}

void CDlgControlPanelCalibrate::EnableSetupButton(bool enable)
{
    Button(kSetupButton)->setEnabled(enable);
}

CBitmapButtonEx* CDlgControlPanelCalibrate::Button(int id) const
{
    return FindControl<CBitmapButtonEx>(this, id);
}

void CDlgControlPanelCalibrate::paintEvent(QPaintEvent*)
{
    if (m_background.isNull()) {
        return;
    }
    QPainter painter(this);
    const CDpiTools dpi;
    // Stretched to the page's width, but only the bitmap's own scaled height is covered.
    painter.drawPixmap(QRect(0, 0, width(), dpi.ScaleY(m_background.height())), m_background);
}
