#include "ui/logging/CDlgMainLogging.h"

CDlgMainLogging::CDlgMainLogging(CMVesk& vesk, ISettings& settings, QWidget* parent)
    : QWidget(parent), m_vesk(vesk), m_settings(settings)
{
}

void CDlgMainLogging::RefreshLogList(uint16_t) {}

void CDlgMainLogging::DeleteCopiedLogConfiguration() {}

void CDlgMainLogging::CopyLogConfiguration() {}

void CDlgMainLogging::PasteLogConfiguration() {}

void CDlgMainLogging::DeleteLog() {}
