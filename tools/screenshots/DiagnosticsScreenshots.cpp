/*
 * Photographs the diagnostics dialogs one after another, each on whatever device the facade holds
 * at that moment. The first takes the instrument already connected. For the others a table pairs
 * an instrument type with a dialog, and a test instrument of that type replaces the connection
 * before the dialog attaches. A failure makes the result false but does not stop the pictures that
 * follow.
 */
#include "DiagnosticsScreenshots.h"

#include "app/CMainFrame.h"
#include "app/CVelmoraApp.h"
#include "services/CMVesk.h"
#include "services/ISettings.h"
#include "ui/setup/CDlgPopUpDiagnostics.h"
#include "ui/setup/CDlgPopUpDiagnostics_OVR2.h"
#include "ui/setup/CDlgPopUpDiagnostics_Pellix.h"
#include "ui/setup/CDlgPopUpDiagnostics_Quenby.h"
#include "ui/setup/CDlgPopUpDiagnostics_Zephal.h"
#include "ui/setup/CDlgPopupDiagnostics_BTSK.h"

#include "ScreenshotSupport.h"

#include <QApplication>

#include <cstdio>
#include <string>
#include <type_traits>

namespace {

// The dialog on the device, made ready as the Device Setup panel does, and its picture.
template <class Dialog>
bool SaveDialog(const std::shared_ptr<TWSystem::CDeviceComm>& device, const QDir& folder, const char* name)
{
    Dialog dialog(nullptr);
    if (static_cast<int32_t>(dialog.AttachDevice(device)) < 0) {
        std::fprintf(stderr, "%s: the dialog does not take the device\n", name);
        return false;
    }
    // Dialogs derived from CTWDialog are made ready by Create, the others by InitDialog. The
    // choice falls at compile time, so a dialog needs only the one its branch calls.
    if constexpr (std::is_base_of_v<CTWDialog, Dialog>) {
        if (!dialog.Create(nullptr)) {
            return false;
        }
    } else if (!dialog.InitDialog()) {
        return false;
    }
    return SaveShownPicture(dialog, folder, name);
}

} // namespace

bool SaveDiagnosticsWindows(CVelmoraApp& velmora, CMainFrame& /*frame*/, const QDir& folder)
{
    // Must come before the loop, whose instruments disconnect the facade from the device pictured
    // here.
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
        {0x8001, SaveDialog<CDlgPopUpDiagnostics_Quenby>, "diagnostics-quenby.png"},
    };
    for (const Served& s : served) {
        ServedInstrument instrument(velmora.Vesk(), s.type);
        // The earlier result stands last, so a failure before does not skip this picture.
        saved = instrument.Connected() && s.save(velmora.Vesk().GetDevice(), folder, s.name) && saved;
    }
    return saved;
}
