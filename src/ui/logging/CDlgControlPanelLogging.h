#pragma once
// The Logging panel's page of the control panel: seven bitmap buttons for the log commands. Delete and
// Start are dual: their second image set and tooltip are Undelete and Pause. The page follows the
// panel's selection through its ToolBarStateChanged signal.

#include "ui/logging/LoggingCommandStates.h"

#include <QPixmap>
#include <QWidget>

class CBitmapButtonEx;
class CDlgMainLogging;

class CDlgControlPanelLogging : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kNewButton = 1166;
    static constexpr int kEditButton = 1165;
    static constexpr int kDeleteButton = 1163;
    static constexpr int kStartButton = 1168;
    static constexpr int kRestartButton = 1167;
    static constexpr int kStopButton = 1169;
    static constexpr int kDownloadButton = 1164;
    static constexpr int kBackgroundBitmap = 239;

    explicit CDlgControlPanelLogging(CDlgMainLogging& panel, QWidget* parent = nullptr);
    // The least height of the page, known before one is made.
    static int MinimumHeight();

    CBitmapButtonEx* Button(int id) const;
    // Enables the buttons and sets the dual buttons' image sets and tooltips.
    void ApplyState(const LoggingToolBarState& state);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void OnButton(int id);
    void SetDualSet(int id, int set);

    CDlgMainLogging& m_panel;
    QPixmap m_background;
};
