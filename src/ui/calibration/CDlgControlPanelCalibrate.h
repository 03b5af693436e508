#pragma once
// The Sensor panel's page of the control panel: Calibrate Sensor and Setup Sensor, enabled after the
// selected sensor. The page follows the panel through its ButtonStatesChanged signal.

#include <QPixmap>
#include <QWidget>

class CBitmapButtonEx;
class CDlgMainCalibrate;

class CDlgControlPanelCalibrate : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kCalibrateButton = 1133;
    static constexpr int kSetupButton = 1206;
    static constexpr int kBackgroundBitmap = 239;

    explicit CDlgControlPanelCalibrate(CDlgMainCalibrate& panel, QWidget* parent = nullptr);
    // The least height of the page, known before one is made.
    static int MinimumHeight();

    void EnableCalibrateButton(bool enable);
    void EnableSetupButton(bool enable);
    CBitmapButtonEx* Button(int id) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CDlgMainCalibrate& m_panel;
    QPixmap m_background;
};
