#pragma once
// The Home panel: polls the connected instrument's shown parameters on a worker thread, keeps the
// newest readings in a bounded cache, records them to CSV on request and shows them in one of its
// three views (meter, graph, list; the list sits under the graph behind a splitter). The control
// panel and the main view drive it on the user-interface thread.

#include "controls/ThreadWake.h"
#include "sitedb/CSensorPortParameter_s.h"
#include "services/HomePollClock.h"
#include "ui/home/HomePollingThread.h"
#include "ui/home/HomeReadingsStore.h"
#include "ui/home/IHomeViewHost.h"

#include <QString>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class CDlgMainHomeGraphView;
class CDlgMainHomeListView;
class CDlgMainHomeMeterView;
class HomeViewSplitter;

inline constexpr uint32_t kHomeNoDeviceReady = 0x830100a6;
inline constexpr char16_t kRecordingOpenFailedText[] = u"Failed to open file for write";
inline constexpr char16_t kNoCachedReadingsText[] = u"There are no readings in the cache to record";

class CDlgMainHome : public QWidget, public IHomeViewHost, private IHomePollCycle
{
    Q_OBJECT

public:
    enum View : int
    {
        kMeterView = 0,
        kGraphView = 1,
        kListView = 2,
    };

    // The clock is the system's unless a test gives one (not owned).
    CDlgMainHome(CMVesk& services, ISettings& settings, QWidget* parent = nullptr,
                 IHomePollClock* clock = nullptr);
    // Stops the polling before the views go.
    ~CDlgMainHome() override;

    // Polling ------------------------------------------------------------------------------------------
    static bool IsPollingRunning();
    // 0, kHomeNoDeviceReady, or kPollingThreadNotCreated.
    uint32_t StartPolling();
    uint32_t StopPolling();
    // The Read Sensor data command: 1 while polling runs (nothing read), else the meter view's result
    // (0 when nothing could be read).
    int ReadSensorsOnce();
    void CopyCache(std::vector<CSensorReadingForAnInstance>& out) const override;

    // After a connection (and when settings or sensors change): the digit and display settings read
    // again, the instrument's sensor parameters listed again, the readings dropped.
    void ReloadParameterSettings();
    void RefreshSensorParameters();
    void ResetReadings();
    std::optional<CSensorReadingForAnInstance> GetCachedReading(int index) const;

    // Recording ----------------------------------------------------------------------------------------
    void ToggleRecording();
    bool IsRecording() const;
    void RecordSnapshot();

    // Views --------------------------------------------------------------------------------------------
    int GetCurrentView() const { return m_currentView; }
    void SetCurrentView(int view);
    bool PrintCurrentView();
    bool SaveMeterReadings();
    void CopyGraphToClipboard();
    // The graph's share of the panel's height, in percent.
    int GetGraphPercent() const;
    // The time display mode that a graph view asks for (a direct call).
    void OnTimeDisplayChangeRequest(int mode);

    CDlgMainHomeMeterView& MeterView() const { return *m_meterView; }
    CDlgMainHomeGraphView& GraphView() const { return *m_graphView; }
    CDlgMainHomeListView& ListView() const { return *m_listView; }

    // IHomeViewHost
    uint16_t GetParameterDigits(uint16_t parameterId) const override;
    ParameterSettingArray<CParameterDisplaySetting_st> CopyDisplaySettings() const override;
    bool IsPolling() const override { return IsPollingRunning(); }
    CMVesk& Services() override { return m_services; }
    ISettings& Settings() override { return m_settings; }
    void SetDataPanel(bool shown) override;
    void LayOutViews() override;

signals:
    // Recording was switched off by a failed write.
    void RecordingStopped();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // IHomePollCycle, on the polling thread.
    bool ReadCycle(CSensorReadingForAnInstance& reading) override;
    void PostToViews(const CSensorReadingForAnInstance& reading) override;
    uint32_t PollIntervalSeconds() override;

    // Reads the shown parameters into the reading and caches it; false when there is no reading.
    bool ReadSensors(CSensorReadingForAnInstance& reading);
    // A read that failed because the line is gone posts the lost-line notice, once a polling run.
    void NoticeLostLine(uint32_t result);
    // 1 the sensors changed, 0 not, -1 the list could not be read.
    int CheckSensors();
    void OnRecordingWriteFailed();
    void HandleWindowMessage(int message, intptr_t lParam);
    // The chosen file, or nothing for Cancel.
    std::optional<QString> AskForRecordingFile(const QString& initialPath);

    CMVesk& m_services;
    ISettings& m_settings;
    std::unique_ptr<IHomePollClock> m_ownClock;
    IHomePollClock& m_clock;
    HomeReadingsStore m_store;
    std::vector<CSensorPortParameter_s> m_heldSensorParameters;
    // The sensors' parameters as the last read of a cycle listed them (the reading thread's own).
    std::vector<CSensorPortParameter_s> m_lastListedParameters;
    QString m_recordingPath;
    std::atomic<bool> m_lostLineNoticed{false};

    CDlgMainHomeMeterView* m_meterView;
    CDlgMainHomeGraphView* m_graphView;
    CDlgMainHomeListView* m_listView;
    HomeViewSplitter* m_splitter;
    int m_currentView = kMeterView;

    // A failed write of the recording, told by the polling thread: the box follows on this thread.
    ThreadWake m_recordingWriteFailed{[this] { OnRecordingWriteFailed(); }};
    HomePollingThread m_polling; // last: stopped first
};
