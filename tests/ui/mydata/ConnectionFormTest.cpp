/*
 * Works the connection form through its widgets: a test fills fields found by control id, saves,
 * and then looks at the connections stored in the settings, the refresh requests posted to the
 * tree panel and the message boxes recorded on the way. A successful save stores a record and
 * posts one request; a refused one shows a single box and does neither. The parameterized suite
 * runs one refused entry per test, and the last test drives the container that switches between
 * the forms.
 */
#include "support/MyDataTestSupport.h"

#include "controls/CComboBoxExt.h"
#include "controls/ControlIds.h"
#include "controls/WidgetTexts.h"
#include "ui/mydata/CDlgPanelMyDataViewConnection.h"
#include "ui/mydata/CDlgPanelMyDataViewFormContainer.h"
#include "ui/mydata/CDlgPanelMyDataViewSiteGroup.h"
#include "sitedb/UnitsAndTimes.h"
#include "ui/preferences/ConnectionSettingsControls.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

using Ids = ConnectionSettingsControls;

// The form is a member, so each test starts with a new one, in kModeNew and with "New Connection"
// as its name.
class ConnectionFormTest : public MyDataTest
{
protected:
    // These helpers look the control up anew at each call, so a test keeps no widget pointer while
    // the form changes.
    QLineEdit* Edit(int id) { return FindControl<QLineEdit>(&form, id); }
    CComboBoxExt* List(int id) { return FindControl<CComboBoxExt>(&form, id); }
    void Click(int id) { FindControl<QAbstractButton>(&form, id)->click(); }

    // A saved connection of the list, found by name.
    bool FindSaved(const char16_t* name, CConnectionParams& out)
    {
        // Reads the settings anew at each call, so a hit proves what was stored and not what the
        // form still shows. When no name matches, out keeps its previous content.
        std::vector<CConnectionParams> saved;
        Settings().GetSavedConnections(saved);
        for (const CConnectionParams& c : saved) {
            if (c.name.Compare(name) == 0) {
                out = c;
                return true;
            }
        }
        return false;
    }

    CDlgPanelMyDataViewConnection form;
};

TEST_F(ConnectionFormTest, SavingANewConnectionStoresItAndAsksTheTreeToInsertItSelected)
{
    EXPECT_EQ(form.GetFormMode(), CDlgPanelMyDataViewConnection::kModeNew);
    EXPECT_EQ(Edit(CDlgPanelMyDataViewConnection::kNameEdit)->text(), QStringLiteral("New Connection"));
    Edit(CDlgPanelMyDataViewConnection::kNameEdit)->setText(QStringLiteral("Plant"));
    // Goes through the OK button, whereas the later tests call SaveConnection directly to check
    // its result.
    Click(kIdOk);

    CConnectionParams stored;
    ASSERT_TRUE(FindSaved(u"Plant", stored));
    EXPECT_EQ(stored.defaultConnection, 0u);
    auto& posted = view.panel.Requests();
    ASSERT_EQ(posted.size(), 1u);
    const MyDataTreeRefreshRequest_s& request = *posted[0].request;
    // Action code 1 asks the tree for an insertion; the edit test below expects 4 for a relabel.
    EXPECT_EQ(request.actionCode, 1u);
    EXPECT_EQ(request.parentKind, 3u);
    EXPECT_EQ(request.parentName.ToUtf8(), "Connections");
    EXPECT_EQ(request.itemKind, 4u);
    EXPECT_EQ(request.itemText.ToUtf8(), "Plant");
    // The key is the connection's id and not its name, so the tree item stays identifiable after a
    // rename.
    EXPECT_EQ(request.itemKey.ToUtf8(), stored.idText.ToUtf8());
    EXPECT_EQ(posted[0].select, 1);
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(ConnectionFormTest, AnEditedConnectionKeepsItsIdAndRelabelsItsTreeItems)
{
    Edit(CDlgPanelMyDataViewConnection::kNameEdit)->setText(QStringLiteral("Plant"));
    ASSERT_TRUE(form.SaveConnection());
    CConnectionParams stored;
    ASSERT_TRUE(FindSaved(u"Plant", stored));

    // Loading goes by id and switches the form to kModeExisting, which makes the next save
    // overwrite that record instead of adding one.
    form.LoadConnection(ToQString(stored.idText));
    EXPECT_EQ(form.GetFormMode(), CDlgPanelMyDataViewConnection::kModeExisting);
    Edit(CDlgPanelMyDataViewConnection::kNameEdit)->setText(QStringLiteral("Plant 2"));
    ASSERT_TRUE(form.SaveConnection());

    CConnectionParams renamed;
    ASSERT_TRUE(FindSaved(u"Plant 2", renamed));
    EXPECT_EQ(renamed.idText.ToUtf8(), stored.idText.ToUtf8());
    // The old name must be gone, otherwise the save would have added a second record beside the
    // first.
    EXPECT_FALSE(FindSaved(u"Plant", stored));
    auto& posted = view.panel.Requests();
    // The first request is the insertion from the first save, so the relabel stands at index 1.
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[1].request->actionCode, 4u);
    EXPECT_EQ(posted[1].request->itemText.ToUtf8(), "Plant 2");
}

