/*
 * Keeps heartbeat polling off while a sequence object lives, and collects the names of refused
 * commands in one list for the whole program, which TakeCommandsNotSent hands over and empties.
 */
#include "controls/InstrumentSequence.h"

#include "services/CMVesk.h"
#include "services/IViewNotifier.h"

#include <utility>

namespace {

QStringList& CommandsNotSent()
{
    static QStringList commands;
    return commands;
}

} // namespace

// The polling state is read before the body turns it off, so a sequence begun inside another saves
// false and leaves polling off when it ends.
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

bool InstrumentSequence::LineTakesCommand(const QString& command)
{
    if (m_vesk.WaitForLineAfterHeartbeat()) {
        return true;
    }
    m_lineLost = true;
    // Still connected: the heartbeat's notice is on its way, and its box names the command.
    if (m_vesk.IsConnected()) {
        CommandsNotSent().push_back(command);
    }
    return false;
}

QStringList TakeCommandsNotSent()
{
    return std::exchange(CommandsNotSent(), {});
}

void TellLineLost()
{
    if (IViewNotifier* notifier = GetViewNotifier()) {
        notifier->PostDeviceDisconnected();
    }
}
