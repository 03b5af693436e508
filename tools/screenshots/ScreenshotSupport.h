#pragma once
// What every picture of the screenshot tool needs: saving a window's picture into the folder (named with
// the optional VELMORA_SCREENSHOT_PREFIX, its path printed), the program's boxes pictured as they come, and
// a test instrument of a given type served in process, with the program's facade connected to it
// meanwhile.

#include "controls/IPromptSink.h"

#include "Clock.h"
#include "InstrumentHost.h"
#include "SimServer.h"

#include <QDir>
#include <QString>

#include <cstdint>

class CMVesk;
class QWidget;

// Saves the window as it is; false (with a line on standard error) when the file cannot be written.
bool SavePicture(QWidget& window, const QDir& folder, const QString& name);
// Shows the window, saves its picture and closes it.
bool SaveShownPicture(QWidget& window, const QDir& folder, const QString& name);

// Shows the next box as the program would, saves its picture under the name given and answers every
// box with its default button, for as long as it is installed.
class PicturingPromptSink : public IPromptSink
{
public:
    explicit PicturingPromptSink(const QDir& folder);
    ~PicturingPromptSink() override;
    PicturingPromptSink(const PicturingPromptSink&) = delete;
    PicturingPromptSink& operator=(const PicturingPromptSink&) = delete;

    void PictureNextBoxAs(const char* name) { m_name = name; }
    // True when the box asked for was pictured.
    bool TakeSaved();

    int Show(const MessageBoxRequest& request) override;

private:
    QDir m_folder;
    IPromptSink* m_previous;
    QString m_name;
    bool m_saved = false;
};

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
    // Adds a fault in the test instrument's plan syntax, counted from its next transaction ("from=1": the
    // second one from now); false (with a line on standard error) when the plan does not parse.
    bool AddFault(const char* plan);

private:
    velsim::SystemClock m_clock;
    velsim::InstrumentHost m_host{m_clock};
    velsim::SimServer m_server{m_host};
    CMVesk& m_vesk;
    bool m_connected = false;
};