TEST_F(ConnectionFormTest, TheDelayIsTakenInSecondsAndAStoredDelayKeepsItsMilliseconds)
{
    Edit(CDlgPanelMyDataViewConnection::kNameEdit)->setText(QStringLiteral("Two"));
    // The field takes whole seconds while the record holds milliseconds: 2 becomes 2000.
    Edit(Ids::kDelayEdit)->setText(QStringLiteral("2"));
    ASSERT_TRUE(form.SaveConnection());
    CConnectionParams two;
    ASSERT_TRUE(FindSaved(u"Two", two));
    EXPECT_EQ(two.transmissionDelay, 2000u);

    // Copying a record the form has just accepted fills all other fields with valid values. The
    // new id below is needed so that saving adds a record rather than overwriting "Two".
    CConnectionParams odd = two;
    odd.transmissionDelay = 2500;
    odd.name = u"Odd";
    CreateGuidString(odd.idText);
    ASSERT_EQ(Settings().SaveConnection(odd), 1);
    form.LoadConnection(ToQString(odd.idText));
    // 2500 ms shows as 2, the half second being cut off in the field.
    EXPECT_EQ(Edit(Ids::kDelayEdit)->text(), QStringLiteral("2"));
    // Saved without touching the delay field. Converting its text back would give 2000, so the
    // form has to keep the stored value while the shown seconds are unchanged.
    ASSERT_TRUE(form.SaveConnection());
    CConnectionParams kept;
    ASSERT_TRUE(FindSaved(u"Odd", kept));
    EXPECT_EQ(kept.transmissionDelay, 2500u);
}

struct RefusedEntry
{
    // Becomes the suffix of the test's name through the lambda at the end of the instantiation, so
    // it has to be unique and, as GoogleTest demands, made of letters, digits or underscores.
    const char* name;
    // Clicked before the text is entered, because it decides whether the serial or the IP fields
    // are in use.
    int radio;
    int field;
    const char* text;
    const char* expectedBox;
};

class ConnectionFormRefusalTest : public ConnectionFormTest, public testing::WithParamInterface<RefusedEntry>
{
};

TEST_P(ConnectionFormRefusalTest, RefusesTheEntryWithItsMessageAndStoresNothing)
{
    const RefusedEntry& entry = GetParam();
    // A valid name, so that the refusal can come only from the field under test.
    Edit(CDlgPanelMyDataViewConnection::kNameEdit)->setText(QStringLiteral("Refused"));
    Click(entry.radio);
    Edit(entry.field)->setText(QString::fromUtf8(entry.text));
    EXPECT_FALSE(form.SaveConnection());
    // Exactly one box: checking has to stop at the first entry that is refused.
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], QString::fromUtf8(entry.expectedBox));
    CConnectionParams none;
    EXPECT_FALSE(FindSaved(u"Refused", none));
    EXPECT_TRUE(view.panel.Requests().empty());
}

