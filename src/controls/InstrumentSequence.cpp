#include "controls/InstrumentSequence.h"

#include "services/CMVesk.h"
#include "services/IViewNotifier.h"

InstrumentSequence::InstrumentSequence(QWidget* owner, CMVesk& vesk, const QString& operation)
    : m_wait(owner, operation), m_vesk(vesk), m_polling(vesk.IsHeartbeatPollingEnabled())
{
    m_vesk.EnableHeartbeatPolling(false);
}

InstrumentSequence::~InstrumentSequence()
{
    if (!m_lineLost) {
        m_vesk.EnableHeartbeatPolling(m_polling);
    }
}

void TellLineLost()
{
    if (IViewNotifier* notifier = GetViewNotifier()) {
        notifier->PostDeviceDisconnected();
    }
}
