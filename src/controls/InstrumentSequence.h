#pragma once
// A write sequence on the instrument, or the read-back after its failure, run on the user-interface
// thread as one long wait while the object lives: the notice names it (LongWait), and the heartbeat
// reads nothing between its steps or while its box is up. When the line is found lost, LineLost()
// keeps the heartbeat from asking it anything more; TellLineLost() hands over to the main view, whose
// lost-line box follows the sequence's box at once.

#include "controls/LongWait.h"

#include <QStringList>

class CMVesk;
class QWidget;

class InstrumentSequence
{
public:
    InstrumentSequence(QWidget* owner, CMVesk& vesk, const QString& operation);
    ~InstrumentSequence();
    InstrumentSequence(const InstrumentSequence&) = delete;
    InstrumentSequence& operator=(const InstrumentSequence&) = delete;

    void LineLost() { m_lineLost = true; }
    // Waits for a heartbeat reading under way. False when the heartbeat has found the line lost: the
    // command (its name as the user reads it) is then not sent, and the lost-line box names it.
    bool LineTakesCommand(const QString& command);

private:
    const LongWait m_wait;
    CMVesk& m_vesk;
    const bool m_polling;
    bool m_lineLost = false;
};

// Tells the main view that the line is lost: it disconnects, shows the lost-line box (after a box that
// is still up) and closes the dialogs that need the instrument.
void TellLineLost();
// The commands that were not sent because the line was found lost, in the order given; the list is
// empty afterwards (user-interface thread).
QStringList TakeCommandsNotSent();