// Most numbers lie one step outside their range, such as 0 and 248 for 1 to 247, or 65536 for a
// limit of 65535. Text that is no integer, such as "12.5" or "abc", gets a message of its own,
// different from the one for a number out of range.
INSTANTIATE_TEST_SUITE_P(
    Entries, ConnectionFormRefusalTest,
    testing::Values(
        RefusedEntry{"AddressZero", Ids::kSerialRadio, Ids::kDeviceAddressEdit, "0",
                     "Please enter a value for device address between 1 and 247."},
        RefusedEntry{"Address248", Ids::kSerialRadio, Ids::kDeviceAddressEdit, "248",
                     "Please enter a value for device address between 1 and 247."},
        RefusedEntry{"AddressNotNumber", Ids::kSerialRadio, Ids::kDeviceAddressEdit, "12.5",
                     "Device Address must be an integer"},
        RefusedEntry{"Retries11", Ids::kSerialRadio, Ids::kRetriesEdit, "11",
                     "Please enter a value for retries between 1 and 10."},
        RefusedEntry{"Delay21", Ids::kSerialRadio, Ids::kDelayEdit, "21",
                     "Please enter a value for transmission delay between 0 and 20 secs."},
        RefusedEntry{"Packet19", Ids::kSerialRadio, Ids::kPacketSizeEdit, "19",
                     "The max packet size must be between 412 and 1024 bytes"},
        RefusedEntry{"EmptyAddressPart", Ids::kIpRadio, Ids::kIpAddressEdit, "10.0..1",
                     "The IP address is invalid"},
        RefusedEntry{"AddressPartAbove255", Ids::kIpRadio, Ids::kIpAddressEdit, "10.0.0.300",
                     "The IP address is invalid"},
        RefusedEntry{"Port65536", Ids::kIpRadio, Ids::kIpPortEdit, "65536",
                     "Please enter a value for port number between 1 and 65535."},
        RefusedEntry{"PortLetters", Ids::kIpRadio, Ids::kIpPortEdit, "abc", "The IP port number must be an integer"}),
    [](const testing::TestParamInfo<RefusedEntry>& info) { return std::string(info.param.name); });

TEST_F(ConnectionFormTest, ABlankNameIsRefused)
{
    // Three spaces count as empty, so testing the text for zero length would not be enough.
    Edit(CDlgPanelMyDataViewConnection::kNameEdit)->setText(QStringLiteral("   "));
    EXPECT_FALSE(form.SaveConnection());
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], QStringLiteral("Connection name cannot be empty."));
}

TEST_F(ConnectionFormTest, RtuWithSevenDataBitsIsRefusedOnASerialLine)
{
    Click(Ids::kSerialRadio);
    List(Ids::kModeList)->setCurrentIndex(1);
    // Setting the list's index from code does not run the form's handler, so the test calls it by
    // hand. In this mode the data bits can be chosen.
    form.Controls().OnSelChangeMode();
    EXPECT_TRUE(List(Ids::kDataBitsList)->isEnabled());
    List(Ids::kDataBitsList)->setCurrentIndex(0);
    // The stored record may hold RTU with seven bits; choosing RTU would force eight.
    List(Ids::kModeList)->setCurrentIndex(0);
    // The mode list went back to RTU without its handler, so seven bits are still selected and
    // only the check on saving can catch the pair.
    EXPECT_FALSE(form.SaveConnection());
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], QStringLiteral("The combination of RTU with 7 databits is not supported"));

    // Now the handler runs for RTU: it selects eight bits and locks the list, which is why a user
    // cannot build the refused pair by hand.
    form.Controls().OnSelChangeMode();
    EXPECT_EQ(List(Ids::kDataBitsList)->currentText(), QStringLiteral("8"));
    EXPECT_FALSE(List(Ids::kDataBitsList)->isEnabled());
}

