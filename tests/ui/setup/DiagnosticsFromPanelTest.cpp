// The Diagnostics command of the Device Setup panel opens the dialog of the connected instrument's
// family, which reads the instrument and closes with OK.
#include "ProbeSetupFixture.h"

#include "support/qt/ModalDialogDriver.h"
#include "ui/setup/CDlgPopUpDiagnostics.h"
#include "ui/setup/CDlgPopUpDiagnostics_OVR2.h"
#include "ui/setup/CDlgPopUpDiagnostics_Pellix.h"
#include "ui/setup/CDlgPopUpDiagnostics_Quenby.h"
#include "ui/setup/CDlgPopUpDiagnostics_Zephal.h"
#include "ui/setup/CDlgPopupDiagnostics_BTSK.h"

#include <QLineEdit>

namespace {

class DiagnosticsFromPanelTest : public ProbeSetupTest
{
protected:
    // Connects to an instrument of the type, presses Diagnostics and answers the dialog that opens
    // with OK; the dialog's good-message field as it was shown.
    template <class Dialog> QString OpenFor(uint16_t type, int goodMessagesEdit)
    {
        ServeOnTcp(Instrument(type));
        QString shown;
        ModalDialogDriver<Dialog> driver([&](Dialog& d) {
            shown = FindControl<QLineEdit>(&d, goodMessagesEdit)->text();
            FindControl<QAbstractButton>(&d, kIdOk)->click();
        });
        Click(CDlgMain_ProbeSetup::kDiagnosticsButton);
        EXPECT_TRUE(driver.Acted()) << type;
        return shown;
    }
};

TEST_F(DiagnosticsFromPanelTest, ALevelLoggerGetsItsFamilyDialog)
{
    EXPECT_FALSE(OpenFor<CDlgPopUpDiagnostics_Pellix>(1, 1463).isEmpty());
}

TEST_F(DiagnosticsFromPanelTest, ASondeGetsItsFamilyDialog)
{
    EXPECT_FALSE(OpenFor<CDlgPopUpDiagnostics_OVR2>(5, 1463).isEmpty());
}

TEST_F(DiagnosticsFromPanelTest, AnOpticalDoProbeGetsItsFamilyDialog)
{
    EXPECT_FALSE(OpenFor<CDlgPopUpDiagnostics_Zephal>(12, 1463).isEmpty());
}

TEST_F(DiagnosticsFromPanelTest, AControlUnitGetsItsFamilyDialog)
{
    EXPECT_FALSE(OpenFor<CDlgPopUpDiagnostics_Quenby>(0x8000, 1463).isEmpty());
}

TEST_F(DiagnosticsFromPanelTest, TheMultiSensorSondeGetsThePagedDialog)
{
    EXPECT_FALSE(OpenFor<CDlgPopUpDiagnostics>(18, CDlgPopUpDiagnostics::kGoodMessagesEdit).isEmpty());
}

TEST_F(DiagnosticsFromPanelTest, TheBluetoothCableGetsItsSettings)
{
    EXPECT_FALSE(OpenFor<CDlgPopupDiagnostics_BTSK>(13, CDlgPopupDiagnostics_BTSK::kBatteryEdit).isEmpty());
}

} // namespace
