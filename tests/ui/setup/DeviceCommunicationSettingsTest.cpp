// The device communication settings dialog: the checks in their order, what OK writes, and the
// question to store the new settings in the connection.
#include "ProbeSetupFixture.h"

#include "device/CDeviceComm.h"
#include "ui/setup/CDlgPopupDeviceCommunicationSettings.h"

#include <QLineEdit>

namespace {

using Dialog = CDlgPopupDeviceCommunicationSettings;

class DeviceCommSettingsTest : public ProbeSetupTest
{
protected:
    void SetUp() override
    {
        ProbeSetupTest::SetUp();
        ServeOnPtyWith(Instrument());
        facade.EnableHeartbeatPolling(false);
        dialog = std::make_unique<Dialog>(facade, Settings());
    }
    void TearDown() override
    {
        dialog.reset();
        ProbeSetupTest::TearDown();
    }
    void Enter(int id, const QString& text) { FindControl<QLineEdit>(dialog.get(), id)->setText(text); }
    uint16_t Register(uint16_t reg)
    {
        return host.With([reg](velsim::Instrument& i) { return i.Bank().Get(reg); });
    }

    std::unique_ptr<Dialog> dialog;
};

TEST_F(DeviceCommSettingsTest, OpensWithTheInstrumentsSettings)
{
    EXPECT_EQ(FindControl<QLineEdit>(dialog.get(), Dialog::kAddressEdit)->text(), QStringLiteral("1"));
    EXPECT_EQ(FindControl<QLineEdit>(dialog.get(), Dialog::kEosEdit)->text(), QStringLiteral("5000"));
    EXPECT_EQ(FindControl<QComboBox>(dialog.get(), Dialog::kBaudList)->currentText(), QStringLiteral("19200"));
    EXPECT_EQ(FindControl<QComboBox>(dialog.get(), Dialog::kModeList)->currentText(), QStringLiteral("Modbus-RTU"));
    EXPECT_EQ(dialog->windowTitle().toStdString(), Text(1011));
}

TEST_F(DeviceCommSettingsTest, EachEntryIsCheckedWithItsOwnMessage)
{
    struct Case
    {
        const char* address;
        const char* eos;
        const char* eom;
        uint32_t message; // 0: accepted
    };
    const Case cases[] = {
        {"247", "5000", "1000", 0},     {"248", "5000", "1000", 293},   {"0", "5000", "1000", 293},
        {"65537", "5000", "1000", 293}, {"1a", "5000", "1000", 1324},   {"-1", "5000", "1000", 1324},
        {"", "5000", "1000", 1324},     {"1", "4999", "1000", 297},     {"1", "60001", "1000", 297},
        {"1", "60000", "5000", 0},      {"1", "5000", "999", 298},      {"1", "5000", "5001", 298},
        {"1", "x", "1000", 1327},       {"1", "5000", "1.5", 1328},
    };
    for (const Case& c : cases) {
        boxes.emplace(kMessageBoxIdOk);
        Enter(Dialog::kAddressEdit, QString::fromLatin1(c.address));
        Enter(Dialog::kEosEdit, QString::fromLatin1(c.eos));
        Enter(Dialog::kEomEdit, QString::fromLatin1(c.eom));
        EXPECT_EQ(dialog->ValidateSettings(), c.message == 0) << c.address << " " << c.eos << " " << c.eom;
        if (c.message == 0) {
            EXPECT_TRUE(boxes->Requests().empty());
            continue;
        }
        ASSERT_EQ(boxes->Requests().size(), 1u) << c.address;
        if (c.message == 298) {
            EXPECT_EQ(BoxTexts()[0], "Please enter a value for device EOM timeout between 1000 and 5000.");
        } else {
            EXPECT_EQ(BoxTexts()[0], Text(c.message)) << c.address << " " << c.eos << " " << c.eom;
        }
    }
}

TEST_F(DeviceCommSettingsTest, ChangingOnlyTheEndOfMessageWritesBothTimeOutsAndAsksToSaveAsDefault)
{
    Enter(Dialog::kEomEdit, QStringLiteral("2000"));
    boxes->SetAnswer(kMessageBoxIdYes);
    dialog->OnOK();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Text(770), Text(771)}));
    EXPECT_EQ(Register(49202), 2000);
    EXPECT_EQ(Register(49203), 5000);
    EXPECT_EQ(Register(49200), 1);
    EXPECT_EQ(Register(49201), 0x0012);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(DeviceCommSettingsTest, NoToTheQuestionWritesNothing)
{
    Enter(Dialog::kEomEdit, QStringLiteral("2000"));
    boxes->SetAnswer(kMessageBoxIdNo);
    dialog->OnOK();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Text(770)}));
    EXPECT_EQ(Register(49202), 0);
}

TEST_F(DeviceCommSettingsTest, AnAddressTheInstrumentRefusesIsNotOfferedForTheConnection)
{
    AddFault("exception:2,fn=6");
    AddFault("exception:2,fn=16");
    Enter(Dialog::kAddressEdit, QStringLiteral("9"));
    Enter(Dialog::kEomEdit, QStringLiteral("1000"));
    boxes->SetAnswer(kMessageBoxIdYes);
    dialog->OnOK();
    // No save question: the instrument took none of the changed settings.
    const std::vector<std::string> texts = BoxTexts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], Text(770));
    EXPECT_EQ(texts[1].rfind("Could not set device address!", 0), 0u) << texts[1];
    EXPECT_EQ(std::count(texts.begin(), texts.end(), Text(771)), 0);
    EXPECT_EQ(Settings().GetDefaultConnection().deviceAddress, 1);
}

TEST_F(DeviceCommSettingsTest, RtuWithSevenDataBitsIsRefusedOnlyWhenSomethingChanged)
{
    FindControl<QComboBox>(dialog.get(), Dialog::kDataBitsList)->setCurrentIndex(0);
    Enter(Dialog::kEomEdit, QStringLiteral("1000"));
    dialog->OnOK();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Text(1341)}));
}

TEST_F(DeviceCommSettingsTest, OkWaitsUntilEveryListHasASetting)
{
    // An instrument whose parity bits say none of the list's settings.
    host.With([](velsim::Instrument& i) { i.Bank().Set(49201, 0x0072); });
    ASSERT_EQ(facade.GetDevice()->UpdateCache(), 0u);
    Dialog unknownParity(facade, Settings());
    EXPECT_EQ(FindControl<QComboBox>(&unknownParity, Dialog::kParityList)->currentIndex(), -1);
    EXPECT_FALSE(FindControl<QWidget>(&unknownParity, kIdOk)->isEnabled());

    auto* ok = FindControl<QWidget>(dialog.get(), kIdOk);
    EXPECT_TRUE(ok->isEnabled());
    for (int id : {Dialog::kBaudList, Dialog::kParityList, Dialog::kModeList}) {
        auto* list = FindControl<QComboBox>(dialog.get(), id);
        const int chosen = list->currentIndex();
        list->setCurrentIndex(-1);
        EXPECT_FALSE(ok->isEnabled()) << id;
        list->setCurrentIndex(chosen);
        EXPECT_TRUE(ok->isEnabled()) << id;
    }
}

} // namespace
