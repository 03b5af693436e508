// The modem lists of the communication settings and the connection form: the serial lines are probed
// for modems on a worker once a list is about to be shown, the window shows meanwhile, and closing the
// window stops and joins the probe.
#include "support/SimOnPtyFixture.h"
#include "support/qt/BlockingModemLister.h"

#include "controls/CComboBoxExt.h"
#include "controls/ControlIds.h"
#include "ui/mydata/CDlgPanelMyDataViewConnection.h"
#include "ui/preferences/CDlgPopupSettingsComm.h"
#include "ui/preferences/ConnectionSettingsControls.h"

#include <QRadioButton>
#include <QTest>

#include <memory>

namespace {

using Ids = ConnectionSettingsControls;

// Each test holds the look for modems inside lister until it calls Release or closes the window,
// so the waiting state can be checked without relying on timing.
class ModemListTest : public SimOnPtyTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because it leaves a modem configured, which the empty list
        // below has to replace.
        SimOnPtyTest::SetUp();
        // No modems set up: the lists have to look for them.
        platform::SetConfiguredModems({});
    }

    // Starts from the stored default, so the fields not named here keep their values. A failed
    // ASSERT returns from this helper only; the calling test carries on.
    void StoreModemConnection(const char16_t* modemName)
    {
        CConnectionParams stored = Settings().GetDefaultConnection();
        stored.connectionMethod = kConnectionModem;
        stored.modemName = modemName;
        stored.phoneNumber = u"5551234";
        ASSERT_TRUE(Settings().SetDefaultConnection(stored));
    }

    static CComboBoxExt* ModemList(QWidget& window)
    {
        return FindControl<CComboBoxExt>(&window, Ids::kModemList);
    }
    static bool IsChecked(QWidget& window, int radio)
    {
        return FindControl<QRadioButton>(&window, radio)->isChecked();
    }

    // As a member it exists before the test body and outlives the windows created there, whose
    // probes call into it.
    BlockingModemLister lister;
};

TEST_F(ModemListTest, TheSettingsAreShownWhileTheModemsAreLookedForAndTheStoredModemIsShownOnceListed)
{
    // The letter case differs from the listed "Able Modem" on purpose: the match has to ignore it.
    StoreModemConnection(u"able MODEM");
    CDlgPopupSettingsComm dialog(facade, Settings());
    EXPECT_EQ(lister.Calls(), 0) << "looked before the list was to be shown";

    dialog.show();
    ASSERT_TRUE(lister.WaitUntilEntered());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(ModemList(dialog)->count(), 0);
    EXPECT_EQ(ModemList(dialog)->placeholderText(), Ids::LookingForModemsText());
    // The stored way is the modem, but with no entry to select yet the serial radio stands in
    // until the list arrives.
    EXPECT_TRUE(IsChecked(dialog, Ids::kSerialRadio));

    // Released in reverse alphabetical order, so finding "Able Modem" at index 0 proves that the
    // dialog sorts.
    lister.Release({u"Zed Modem", u"Able Modem"});
    // The result reaches the list through the event loop, which QTRY_COMPARE keeps running; a
    // plain comparison would still see 0 entries.
    QTRY_COMPARE(ModemList(dialog)->count(), 2);
    EXPECT_EQ(ModemList(dialog)->itemText(0), QStringLiteral("Able Modem"));
    EXPECT_EQ(ModemList(dialog)->itemText(1), QStringLiteral("Zed Modem"));
    EXPECT_EQ(ModemList(dialog)->currentText(), QStringLiteral("Able Modem"));
    EXPECT_TRUE(ModemList(dialog)->placeholderText().isEmpty());
    EXPECT_TRUE(IsChecked(dialog, Ids::kModemRadio));
    EXPECT_FALSE(FindControl<QWidget>(&dialog, CDlgPopupSettingsComm::kSearchButton)->isEnabled());
    EXPECT_FALSE(lister.CalledOnUiThread());
    EXPECT_EQ(lister.Calls(), 1);
}

TEST_F(ModemListTest, AWayChosenWhileTheModemsAreLookedForStaysChosen)
{
    StoreModemConnection(u"Able Modem");
    CDlgPopupSettingsComm dialog(facade, Settings());
    dialog.show();
    ASSERT_TRUE(lister.WaitUntilEntered());
    FindControl<QRadioButton>(&dialog, Ids::kIpRadio)->click();

    lister.Release({u"Able Modem"});
    // Waiting for the entry first matters: before it arrives the radio checks would pass without
    // proving anything.
    QTRY_COMPARE(ModemList(dialog)->count(), 1);
    EXPECT_TRUE(IsChecked(dialog, Ids::kIpRadio));
    EXPECT_FALSE(IsChecked(dialog, Ids::kModemRadio));
}

TEST_F(ModemListTest, ClosingTheWindowStopsTheLookAndJoinsItAndShowingItAgainLooksAgain)
{
    auto dialog = std::make_unique<CDlgPopupSettingsComm>(facade, Settings());
    dialog->show();
    ASSERT_TRUE(lister.WaitUntilEntered());
    // No event loop runs between reject() and the checks, so the probe must have returned by the
    // time reject() does.
    dialog->reject();
    EXPECT_TRUE(lister.EndedByStop());
    EXPECT_EQ(lister.Returns(), 1);

    dialog->show();
    ASSERT_TRUE(lister.WaitUntilEntered());
    EXPECT_EQ(lister.Calls(), 2);
    // Destroying the shown dialog without reject() has to stop and join the second probe as well.
    dialog.reset();
    EXPECT_TRUE(lister.EndedByStop());
    EXPECT_EQ(lister.Returns(), 2);
    EXPECT_FALSE(lister.CalledOnUiThread());
}

TEST_F(ModemListTest, TheConnectionFormLooksOnlyOnceShown)
{
    CDlgPanelMyDataViewConnection form;
    // Runs whatever the constructor may have queued, so that zero calls does not merely mean a
    // start still pending.
    QCoreApplication::processEvents();
    EXPECT_EQ(lister.Calls(), 0);
    form.show();
    ASSERT_TRUE(lister.WaitUntilEntered());
    lister.Release({u"Modem B", u"Modem A"});
    QTRY_COMPARE(ModemList(form)->count(), 2);
    // The form keeps the order found.
    EXPECT_EQ(ModemList(form)->itemText(0), QStringLiteral("Modem B"));
    // Unlike the settings dialog, the form does not look again when shown a second time after a
    // finished look: the count stays 1.
    form.hide();
    form.show();
    EXPECT_EQ(lister.Calls(), 1);
}

} // namespace