TEST_F(ConnectionFormTest, AnIpConnectionTakesItsAddressPortAndPasswordTheFieldMasks)
{
    Edit(CDlgPanelMyDataViewConnection::kNameEdit)->setText(QStringLiteral("Link"));
    Click(Ids::kIpRadio);
    EXPECT_FALSE(List(Ids::kPortList)->isEnabled());
    EXPECT_TRUE(Edit(Ids::kIpAddressEdit)->isEnabled());
    Edit(Ids::kIpAddressEdit)->setText(QStringLiteral("10.0.0.7"));
    Edit(Ids::kIpPortEdit)->setText(QStringLiteral("502"));
    Edit(Ids::kLinkPasswordEdit)->setText(QStringLiteral("s3cret"));
    // The mask affects only the display; the record below must hold the text as typed.
    EXPECT_EQ(Edit(Ids::kLinkPasswordEdit)->echoMode(), QLineEdit::Password);
    ASSERT_TRUE(form.SaveConnection());
    CConnectionParams link;
    ASSERT_TRUE(FindSaved(u"Link", link));
    EXPECT_EQ(link.connectionMethod, kConnectionTcpIp);
    EXPECT_EQ(link.ipAddress.ToUtf8(), "10.0.0.7");
    EXPECT_EQ(link.ipPort, 502);
    EXPECT_EQ(link.linkPassword.ToUtf8(), "s3cret");
}

TEST_F(ConnectionFormTest, RevertToDefaultsKeepsTheTypedNameAndTheIdAndStoresNothing)
{
    // Read before the button is clicked, to show that reverting changes field values but not the
    // record's identity.
    const QString id = ToQString(form.GetCurrentRecord().idText);
    Edit(CDlgPanelMyDataViewConnection::kNameEdit)->setText(QStringLiteral("Typed"));
    Edit(Ids::kRetriesEdit)->setText(QStringLiteral("9"));
    Click(CDlgPanelMyDataViewConnection::kRevertButton);
    EXPECT_EQ(Edit(CDlgPanelMyDataViewConnection::kNameEdit)->text(), QStringLiteral("Typed"));
    EXPECT_EQ(ToQString(form.GetCurrentRecord().idText), id);
    // Compared with the settings' own default rather than a fixed number. The 9 typed above must
    // differ from that default for the check to mean anything.
    EXPECT_EQ(Edit(Ids::kRetriesEdit)->text(), QString::number(Settings().GetDefaultConnection().retryCount));
    CConnectionParams none;
    EXPECT_FALSE(FindSaved(u"Typed", none));
}

TEST_F(ConnectionFormTest, AnUnknownIdLeavesANewConnection)
{
    form.LoadConnection(QStringLiteral("{00000000-0000-0000-0000-000000000000}"));
    // An id without a stored record is no error for the caller: the form falls back to an unsaved
    // new connection.
    EXPECT_EQ(form.GetFormMode(), CDlgPanelMyDataViewConnection::kModeNew);
    EXPECT_EQ(Edit(CDlgPanelMyDataViewConnection::kNameEdit)->text(), QStringLiteral("New Connection"));
}

TEST_F(ConnectionFormTest, TheContainerShowsOneFormAtATime)
{
    CDlgPanelMyDataViewFormContainer container;
    EXPECT_EQ(container.GetShownForm(), CDlgPanelMyDataViewFormContainer::Form::Site);
    // An empty id opens the connection form for a new connection.
    EXPECT_EQ(container.ShowConnectionForm(QString()), 1);
    EXPECT_EQ(container.GetShownForm(), CDlgPanelMyDataViewFormContainer::Form::Connection);
    EXPECT_EQ(container.GetConnectionForm()->GetFormMode(), CDlgPanelMyDataViewConnection::kModeNew);
    EXPECT_EQ(container.ShowSiteGroupForm(QStringLiteral("G")), 1);
    EXPECT_EQ(container.GetShownForm(), CDlgPanelMyDataViewFormContainer::Form::SiteGroup);
    QString name;
    container.GetSiteGroupForm()->GetGroupName(name);
    EXPECT_EQ(name, QStringLiteral("G"));
    // The group form is the one on show here, and applying the connection form still reports 1.
    EXPECT_EQ(container.ApplyConnectionForm(), 1);
    container.ShowConnectionForm(QString());
    // A cleared name is refused on saving, which makes the apply below return 0.
    FindControl<QLineEdit>(container.GetConnectionForm(), CDlgPanelMyDataViewConnection::kNameEdit)->clear();
    EXPECT_EQ(container.ApplyConnectionForm(), 0);
}

} // namespace
