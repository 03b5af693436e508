#include "ui/home/CDlgControlPanelHome.h"

CDlgControlPanelHome::CDlgControlPanelHome(CDlgMainHome& panel, QWidget* parent)
    : QWidget(parent), m_panel(panel)
{
}
