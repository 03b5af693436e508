#include "ui/home/CDlgMainHomeGraphView.h"

CDlgMainHomeGraphView::CDlgMainHomeGraphView(IHomeViewHost& host, QWidget* parent)
    : CDlgMainHomeViewBase(host, parent)
{
}

int CDlgMainHomeGraphView::ShowReading(CSensorReadingForAnInstance* /*reading*/)
{
    return 0;
}

void CDlgMainHomeGraphView::ResetGraph() {}

void CDlgMainHomeGraphView::RefreshGraph() {}

void CDlgMainHomeGraphView::CopyGraph() {}

bool CDlgMainHomeGraphView::PrintGraph()
{
    return true;
}
