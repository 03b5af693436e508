#pragma once
// The reads of the instrument that fill a dialog. A value whose read failed is neither shown nor
// written: the dialog leaves its field empty and writes it only once the user has entered one. While
// this object lives the boxes shown are kept, so that Tell() shows one box of every failure: the
// facade's own box for a refusal, and the dialog's text for a failure the facade keeps to itself (a
// time-out or an invalid answer, no instrument, a failure inside it, any read on the Modbus channel).

#include "controls/HeldBoxes.h"
#include "services/CMVesk.h"

#include <QStringList>

#include <cstdint>
#include <optional>

class QWidget;

class UnreadInstrumentValues
{
public:
    UnreadInstrumentValues();
    // A box still kept (no Tell() after the last failure) is shown without an owner.
    ~UnreadInstrumentValues();
    UnreadInstrumentValues(const UnreadInstrumentValues&) = delete;
    UnreadInstrumentValues& operator=(const UnreadInstrumentValues&) = delete;

    // A read through the facade; true when it gave its value. A wrapper that gives 0x830100a5 for every
    // failure is judged by its own report (made between the previous read of this object, or its
    // making, and this call), and the box names the failure's own code.
    bool FacadeRead(uint32_t code, const QString& failureText);
    // A read on the Modbus channel; true when it gave its value.
    bool ChannelRead(uint32_t code, const QString& failureText);
    // One error box, each failure's text with its code as the facade gives it; nothing when there is
    // none. Boxes are shown again as they come after it.
    void Tell(QWidget* owner);

private:
    // The boxes kept since the previous read join the failures, in the order they came.
    void TakeHeldBoxes();

    std::optional<HeldBoxes> m_held;
    qsizetype m_heldTaken = 0; // the kept boxes already among m_failures
    QStringList m_failures;
    uint64_t m_reportsSeen = 0; // the last facade report this object has judged
};
