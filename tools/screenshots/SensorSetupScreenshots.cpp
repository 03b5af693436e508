#include "SensorSetupScreenshots.h"

#include "services/CMVesk.h"
#include "sitedb/CConnectionParams.h"
#include "ui/setup/CDlgPopupEditBaro.h"
#include "ui/setup/CDlgPopupEditSalinity.h"
#include "ui/setup/CDlgPopupSensorAdditional.h"
#include "ui/setup/CDlgPopup_SensorSetup_Zephal.h"

#include "Clock.h"
#include "Description.h"
#include "InstrumentHost.h"
#include "SimServer.h"

#include <cstdio>
#include <string>

namespace {

constexpr uint16_t kOxygenSensor = 42;
constexpr uint16_t kPressureSensor = 32;

// One test instrument of the type, served over TCP, with the program's facade connected to it
// meanwhile.
class ServedInstrument
{
public:
    ServedInstrument(CMVesk& vesk, uint16_t typeId) : m_vesk(vesk)
    {
        std::string error;
        if (!m_host.Install(velsim::InstrumentDescription::Defaults(typeId), error) ||
            !m_server.Start({}, error)) {
            std::fprintf(stderr, "test instrument of type %u: %s\n", typeId, error.c_str());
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
        // The pictures need no readings.
        m_vesk.StopHeartbeat();
    }
    ~ServedInstrument()
    {
        m_vesk.Disconnect();
        m_server.Stop();
    }
    ServedInstrument(const ServedInstrument&) = delete;
    ServedInstrument& operator=(const ServedInstrument&) = delete;

    bool Connected() const { return m_connected; }
    CMVesk& Vesk() { return m_vesk; }

private:
    velsim::SystemClock m_clock;
    velsim::InstrumentHost m_host{m_clock};
    velsim::SimServer m_server{m_host};
    CMVesk& m_vesk;
    bool m_connected = false;
};

bool SaveAdditional(ServedInstrument& instrument, uint16_t sensorType, QWidget& frame,
                    const std::function<bool(QWidget&, const char*)>& save, const char* name)
{
    CDlgPopupSensorAdditional dialog(instrument.Vesk(), &frame);
    return dialog.LoadFromDevice(instrument.Vesk().GetDevice(), sensorType) && dialog.InitDialog() &&
           save(dialog, name);
}

} // namespace

bool SaveSensorSetupWindows(CMVesk& vesk, QWidget& frame,
                            const std::function<bool(QWidget&, const char*)>& save)
{
    CDlgPopupEditBaro baro(&frame);
    baro.SetBaroValue(1013.25);
    baro.InitDialog();
    bool saved = save(baro, "edit-barometric-values.png");
    CDlgPopupEditSalinity salinity(&frame);
    salinity.SetSalinityValue(35.0);
    saved = save(salinity, "edit-salinity-values.png") && saved;

    ServedInstrument probe(vesk, 12);
    if (!probe.Connected()) {
        return false;
    }
    saved = SaveAdditional(probe, kOxygenSensor, frame, save, "sensor-additional-settings.png") && saved;
    CDlgPopup_SensorSetup_Zephal probeSetup(probe.Vesk(), &frame);
    probeSetup.InitDialog();
    saved = save(probeSetup, "zephal-setup.png") && saved;

    ServedInstrument sonde(vesk, 18);
    if (!sonde.Connected()) {
        return false;
    }
    saved =
        SaveAdditional(sonde, kOxygenSensor, frame, save, "sensor-additional-settings-sonde.png") && saved;
    return SaveAdditional(sonde, kPressureSensor, frame, save,
                          "sensor-additional-settings-sonde-pressure.png") &&
           saved;
}
