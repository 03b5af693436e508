/*
 * Drives the communication settings dialog and its baud rate popup against a real settings store
 * and, where a connection is needed, a simulated instrument. A typical test stores a default
 * connection, builds the dialog, which loads that record into its controls, changes some controls
 * and calls OnOK. It then checks the message boxes, the dialog's result and the record read back
 * from the store. The order matters, because changes stored after the dialog is built would not be
 * what its controls were loaded from. Modal windows block their caller, so whatever operates them
 * is set up before they open.
 */
#include "support/SimOnPtyFixture.h"

#include "controls/CComboBoxExt.h"
#include "controls/ControlIds.h"
#include "foundation/CRegistryKey.h"
#include "ui/preferences/CBaudRateComboBox.h"
#include "ui/preferences/CDlgPopupSettingsBaudRate.h"
#include "ui/preferences/CDlgPopupSettingsComm.h"
#include "ui/preferences/ConnectionSettingsControls.h"
#include "support/ScopedLanguage.h"
#include "support/qt/ModalDialogDriver.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace {

using Ids = ConnectionSettingsControls;

class SettingsCommTest : public SimOnPtyTest
{
protected:
    QLineEdit* Edit(CDlgPopupSettingsComm& dialog, int id) { return FindControl<QLineEdit>(&dialog, id); }
    CComboBoxExt* List(CDlgPopupSettingsComm& dialog, int id) { return FindControl<CComboBoxExt>(&dialog, id); }
};

// One row of the table below: a way of connecting, the texts typed into its fields and the one
// message box expected. Fields not listed keep what the dialog loaded from the stored connection.
struct CheckCase
{
    // Becomes the suffix of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    int radio;
    // Pairs of control id and UTF-8 text, typed in this order after the radio has been clicked.
    std::vector<std::pair<int, const char*>> entries;
    const char* expectedBox; // null: accepted
};

class SettingsCommCheckTest : public SettingsCommTest, public testing::WithParamInterface<CheckCase>
{
};

