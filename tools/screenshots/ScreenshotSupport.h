#pragma once
// What every picture of the screenshot tool needs: saving a window's picture into the folder (named with
// the optional VELMORA_SCREENSHOT_PREFIX, its path printed) and a test instrument of a given type served
// in process, with the program's facade connected to it meanwhile.

#include "Clock.h"
#include "InstrumentHost.h"
#include "SimServer.h"

#include <QString>

#include <cstdint>

class CMVesk;
class QDir;
class QWidget;

// Saves the window as it is; false (with a line on standard error) when the file cannot be written.
bool SavePicture(QWidget& window, const QDir& folder, const QString& name);
// Shows the window, saves its picture and closes it.
bool SaveShownPicture(QWidget& window, const QDir& folder, const QString& name);

// One test instrument of the type, served over TCP on 127.0.0.1, the facade connected to it (heartbeat
// off: the pictures need no readings) until it goes, then disconnected.
class ServedInstrument
{
public:
    ServedInstrument(CMVesk& vesk, uint16_t typeId);
    // The instrument as described; Host() reaches it, to inject faults for instance.
    ServedInstrument(CMVesk& vesk, const velsim::InstrumentDescription& description);
    ~ServedInstrument();
    ServedInstrument(const ServedInstrument&) = delete;
    ServedInstrument& operator=(const ServedInstrument&) = delete;

    bool Connected() const { return m_connected; }
    CMVesk& Vesk() { return m_vesk; }
    velsim::InstrumentHost& Host() { return m_host; }

private:
    velsim::SystemClock m_clock;
    velsim::InstrumentHost m_host{m_clock};
    velsim::SimServer m_server{m_host};
    CMVesk& m_vesk;
    bool m_connected = false;
};
