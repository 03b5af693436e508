#pragma once
// The Home page of the main view's control panel: start and stop polling, record to CSV, take a
// snapshot, read once (a hidden button) and choose the meter, list or graph view of the Home panel.

#include <QPixmap>
#include <QWidget>

class CBitmapButtonEx;
class CDlgMainHome;

class CDlgControlPanelHome : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kPollButtonId = 1184;
    static constexpr int kRecordButtonId = 1182;
    static constexpr int kSnapshotButtonId = 1210;
    static constexpr int kMeterButtonId = 1172;
    static constexpr int kListButtonId = 1161;
    static constexpr int kGraphButtonId = 1156;
    static constexpr int kReadOnceButtonId = 1143;
    static constexpr int kBackgroundBitmap = 239;

    CDlgControlPanelHome(CDlgMainHome& home, QWidget* parent = nullptr);
    // The least height of the page, known before one is made.
    static int MinimumHeight();

    CBitmapButtonEx* Button(int id) const;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void OnPoll();
    void OnRecord();
    void OnViewButton(int buttonId, int view);
    // The poll and record buttons after the panel's state.
    void ShowStates();

    CDlgMainHome& m_home;
    QPixmap m_background;
};