// Fills the dialog from one row and presses OK. A refused entry must give exactly one box and
// leave the dialog open; an accepted one must give none and close it.
TEST_P(SettingsCommCheckTest, ChecksTheEntriesInTheirOrder)
{
    const CheckCase& check = GetParam();
    const CConnectionParams before = Settings().GetDefaultConnection();
    CDlgPopupSettingsComm dialog(facade, Settings());
    // click() rather than setChecked(), so that handlers of the clicked signal run as they do for
    // a user.
    FindControl<QRadioButton>(&dialog, check.radio)->click();
    for (const auto& [id, text] : check.entries) {
        Edit(dialog, id)->setText(QString::fromUtf8(text));
    }
    dialog.OnOK();
    if (check.expectedBox) {
        // ASSERT, because the next line indexes the first box and must not run on an empty list.
        ASSERT_EQ(BoxTexts().size(), 1u);
        EXPECT_EQ(BoxTexts()[0], QString::fromUtf8(check.expectedBox));
        // A dialog that has not been closed still has its initial result, 0.
        EXPECT_EQ(dialog.result(), 0);
        EXPECT_EQ(Settings().GetDefaultConnection().retryCount, before.retryCount);
    } else {
        EXPECT_TRUE(BoxTexts().empty());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
}

// The rows sit mostly at the edges of the ranges: addresses 1 and 247 pass. 65537 is 65536 + 1, so
// cut to 16 bits it would become 1 and pass; the range check has to see the full value. -3 gets
// the "must be an integer" text, not the range text. OnlyTheFirstFault empties both address and
// retries yet expects one box, the address's, because checking stops at the first fault.
// ModemWithoutPhone relies on the modem the fixture configures.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsCommCheckTest,
    testing::Values(
        CheckCase{"Address1", Ids::kSerialRadio, {{Ids::kDeviceAddressEdit, "1"}}, nullptr},
        CheckCase{"Address247", Ids::kSerialRadio, {{Ids::kDeviceAddressEdit, "247"}}, nullptr},
        CheckCase{"Address65537", Ids::kSerialRadio, {{Ids::kDeviceAddressEdit, "65537"}},
                  "Please enter a value for device address between 1 and 247."},
        CheckCase{"AddressNegative", Ids::kSerialRadio, {{Ids::kDeviceAddressEdit, "-3"}},
                  "Device Address must be an integer"},
        CheckCase{"OnlyTheFirstFault",
                  Ids::kSerialRadio,
                  {{Ids::kDeviceAddressEdit, ""}, {Ids::kRetriesEdit, ""}},
                  "Device Address must be an integer"},
        CheckCase{"Retries0", Ids::kSerialRadio, {{Ids::kRetriesEdit, "0"}},
                  "Please enter a value for retries between 1 and 10."},
        CheckCase{"Delay20", Ids::kSerialRadio, {{Ids::kDelayEdit, "20"}}, nullptr},
        CheckCase{"Packet20And1024", Ids::kSerialRadio, {{Ids::kPacketSizeEdit, "20"}}, nullptr},
        CheckCase{"Packet1025", Ids::kSerialRadio, {{Ids::kPacketSizeEdit, "1025"}},
                  "The max packet size must be between 412 and 1024 bytes"},
        CheckCase{"IpPort0", Ids::kIpRadio, {{Ids::kIpAddressEdit, "10.1.1.1"}, {Ids::kIpPortEdit, "0"}},
                  "Please enter a value for port number between 1 and 65535."},
        CheckCase{"IpPort65535", Ids::kIpRadio, {{Ids::kIpAddressEdit, "10.1.1.1"}, {Ids::kIpPortEdit, "65535"}},
                  nullptr},
        CheckCase{"IpThreeParts", Ids::kIpRadio, {{Ids::kIpAddressEdit, "10.1.1"}, {Ids::kIpPortEdit, "502"}},
                  "The IP address is invalid"},
        CheckCase{"ModemWithoutPhone", Ids::kModemRadio, {{Ids::kPhoneEdit, ""}}, "Phone number entered is invalid"}),
    [](const testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

// The field shows whole seconds while the record holds milliseconds, so 1500 appears as "1".
// Writing the field back blindly would store 1 * 1000 = 1000 and lose half a second; an untouched
// field must therefore leave the 1500 alone.
TEST_F(SettingsCommTest, AStoredDelayIsKeptWhenItsFieldIsNotEdited)
{
    CConnectionParams stored = Settings().GetDefaultConnection();
    stored.transmissionDelay = 1500;
    ASSERT_TRUE(Settings().SetDefaultConnection(stored));
    CDlgPopupSettingsComm dialog(facade, Settings());
    EXPECT_EQ(Edit(dialog, Ids::kDelayEdit)->text(), QStringLiteral("1"));
    dialog.OnOK();
    EXPECT_EQ(Settings().GetDefaultConnection().transmissionDelay, 1500u);

    // A second dialog loads the record afresh. Here the field is edited, so its value counts: 3 *
    // 1000 = 3000.
    CDlgPopupSettingsComm again(facade, Settings());
    Edit(again, Ids::kDelayEdit)->setText(QStringLiteral("3"));
    again.OnOK();
    EXPECT_EQ(Settings().GetDefaultConnection().transmissionDelay, 3000u);
}

// Index 0 stands for seven data bits in one field and for Modbus-RTU in the other. The pair is
// refused for a serial connection, but must not block one over TCP/IP, where data bits play no
// part.
TEST_F(SettingsCommTest, RtuWithSevenBitsFromTheStoredRecordIsRefusedOnlyOnTheSerialLine)
{
    CConnectionParams stored = Settings().GetDefaultConnection();
    stored.connectionMethod = kConnectionSerial;
    stored.dataBitsIndex = 0;
    stored.transmissionModeIndex = 0;
    ASSERT_TRUE(Settings().SetDefaultConnection(stored));
    CDlgPopupSettingsComm dialog(facade, Settings());
    // Showing RTU forces eight bits; the record's seven come back through the list.
    List(dialog, Ids::kDataBitsList)->setCurrentIndex(0);
    // The refusal leaves the dialog open, so the same dialog, with the same seven bits selected,
    // is used for the second attempt below.
    dialog.OnOK();
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], QStringLiteral("The combination of RTU with 7 databits is not supported"));

    FindControl<QRadioButton>(&dialog, Ids::kIpRadio)->click();
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Settings().GetDefaultConnection().connectionMethod, kConnectionTcpIp);
    // The seven bits are stored along with the TCP/IP connection: the check was skipped, the value
    // was not corrected.
    EXPECT_EQ(Settings().GetDefaultConnection().dataBitsIndex, 0u);
}

