#include "ui/mydata/CDlgControlPanelMyData.h"

CDlgControlPanelMyData::CDlgControlPanelMyData(CDlgMainMyData& panel, QWidget* parent)
    : QWidget(parent), m_panel(panel)
{
}

void CDlgControlPanelMyData::UpdateViewButtons(int, int) {}
