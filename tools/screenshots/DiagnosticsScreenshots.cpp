#include "DiagnosticsScreenshots.h"

#include "app/CMainFrame.h"
#include "app/CVelmoraApp.h"
#include "services/CMVesk.h"
#include "services/ISettings.h"
#include "sitedb/CConnectionParams.h"
#include "ui/setup/CDlgPopUpDiagnostics.h"
#include "ui/setup/CDlgPopUpDiagnostics_OVR2.h"
#include "ui/setup/CDlgPopUpDiagnostics_Pellix.h"
#include "ui/setup/CDlgPopUpDiagnostics_Zephal.h"
#include "ui/setup/CDlgPopupDiagnostics_BTSK.h"

#include "Clock.h"
#include "Description.h"
#include "InstrumentHost.h"
#include "SimServer.h"

#include <QApplication>

#include <cstdio>
#include <string>
#include <type_traits>

namespace {

bool SaveWindow(QWidget& window, const QDir& folder, const char* name)
{
    window.show();
    QApplication::processEvents();
    const QString path =
        folder.filePath(qEnvironmentVariable("VELMORA_SCREENSHOT_PREFIX") + QString::fromUtf8(name));
    const bool saved = window.grab().save(path);
    std::printf("%s\n", path.toLocal8Bit().constData());
    window.close();
    return saved;
}

// The dialog on the device, made ready as the Device Setup panel does, and its picture.
template <class Dialog>
bool SaveDialog(const std::shared_ptr<TWSystem::CDeviceComm>& device, const QDir& folder, const char* name)
{
    Dialog dialog(nullptr);
    if (static_cast<int32_t>(dialog.AttachDevice(device)) < 0) {
        std::fprintf(stderr, "%s: the dialog does not take the device\n", name);
        return false;
    }
    if constexpr (std::is_base_of_v<CTWDialog, Dialog>) {
        if (!dialog.Create(nullptr)) {
            return false;
        }
    } else if (!dialog.InitDialog()) {
        return false;
    }
    return SaveWindow(dialog, folder, name);
}

// The program connected to a test instrument of the type on a TCP port of its own.
class ServedInstrument
{
public:
    bool Connect(CVelmoraApp& velmora, uint16_t typeId)
    {
        std::string error;
        if (!m_host.Install(velsim::InstrumentDescription::Defaults(typeId), error) ||
            !m_server.Start({}, error)) {
            std::fprintf(stderr, "test instrument of type %u: %s\n", unsigned(typeId), error.c_str());
            return false;
        }
        CConnectionParams c = velmora.Settings()->GetDefaultConnection();
        c.connectionMethod = kConnectionTcpIp;
        c.ipAddress = u"127.0.0.1";
        c.ipPort = m_server.Port();
        c.transmissionModeIndex = 2;
        c.deviceAddress = 1;
        velmora.Vesk().Disconnect();
        return velmora.Vesk().Connect(c) == 0;
    }
    ~ServedInstrument() { m_server.Stop(); }

private:
    velsim::SystemClock m_clock;
    velsim::InstrumentHost m_host{m_clock};
    velsim::SimServer m_server{m_host};
};

} // namespace

bool SaveDiagnosticsWindows(CVelmoraApp& velmora, CMainFrame& /*frame*/, const QDir& folder)
{
    bool saved =
        SaveDialog<CDlgPopUpDiagnostics_Pellix>(velmora.Vesk().GetDevice(), folder, "diagnostics-pellix.png");
    struct Served
    {
        uint16_t type;
        bool (*save)(const std::shared_ptr<TWSystem::CDeviceComm>&, const QDir&, const char*);
        const char* name;
    };
    const Served served[] = {
        {5, SaveDialog<CDlgPopUpDiagnostics_OVR2>, "diagnostics-ovrin.png"},
        {12, SaveDialog<CDlgPopUpDiagnostics_Zephal>, "diagnostics-zephal.png"},
        {13, SaveDialog<CDlgPopupDiagnostics_BTSK>, "bluetooth-cable-settings.png"},
        {18, SaveDialog<CDlgPopUpDiagnostics>, "diagnostics-paged.png"},
    };
    for (const Served& s : served) {
        ServedInstrument instrument;
        if (!instrument.Connect(velmora, s.type)) {
            saved = false;
            continue;
        }
        saved = s.save(velmora.Vesk().GetDevice(), folder, s.name) && saved;
        velmora.Vesk().Disconnect();
    }
    return saved;
}
