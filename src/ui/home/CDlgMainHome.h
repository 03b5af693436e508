#pragma once
// The Home panel: live readings of the connected instrument in a meter, graph and list view, polled by
// a worker thread while polling runs.
// Until its views are built, the panel is empty: it shows the meter view (0), never polls, reads nothing
// and has nothing to copy, save or print.

#include <QWidget>

#include <cstdint>

class CMVesk;
class ISettings;

class CDlgMainHome : public QWidget
{
    Q_OBJECT

public:
    CDlgMainHome(CMVesk& vesk, ISettings& settings, QWidget* parent = nullptr);

    // The shown view: 0 meter, 1 graph, 2 list.
    int GetCurrentView() const { return 0; }
    void SetCurrentView(int index);

    // The Read Sensor data command: the meter view's result, 0 on failure, 1 while polling runs.
    int ReadSensorsOnce();
    // 0; 0x830100a6 without a ready instrument; 0x80004005 when the thread cannot start.
    uint32_t StartPolling();
    // Stops the polling thread and waits for it; 0.
    uint32_t StopPolling();
    static bool IsPollingRunning();

    void CopyGraphToClipboard();
    // False (after its error box) when nothing could be saved or printed.
    bool SaveMeterReadings();
    bool PrintCurrentView();

    // After a connection: the per-parameter digit and display settings are read again, the instrument's
    // sensor parameters listed again and the readings dropped.
    void ReloadParameterSettings();
    void RefreshSensorParameters();
    void ResetReadings();

private:
    CMVesk& m_vesk;
    ISettings& m_settings;
};
