/*
 * Gives the picture-taking code its shared tools: saving a widget as an image, answering message
 * boxes without a user, and connecting the facade to an instrument served in process. The prompt
 * sink and the served instrument both work by lifetime: the sink is installed while it exists, and
 * the instrument is connected from construction to destruction. Faults are planted on a served
 * instrument after it has connected.
 */
#include "ScreenshotSupport.h"

#include "app/QtPromptSink.h"
#include "services/CMVesk.h"
#include "sitedb/CConnectionParams.h"

#include "Description.h"
#include "FaultPlan.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include <cstdio>
#include <string>

bool SavePicture(QWidget& window, const QDir& folder, const QString& name)
{
    // Lets pending layout and text changes take effect before the widget is grabbed.
    QApplication::processEvents();
    const QString path = folder.filePath(qEnvironmentVariable("VELMORA_SCREENSHOT_PREFIX") + name);
    if (!window.grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", path.toLocal8Bit().constData());
        return false;
    }
    std::printf("%s\n", path.toLocal8Bit().constData());
    return true;
}

bool SaveShownPicture(QWidget& window, const QDir& folder, const QString& name)
{
    window.show();
    const bool saved = SavePicture(window, folder, name);
    window.close();
    return saved;
}

// Keeps the sink it replaces and puts it back on destruction, so nested sinks must go in reverse
// order.
PicturingPromptSink::PicturingPromptSink(const QDir& folder)
    : m_folder(folder), m_previous(SetPromptSink(this))
{
}

PicturingPromptSink::~PicturingPromptSink()
{
    SetPromptSink(m_previous);
}

// True only when the named box came and its picture was written; a name still waiting means no box
// appeared. Both are reset, so each result can be taken once.
bool PicturingPromptSink::TakeSaved()
{
    const bool saved = m_saved && m_name.isEmpty();
    m_saved = false;
    m_name.clear();
    return saved;
}

// The box is never run modally: the caller at once gets the answer of the default button. A name
// serves one box, and boxes after it are only printed.
int PicturingPromptSink::Show(const MessageBoxRequest& request)
{
    std::printf("box: %s\n", request.text.ToUtf8().c_str());
    QMessageBox box(static_cast<QWidget*>(request.owner));
    const MessageBoxLayout layout = SetUpMessageBox(box, request);
    if (!m_name.isEmpty()) {
        m_saved = SaveShownPicture(box, m_folder, m_name);
        m_name.clear();
    }
    return layout.buttons[layout.defaultIndex].answer;
}

ServedInstrument::ServedInstrument(CMVesk& vesk, uint16_t typeId)
    : ServedInstrument(vesk, velsim::InstrumentDescription::Defaults(typeId))
{
}

// When the test instrument cannot start, the facade's former connection is left alone until the
// destructor ends it.
ServedInstrument::ServedInstrument(CMVesk& vesk, const velsim::InstrumentDescription& description)
    : m_vesk(vesk)
{
    std::string error;
    if (!m_host.Install(description, error) || !m_server.Start({}, error)) {
        std::fprintf(stderr, "test instrument of type %u: %s\n", unsigned(description.device.typeId),
                     error.c_str());
        return;
    }
    CConnectionParams connection{};
    connection.connectionMethod = kConnectionTcpIp;
    connection.transmissionModeIndex = 2;
    connection.ipAddress = u"127.0.0.1";
    connection.ipPort = m_server.Port();
    connection.deviceAddress = 1;
    connection.retryCount = 1;
    m_vesk.Disconnect();
    m_connected = m_vesk.Connect(connection) == 0;
    m_vesk.StopHeartbeat();
}

ServedInstrument::~ServedInstrument()
{
    // The facade lets go while the server still runs, and is left disconnected.
    m_vesk.Disconnect();
    m_server.Stop();
}

bool ServedInstrument::AddFault(const char* plan)
{
    velsim::FaultRule rule;
    std::string error;
    if (!velsim::FaultPlan::Parse(plan, rule, error)) {
        std::fprintf(stderr, "fault %s: %s\n", plan, error.c_str());
        return false;
    }
    // Makes the plan relative to now: from=1 after 40 transactions becomes 41.
    rule.from += m_host.Faults().Transactions();
    m_host.Faults().Add(rule);
    return true;
}