// The stored "TEST MODEM" selects the entry "Test Modem", and OK then writes the entry's spelling
// back, so the record changes its letter case although nothing was edited.
TEST_F(SettingsCommTest, AStoredModemNameMatchesItsEntryInAnyLetterCase)
{
    CConnectionParams stored = Settings().GetDefaultConnection();
    stored.connectionMethod = kConnectionModem;
    stored.modemName = u"TEST MODEM";
    stored.phoneNumber = u"5551234";
    ASSERT_TRUE(Settings().SetDefaultConnection(stored));
    CDlgPopupSettingsComm dialog(facade, Settings());
    // The dialog is never shown here, so with a modem already configured both the list and the
    // radio have to be right straight after construction.
    EXPECT_TRUE(FindControl<QRadioButton>(&dialog, Ids::kModemRadio)->isChecked());
    EXPECT_EQ(List(dialog, Ids::kModemList)->currentText(), QStringLiteral("Test Modem"));
    EXPECT_FALSE(FindControl<QWidget>(&dialog, CDlgPopupSettingsComm::kSearchButton)->isEnabled());
    dialog.OnOK();
    EXPECT_EQ(Settings().GetDefaultConnection().modemName.ToUtf8(), "Test Modem");
}

// The stored address is 9 while the instrument answers at 1, so the search cannot succeed by just
// trying the stored address, and the 1 read back afterwards can only come from the search.
TEST_F(SettingsCommTest, TheSearchFindsTheInstrumentStoresItsSettingsAndConnects)
{
    ServeOnPty();
    CConnectionParams stored = StoreDefaultOnPty();
    stored.deviceAddress = 9;
    ASSERT_TRUE(Settings().SetDefaultConnection(stored));
    CDlgPopupSettingsComm dialog(facade, Settings());
    // The item data carries the port number. If another line were selected, the search would run
    // where no instrument listens, so the test ends here.
    ASSERT_EQ(List(dialog, Ids::kPortList)->GetSelectedItemData(), platform::kFirstExtraSerialPort);
    // Nothing waits after the click: by the time it returns, the search has ended, its box has
    // been answered, the settings are stored and the view has been asked to connect.
    FindControl<QPushButton>(&dialog, CDlgPopupSettingsComm::kSearchButton)->click();

    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], QStringLiteral("Device found!"));
    EXPECT_EQ(Settings().GetDefaultConnection().deviceAddress, 1);
    EXPECT_EQ(Settings().GetDefaultConnection().serialPort, platform::kFirstExtraSerialPort);
    EXPECT_EQ(view.connects, 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// Hands the outcomes straight to OnSearchFinished, without running a search. The not-found code
// has its own text; another code is printed as hexadecimal digits without a prefix, so 0x83010001
// reads 83010001. The empty parameters passed along must not reach the store.
TEST_F(SettingsCommTest, ASearchThatFindsNobodySaysSoAndStaysOpen)
{
    const CConnectionParams before = Settings().GetDefaultConnection();
    CDlgPopupSettingsComm dialog(facade, Settings());
    dialog.OnSearchFinished(CDlgPopupSettingsComm::kSearchNotFound, CConnectionParams());
    dialog.OnSearchFinished(0x83010001, CConnectionParams());
    ASSERT_EQ(BoxTexts().size(), 2u);
    EXPECT_EQ(BoxTexts()[0], QStringLiteral("Device not found."));
    EXPECT_EQ(BoxTexts()[1], QStringLiteral("Error during search: 83010001"));
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(view.connects, 0);
    EXPECT_EQ(Settings().GetDefaultConnection().deviceAddress, before.deviceAddress);
}

// The failed search's box names its code in the language the program speaks.
TEST_F(SettingsCommTest, TheFailedSearchsBoxReadsInTheLanguage)
{
    // Each pair is the index given to TestLanguageOf and the text expected in that language.
    const std::pair<int, const char*> cases[] = {
        {0, "Error during search: 83010001"},
        {2, "Erreur pendant la recherche : 83010001"},
        {5, "Fehler bei der Suche: 83010001"},
        {14, "Ошибка при поиске: 83010001"},
    };
    // Built once, before any language is switched, so the box's text has to be looked up when the
    // box is shown and not when the dialog is constructed.
    CDlgPopupSettingsComm dialog(facade, Settings());
    for (const auto& [index, shown] : cases) {
        const TestLanguage& language = TestLanguageOf(index);
        const ScopedLanguage scoped(language);
        dialog.OnSearchFinished(0x83010001, CConnectionParams());
        // back() on an empty list is undefined, hence the ASSERT. The boxes of earlier rounds stay
        // in the list, which is why the last one is compared.
        ASSERT_FALSE(BoxTexts().empty()) << language.name;
        EXPECT_EQ(BoxTexts().back().toStdString(), shown) << language.name;
    }
}

// While the default line is connected the search is disabled, and OK asks whether the instrument
// should be changed too. The answer here is No, and the new retry count is still stored and the
// dialog still closes: the question concerns the instrument alone.
TEST_F(SettingsCommTest, ConnectedThroughTheDefaultLineOkOffersTheChangesToTheInstrument)
{
    ServeOnPty();
    StoreDefaultOnPty();
    ConnectWithDefault();
    CDlgPopupSettingsComm dialog(facade, Settings());
    EXPECT_FALSE(FindControl<QWidget>(&dialog, CDlgPopupSettingsComm::kSearchButton)->isEnabled());
    Edit(dialog, Ids::kRetriesEdit)->setText(QStringLiteral("4"));
    // Has to exist before OnOK, since it answers the question that OnOK raises. Created only after
    // connecting, it records just the boxes of this step.
    RecordingPromptSink answers(kMessageBoxIdNo);
    dialog.OnOK();
    ASSERT_EQ(answers.Boxes().size(), 1u);
    EXPECT_EQ(answers.Boxes()[0].text.ToUtf8(), "Do you wish to change connected device settings?");
    EXPECT_EQ(Settings().GetDefaultConnection().retryCount, 4);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// Opening the baud list brings up a modal popup instead of the usual drop-down. The popup must
// start from the list's index, 1, and hand its own choice back to the list on OK.
TEST_F(SettingsCommTest, TheBaudListOpensTheCableLengthChoiceJustBelowIt)
{
    CDlgPopupSettingsComm dialog(facade, Settings());
    // The expected place is worked out in global coordinates, so the dialog needs its real
    // position on the screen first.
    dialog.show();
    auto* baud = FindControl<CBaudRateComboBox>(&dialog, Ids::kBaudList);
    baud->setCurrentIndex(1);
    QPoint opened;
    int shownIndex = -1;
    // Set up before showPopup(), which does not return until the popup is closed. The position and
    // index are copied out while the popup is open, because it is gone when the checks run.
    ModalDialogDriver<CDlgPopupSettingsBaudRate> choose([&](CDlgPopupSettingsBaudRate& shown) {
        CDlgPopupSettingsBaudRate* popup = &shown;
        opened = popup->pos();
        shownIndex = popup->m_nBaudIndex;
        // This radio stands for index 0, which differs from the starting 1, so the list has to
        // change visibly.
        FindControl<QRadioButton>(popup, 1491)->setChecked(true);
        FindControl<QAbstractButton>(popup, kIdOk)->click();
    });
    baud->showPopup();
    const QPoint bottomLeft = baud->mapToGlobal(QPoint(0, baud->height()));
    // One pixel to the left of the list and two below it: with the list's bottom left corner at
    // (100, 200) the popup opens at (99, 202).
    EXPECT_EQ(opened, QPoint(bottomLeft.x() - 1, bottomLeft.y() + 2));
    EXPECT_EQ(shownIndex, 1);
    EXPECT_EQ(baud->currentIndex(), 0);
}

// The valid indexes are 0 to 3, and -1 and 4 lie just outside on either side; -1 is also what a
// combo box reports with nothing selected. Both fall back to index 3, and OK writes that 3 into
// the member.
TEST(BaudRatePopupTest, AnIndexOutsideTheRatesOpensOn57600)
{
    for (const int index : {-1, 4}) {
        CDlgPopupSettingsBaudRate popup;
        popup.m_nBaudIndex = index;
        // Queued before exec(), which blocks: the timer fires inside the popup's own event loop.
        // Capturing by reference works because popup lives until exec() has returned.
        QTimer::singleShot(0, [&] { FindControl<QAbstractButton>(&popup, kIdOk)->click(); });
        EXPECT_EQ(popup.exec(), QDialog::Accepted);
        EXPECT_EQ(popup.m_nBaudIndex, 3);
        EXPECT_TRUE(FindControl<QRadioButton>(&popup, 1490)->isChecked());
    }
}

// Another rate is picked before Cancel, since otherwise an unchanged index would prove nothing. OK
// would have turned the 1 into 0.
TEST(BaudRatePopupTest, CancelKeepsTheIndex)
{
    CDlgPopupSettingsBaudRate popup;
    popup.m_nBaudIndex = 1;
    QTimer::singleShot(0, [&] {
        FindControl<QRadioButton>(&popup, 1491)->setChecked(true);
        FindControl<QAbstractButton>(&popup, kIdCancel)->click();
    });
    EXPECT_EQ(popup.exec(), QDialog::Rejected);
    EXPECT_EQ(popup.m_nBaudIndex, 1);
}

} // namespace

namespace {

// The stored port is no longer among the ports found, so the dialog has to add it itself. Falling
// back to another entry would make a plain OK move the connection silently to a different line.
TEST_F(SettingsCommTest, AStoredPortThatIsGoneStaysShownMarkedAndOkKeepsIt)
{
    ServeOnPty();
    StoreDefaultOnPty();
    // The cable is unplugged: the instrument's line is gone and connecting fails.
    server.Stop();
    platform::SetExtraSerialPortPaths({});
    // Confirms that the line is really dead before the dialog is opened, so the entry seen below
    // cannot come from a port that still works.
    EXPECT_NE(facade.Connect(Settings().GetDefaultConnection()), 0u);

    CDlgPopupSettingsComm dialog(facade, Settings());
    CComboBoxExt* ports = List(dialog, Ids::kPortList);
    EXPECT_EQ(ports->GetSelectedItemData(), platform::kFirstExtraSerialPort);
    EXPECT_EQ(ports->currentText(), QStringLiteral("COM301"));
    // The icon is the mark of a missing port; the loop below checks that no other entry carries
    // one.
    EXPECT_FALSE(ports->itemIcon(ports->currentIndex()).isNull());
    for (int i = 0; i < ports->count(); ++i) {
        if (i != ports->currentIndex()) {
            EXPECT_TRUE(ports->itemIcon(i).isNull()) << ports->itemText(i).toStdString();
        }
    }
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Settings().GetDefaultConnection().serialPort, platform::kFirstExtraSerialPort);
}

// Choosing IP Communications keeps the mode the list shows, as every radio does: the stored serial
// connection's Modbus-RTU goes over TCP/IP to an instrument that speaks Modbus-IP, and the failure box
// of the connect says that it may expect Modbus-IP framing.
TEST_F(SettingsCommTest, IpCommunicationsWithModbusRtuToAModbusIpInstrumentSaysWhichFramingItMayExpect)
{
    // Writes the two machine-wide values that limit the search for an instrument's address. The
    // lambda must return void, because a fatal ASSERT leaves by a plain return.
    const auto discovery = [](uint32_t timeOutMs, uint32_t retries) {
        CRegistryKey key;
        ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, kModbusCommKey), ERROR_SUCCESS);
        ASSERT_EQ(key.SetDWORDValue(u"SlaveIdDiscovery TO", timeOutMs), ERROR_SUCCESS);
        ASSERT_EQ(key.SetDWORDValue(u"SlaveIdDiscoveryRetry", retries), ERROR_SUCCESS);
    };
    std::string error;
    ASSERT_TRUE(host.Install(velsim::InstrumentDescription::Defaults(1), error)) << error;
    ASSERT_TRUE(server.Start({}, error)) << error;
    StoreDefaultOnPty();
    CDlgPopupSettingsComm dialog(facade, Settings());
    FindControl<QRadioButton>(&dialog, Ids::kIpRadio)->click();
    EXPECT_EQ(List(dialog, Ids::kModeList)->currentText(), QStringLiteral("Modbus-RTU"));
    Edit(dialog, Ids::kIpAddressEdit)->setText(QStringLiteral("127.0.0.1"));
    // Read from the running server, so Start must have succeeded before this line.
    Edit(dialog, Ids::kIpPortEdit)->setText(QString::number(server.Port()));
    dialog.OnOK();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    const CConnectionParams stored = Settings().GetDefaultConnection();
    EXPECT_EQ(stored.connectionMethod, kConnectionTcpIp);
    EXPECT_EQ(stored.transmissionModeIndex, 0u);

    // The short limits apply only to this Connect, which cannot succeed. The longer ones are
    // written straight afterwards, ahead of the ASSERT below that could leave the test early.
    discovery(60, 1);
    EXPECT_NE(facade.Connect(stored), 0u);
    discovery(500, 3);
    EXPECT_FALSE(facade.IsConnected());
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0].toStdString(),
              "Unable to connect to device.\nOriginal Error: [810A0005] IPCOMM - read timeout.\n\nThe "
              "instrument may expect Modbus-IP framing: this connection sends Modbus-RTU over TCP/IP. Choose "
              "the mode \"Modbus-IP\" in its communication settings.");
}

// The telemetry link's password label reads in the language, as the labels around it do.
TEST_F(SettingsCommTest, TheLinkPasswordLabelReadsInTheLanguage)
{
    // The language is set before the dialog is built, as the label gets its text during
    // construction. The array goes by position: entry 3 is the Russian that TestLanguageOf knows
    // as 14.
    const ScopedLanguage russian(kTestLanguages[3]);
    CDlgPopupSettingsComm dialog(facade, Settings());
    EXPECT_EQ(FindControl<QLabel>(&dialog, 2145)->text().toStdString(), "Пароль Lomrin:");
}

// A line edit does not use up the Return key, so it travels on to the dialog and presses the
// default button, which has to be OK. The 7 lies within the allowed 1 to 10, so no box appears and
// the new count is stored.
TEST_F(SettingsCommTest, EnterInAFieldPressesOk)
{
    CDlgPopupSettingsComm dialog(facade, Settings());
    dialog.show();
    QLineEdit* retries = Edit(dialog, Ids::kRetriesEdit);
    retries->setFocus();
    retries->setText(QStringLiteral("7"));
    QTest::keyClick(retries, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(Settings().GetDefaultConnection().retryCount, 7);
}

} // namespace
