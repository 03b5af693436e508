#pragma once
// The graph view of a loaded log, above the list in the log viewer pane. For now an empty page: it keeps
// the log it is given and draws no plot, offers nothing to copy and prints nothing.

#include "controls/CTWDialog.h"
#include "ui/mydata/MyDataLoadedLog.h"

#include <QString>

#include <cstdint>

class CDlgPanelMyDataViewGraph : public CTWDialog
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 164;

    explicit CDlgPanelMyDataViewGraph(QWidget* parent = nullptr);

    // 0, or the empty / missing path code (nothing kept then).
    uint32_t SetLogPath(const QString& path);
    void SetLogData(const MyDataLogSnapshot& log);
    // Rebuilds the plot from the log it holds: 0.
    uint32_t RefreshGraph();
    // Reloads the graph settings and applies them to the plot.
    void RedrawGraph();
    bool IsCopyAvailable() const { return false; }
    void CopyToClipboard();
    void PrintGraph();
    void DestroyPlotControls();

    const QString& GetLogPath() const { return m_logPath; }
    const MyDataLogSnapshot& GetLogData() const { return m_log; }

private:
    QString m_logPath;
    MyDataLogSnapshot m_log;
};
