#include "ui/mydata/CDlgPanelMyDataViewGraph.h"

#include "ui/mydata/LogPathChecks.h"

CDlgPanelMyDataViewGraph::CDlgPanelMyDataViewGraph(QWidget* parent) : CTWDialog(parent) {}

uint32_t CDlgPanelMyDataViewGraph::SetLogPath(const QString& path)
{
    if (const uint32_t result = CheckLogPath(path); result != 0) {
        return result;
    }
    m_logPath = path;
    return 0;
}

void CDlgPanelMyDataViewGraph::SetLogData(const MyDataLogSnapshot& log)
{
    m_log = log;
}

uint32_t CDlgPanelMyDataViewGraph::RefreshGraph()
{
    return 0;
}

void CDlgPanelMyDataViewGraph::RedrawGraph() {}

void CDlgPanelMyDataViewGraph::CopyToClipboard() {}

void CDlgPanelMyDataViewGraph::PrintGraph() {}

void CDlgPanelMyDataViewGraph::DestroyPlotControls() {}
