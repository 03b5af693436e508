#include "ui/logging/CDlgControlPanelLogging.h"

CDlgControlPanelLogging::CDlgControlPanelLogging(CDlgMainLogging& panel, QWidget* parent)
    : QWidget(parent), m_panel(panel)
{
}
