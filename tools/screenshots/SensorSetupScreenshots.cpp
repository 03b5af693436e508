/*
 * Pictures the sensor set-up dialogs in a fixed sequence: first two entry dialogs that need only a
 * value, then dialogs that work on served test instruments. Those instruments take turns on the
 * one facade, so a dialog is made after its instrument and destroyed before it. A failed picture
 * is remembered while the rest are still taken, but an instrument that does not connect ends the
 * run at once with false.
 */
#include "SensorSetupScreenshots.h"

#include "controls/CComboBoxExt.h"
#include "controls/ControlIds.h"
#include "services/CMVesk.h"
#include "ui/setup/CDlgPopupEditBaro.h"
#include "ui/setup/CDlgPopupEditSalinity.h"
#include "ui/setup/CDlgPopupSensorAdditional.h"
#include "ui/setup/CDlgPopupSensorSetup.h"
#include "ui/setup/CDlgPopup_SensorSetup_Zephal.h"
#include "ui/setup/CDlgWizardTdsSetupBase.h"

#include "ScreenshotSupport.h"

#include <cstdio>
#include <string>

namespace {

constexpr uint16_t kOxygenSensor = 42;
constexpr uint16_t kPressureSensor = 32;

// Reads from whatever device the facade has at the moment, so the instrument must be the one
// connected last. A failed load or initialisation skips the picture and gives false.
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
    // The call stands before saved, so an earlier failure does not short-circuit it.
    saved = SaveAdditional(probe, kOxygenSensor, frame, save, "sensor-additional-settings.png") && saved;
    CDlgPopup_SensorSetup_Zephal probeSetup(probe.Vesk(), &frame);
    probeSetup.InitDialog();
    saved = save(probeSetup, "zephal-setup.png") && saved;

    {
        // The block ends this instrument and its connection before the sonde below is served.
        ServedInstrument ovrin(vesk, 5);
        if (!ovrin.Connected()) {
            return false;
        }
        CDlgWizardTdsSetupBase tds(ovrin.Vesk(), &frame);
        saved = save(tds, "tds-setup.png") && saved;
        // The sonde's sensor set-up with its specific conductivity chosen.
        CDlgPopupSensorSetup sensor(ovrin.Vesk(), &frame);
        sensor.SetPortNumber(1);
        sensor.show();
        auto* parameters = FindControl<CComboBoxExt>(&sensor, CDlgPopupSensorSetup::kParameterCombo);
        constexpr int kSpecificConductivityNumber = 5;
        if (parameters && parameters->SelectByItemData(kSpecificConductivityNumber) >= 0) {
            // Qt emits activated only for a user's choice, not for a selection made in code, so it
            // is sent by hand for the dialog to react.
            emit parameters->activated(parameters->currentIndex());
        }
        saved = save(sensor, "sensor-setup-sonde.png") && saved;
    }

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
