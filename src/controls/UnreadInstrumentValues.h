#pragma once
// The reads of the instrument that fill a dialog. A value whose read failed is neither shown nor
// written: the dialog leaves its field empty and writes it only once the user has entered one. After
// the reads, Tell() shows one box of the failures nobody has shown yet. The facade shows a box of its own
// for most failures, but none for a time-out or an invalid answer, none without an instrument, and none
// for a failure inside it; a read on the Modbus channel shows nothing.

#include "services/CMVesk.h"

#include <QStringList>

#include <cstdint>

class QWidget;

class UnreadInstrumentValues
{
public:
    UnreadInstrumentValues();

    // A read through the facade; true when it gave its value. A wrapper that gives 0x830100a5 for every
    // failure is judged by its own report (made between the previous read of this object, or its
    // making, and this call), and the box names the failure's own code.
    bool FacadeRead(uint32_t code, const QString& failureText);
    // A read on the Modbus channel; true when it gave its value.
    bool ChannelRead(uint32_t code, const QString& failureText);
    // One error box, each untold failure's text with its code as the facade gives it; nothing when
    // there is none.
    void Tell(QWidget* owner);

private:
    QStringList m_untold;
    uint64_t m_reportsSeen = 0; // the last facade report this object has judged
};
