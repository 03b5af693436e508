#pragma once
// The reads of the instrument that fill a dialog. A value whose read failed is neither shown nor
// written: the dialog leaves its field empty and writes it only once the user has entered one. After
// the reads, Tell() shows one box of the failures nobody has shown yet: the facade shows its own but
// a time-out or an invalid answer, and a read on the Modbus channel shows nothing.

#include <QStringList>

#include <cstdint>

class QWidget;

class UnreadInstrumentValues
{
public:
    // A read through the facade; true when it gave its value.
    bool FacadeRead(uint32_t code, const QString& failureText);
    // A read on the Modbus channel; true when it gave its value.
    bool ChannelRead(uint32_t code, const QString& failureText);
    // One error box, each untold failure's text with its code as the facade gives it; nothing when
    // there is none.
    void Tell(QWidget* owner);

private:
    QStringList m_untold;
};
