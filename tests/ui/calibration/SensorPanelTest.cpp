/*
 * Checks the Sensor panel's list and its Calibrate and Set-up commands against a simulated sonde
 * with three sensors. The tests connect first, then refresh the list or select a row, and read the
 * cells, button states, message boxes and the messages sent to the Home panel. The rules by sensor
 * type and the serial number format are also checked directly, through static functions that need
 * no instrument.
 */
#include "CalibrationFixture.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/CListCtrlEx.h"
#include "controls/ControlIds.h"
#include "ui/calibration/CDlgControlPanelCalibrate.h"
#include "ui/setup/CDlgPopupSensorSetup.h"

namespace {

class SensorPanelTest : public CalibrationTest
{
protected:
    // A multi-sensor sonde whose first three ports hold a temperature, a pH/ORP and a conductivity
    // sensor, serial numbers 1234, 1000000 and 77.
    static velsim::InstrumentDescription Sonde()
    {
        velsim::InstrumentDescription desc = velsim::InstrumentDescription::Defaults(18);
        desc.sensors.resize(3);
        // Type 1 allows only set-up, while 27 and 35 allow calibration as well. The serials fall
        // on both sides of six digits to exercise the padding.
        const std::pair<uint16_t, uint32_t> sensors[] = {{1, 1234}, {27, 1000000}, {35, 77}};
        for (size_t k = 0; k < 3; ++k) {
            desc.sensors[k].sensorType = sensors[k].first;
            desc.sensors[k].serial = sensors[k].second;
        }

        return desc;
    }
};

TEST_F(SensorPanelTest, ListsTheSensorsAndEnablesTheButtonsByType)
{
    ConnectTo(Sonde());
    CDlgControlPanelCalibrate page(*panel);
    ASSERT_TRUE(panel->RefreshSensorList());
    CListCtrlEx& list = panel->List();
    ASSERT_EQ(list.GetItemCount(), 3);
    // Serials are padded with zeros to at least six digits: 1234 becomes 001234, while the seven
    // digits of 1000000 stay as they are.
    EXPECT_EQ(list.GetItemText(0, 2), "001234");
    EXPECT_EQ(list.GetItemText(1, 2), "1000000");
    // Nothing selected after a refresh: both off.
    EXPECT_FALSE(page.Button(CDlgControlPanelCalibrate::kCalibrateButton)->isEnabled());
    EXPECT_FALSE(page.Button(CDlgControlPanelCalibrate::kSetupButton)->isEnabled());

    struct Case
    {
        int row;
        bool calibrate;
        bool setup;
    };
    // The page was built before the refresh and is not told of the selection here, so its buttons
    // have to follow the panel's list by themselves.
    for (const Case& c : {Case{0, false, true}, Case{1, true, true}, Case{2, true, true}}) {
        list.SelectItem(c.row);
        EXPECT_EQ(page.Button(CDlgControlPanelCalibrate::kCalibrateButton)->isEnabled(), c.calibrate)
            << c.row;
        EXPECT_EQ(page.Button(CDlgControlPanelCalibrate::kSetupButton)->isEnabled(), c.setup) << c.row;
    }
}

TEST_F(SensorPanelTest, APanelWhoseInstrumentIsGoneSaysItIsNotConnected)
{
    ConnectTo(Sonde());
    // Fills the list while connected, so the zero count below proves that the old rows were
    // removed.
    ASSERT_TRUE(panel->RefreshSensorList());
    facade.Disconnect();
    const size_t before = BoxTexts().size();
    panel->RefreshSensorList();
    EXPECT_EQ(panel->List().GetItemCount(), 0);
    ASSERT_EQ(BoxTexts().size(), before + 1);
    EXPECT_EQ(LastBox(), "Device is not connected!");
}

TEST_F(SensorPanelTest, DatesThatWereNeverSetShowEmptyCells)
{
    velsim::InstrumentDescription desc = Sonde();
    // The first sensor holds no dates at all; the second keeps a factory date and has no next user date.
    desc.sensors[0].lastFactoryCal = {};
    desc.sensors[0].nextFactoryCal = {};
    desc.sensors[0].lastUserCal = {};
    desc.sensors[0].nextUserCal = {};
    // Only the last factory date is set here, and the sensor's last user date keeps its default,
    // so column 5 of this row is not checked.
    desc.sensors[1].lastFactoryCal = velsim::DeviceTime{1672531200, 0};
    desc.sensors[1].nextUserCal = {};
    ConnectTo(desc);
    ASSERT_TRUE(panel->RefreshSensorList());
    CListCtrlEx& list = panel->List();
    // A sensor without any factory date has no next one either; a next factory date the sensor does not
    // hold beside a last one is one calibration period after it.
    for (int column : {3, 4, 5, 6}) {
        EXPECT_EQ(list.GetItemText(0, column), QString()) << column;
    }
    EXPECT_FALSE(list.GetItemText(1, 3).isEmpty());
    EXPECT_FALSE(list.GetItemText(1, 4).isEmpty());
    EXPECT_EQ(list.GetItemText(1, 6), QString());
}

TEST_F(SensorPanelTest, ButtonRulesByType)
{
    for (uint16_t type : {0, 49, 5000}) {
        EXPECT_FALSE(CDlgMainCalibrate::CanSetup(type)) << type;
        EXPECT_FALSE(CDlgMainCalibrate::CanCalibrate(type)) << type;
    }
    for (uint16_t type : {1, 13, 20, 25, 46, 47}) {
        EXPECT_TRUE(CDlgMainCalibrate::CanSetup(type)) << type;
        EXPECT_FALSE(CDlgMainCalibrate::CanCalibrate(type)) << type;
    }
    // Only calibration is checked for these types; the test says nothing about their set-up.
    for (uint16_t type : {2, 16, 27, 35, 42, 48}) {
        EXPECT_TRUE(CDlgMainCalibrate::CanCalibrate(type)) << type;
    }
    EXPECT_EQ(CDlgMainCalibrate::SerialNumberText(0), "000000");
    // The largest 32-bit value: its ten digits must not be cut to six, and a signed conversion
    // would show -1.
    EXPECT_EQ(CDlgMainCalibrate::SerialNumberText(4294967295u), "4294967295");
}

TEST_F(SensorPanelTest, SetupTellsTheHomePanelAndSelectsTheRowAgain)
{
    ConnectTo(Sonde());
    ASSERT_TRUE(SelectRow(1));
    // Cancelled: the Home panel still hears of it.
    ModalDialogDriver<CDlgPopupSensorSetup> setup([](CDlgPopupSensorSetup& dialog) {
        // Rows count from 0 and ports from 1, so row 1 is port 2.
        EXPECT_EQ(dialog.GetPortNumber(), 2);
        dialog.reject();
    });
    // Returns true although the dialog was cancelled: the result does not tell whether anything
    // was changed.
    EXPECT_TRUE(panel->SetupSelectedSensor());
    EXPECT_TRUE(setup.Acted());
    EXPECT_EQ(view.homePanel.Count(WindowMessage::SensorCalibrationChanged), 1);
    EXPECT_EQ(panel->List().GetFirstSelectedItem(), 1);
}

TEST_F(SensorPanelTest, WithoutASelectionNeitherCommandDoesAnything)
{
    ConnectTo(Sonde());
    // A refresh leaves no row selected, which is the state this test needs. No driver is set up,
    // so neither command may open a dialog.
    ASSERT_TRUE(panel->RefreshSensorList());
    EXPECT_FALSE(panel->CalibrateSelectedSensor());
    EXPECT_FALSE(panel->SetupSelectedSensor());
    EXPECT_EQ(view.homePanel.Count(WindowMessage::SensorCalibrationChanged), 0);
}

} // namespace
