#include "ScreenshotSupport.h"

#include "services/CMVesk.h"
#include "sitedb/CConnectionParams.h"

#include "Description.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

#include <cstdio>
#include <string>

bool SavePicture(QWidget& window, const QDir& folder, const QString& name)
{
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

ServedInstrument::ServedInstrument(CMVesk& vesk, uint16_t typeId)
    : ServedInstrument(vesk, velsim::InstrumentDescription::Defaults(typeId))
{
}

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
    m_vesk.Disconnect();
    m_server.Stop();
}
