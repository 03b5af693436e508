// The SDI-12 set-up dialog over the real instrument facade: the address character, stale records
// dropped at load, the output list's buttons, and OK writing what a new read gives back.
#include "ProbeSetupFixture.h"

#include "support/ShortLineTimeOuts.h"
#include "support/SimFaults.h"
#include "support/qt/ModalDialogDriver.h"
#include "ui/setup/CDlgPopupSetupSDI12.h"

#include <QLineEdit>
#include <QListWidget>

#include <functional>

namespace {

using Sdi12 = CDlgPopupSetupSDI12;

// Drives the SDI-12 dialog through its own widgets and compares what it shows, and what the
// instrument gives back afterwards, with the records served. Each test first serves an instrument
// with chosen pairs and address, because the dialog loads its settings from the facade that is
// connected to it. As exec() blocks until the dialog closes, the clicks and most checks run in a
// callback of the modal driver, while boxes and read-back are checked after exec() has returned. A
// second fixture repeats the load and the OK write with faults on the line.
class Sdi12SetupTest : public ProbeSetupTest
{
protected:
    // Type 1 (pressure, temperature, depth on port 1) with the stored output records.
    void ServeWithPairs(std::vector<std::pair<uint16_t, uint16_t>> pairs, char16_t address = u'0')
    {
        // The description is altered before it is served, so the dialog's first read already meets
        // these records.
        velsim::InstrumentDescription desc = Instrument();
        desc.device.sdi12Pairs = std::move(pairs);
        desc.device.sdi12Address = address;
        ServeOnPtyWith(desc);
    }
    int RunDialog(const std::function<void(Sdi12&)>& act)
    {
        Sdi12 dialog(facade);
        // The driver has to exist before exec(), which does not return while the dialog is open.
        // The callbacks end with reject() or with an OK that is accepted.
        ModalDialogDriver<Sdi12> driver([&](Sdi12& shown) { act(shown); });
        const int result = dialog.exec();
        // A dialog that closed during loading would skip every expectation inside act, and the
        // test would pass without having checked anything.
        EXPECT_TRUE(driver.Acted());
        return result;
    }
    template <class T = QWidget> static T* Item(Sdi12& d, int id) { return FindControl<T>(&d, id); }
    static QStringList Lines(Sdi12& d)
    {
        QStringList lines;
        auto* list = Item<QListWidget>(d, Sdi12::kOutputList);
        for (int i = 0; i < list->count(); ++i) {
            lines << list->item(i)->text();
        }
        return lines;
    }
    static void ClickOk(Sdi12& d) { Item<QAbstractButton>(d, kIdOk)->click(); }
};

TEST(Sdi12Address, DigitsAndLettersOfBothCasesAreAddressCharacters)
{
    // The two ends of each accepted range: 0 to 9, A to Z and a to z.
    for (QChar c : QStringLiteral("09AZaz")) {
        EXPECT_TRUE(Sdi12::IsAddressCharacter(c)) << c.toLatin1();
    }
    // Mostly the direct neighbours of those ranges in ASCII: "/" precedes "0", ":" follows "9",
    // "@" precedes "A", "[" follows "Z", "`" precedes "a" and "{" follows "z". A bound that is off
    // by one fails here.
    for (QChar c : QStringLiteral("#/:@[`{ ")) {
        EXPECT_FALSE(Sdi12::IsAddressCharacter(c)) << c.toLatin1();
    }
}

TEST_F(Sdi12SetupTest, StaleRecordsAreDroppedAtLoadAndTheRestKeepTheirLines)
{
    // Each pair is port, then parameter number. Port 1 has three parameters, so {1, 9} names none
    // of them, and {5, 1} names a port without a sensor. {1, 1} and {1, 3} remain, in that order.
    ServeWithPairs({{1, 1}, {1, 9}, {5, 1}, {1, 3}});
    RunDialog([&](Sdi12& d) {
        const QStringList lines = Lines(d);
        ASSERT_EQ(lines.size(), 2);
        // "sensor - parameter - unit" of parameters 1 and 3 of port 1.
        auto* parameters = Item<QComboBox>(d, Sdi12::kParameterList);
        ASSERT_GE(parameters->count(), 3);
        EXPECT_EQ(lines[0].count(QStringLiteral(" - ")), 2);
        // List rows count from 0 and parameter numbers from 1, so row 0 is parameter 1 and row 2
        // is parameter 3. The separators on both sides make the name match as the whole middle
        // field.
        EXPECT_TRUE(
            lines[0].contains(QStringLiteral(" - ") + parameters->itemText(0) + QStringLiteral(" - ")))
            << lines[0].toStdString();
        EXPECT_TRUE(
            lines[1].contains(QStringLiteral(" - ") + parameters->itemText(2) + QStringLiteral(" - ")))
            << lines[1].toStdString();
        EXPECT_EQ(Item<QLineEdit>(d, Sdi12::kAddressEdit)->text(), QStringLiteral("0"));
        d.reject();
    });
}

TEST_F(Sdi12SetupTest, APunctuationCharacterClearsTheAddressAndAnEmptyOneIsRefused)
{
    ServeWithPairs({{1, 1}});
    RunDialog([&](Sdi12& d) {
        auto* address = Item<QLineEdit>(d, Sdi12::kAddressEdit);
        address->clear();
        // Sent as key presses because setText() bypasses a validator and emits no textEdited, so
        // it would not take the path of a typing user.
        QTest::keyClicks(address, "#");
        EXPECT_TRUE(address->text().isEmpty());
        QTest::keyClicks(address, "z");
        EXPECT_EQ(address->text(), QStringLiteral("z"));
        address->clear();
        ClickOk(d);
        // The refused OK leaves the dialog open, so the callback must close it itself for exec()
        // to return.
        EXPECT_TRUE(d.isVisible());
        d.reject();
    });
    // Comparing the whole vector also proves that the "#" typed earlier raised no box of its own.
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Text(173)});
}

TEST_F(Sdi12SetupTest, TheButtonsFollowTheListAndOkWritesWhatANewReadGivesBack)
{
    ServeWithPairs({{1, 1}});
    const int result = RunDialog([&](Sdi12& d) {
        auto* parameters = Item<QComboBox>(d, Sdi12::kParameterList);
        ASSERT_GE(parameters->count(), 3);
        // The first parameter is listed already.
        EXPECT_FALSE(Item(d, Sdi12::kAddButton)->isEnabled());
        // Row 2 is added before row 1, so the list then reads parameters 1, 3, 2 and differs from
        // the order of the combo box.
        for (int i : {2, 1}) {
            parameters->setCurrentIndex(i);
            // setCurrentIndex() does not emit activated, which Qt keeps for a choice by the user,
            // so the signal is sent by hand.
            emit parameters->activated(i);
            ASSERT_TRUE(Item(d, Sdi12::kAddButton)->isEnabled());
            Item<QAbstractButton>(d, Sdi12::kAddButton)->click();
            EXPECT_FALSE(Item(d, Sdi12::kAddButton)->isEnabled());
        }
        auto* list = Item<QListWidget>(d, Sdi12::kOutputList);
        ASSERT_EQ(list->count(), 3);
        // Kept before the list changes: added[0] is the line of parameter 1 and added[1] that of
        // parameter 3.
        const QStringList added = Lines(d);
        // Removing the last line selects the new last one.
        list->setCurrentRow(2);
        EXPECT_FALSE(Item(d, Sdi12::kDownButton)->isEnabled());
        Item<QAbstractButton>(d, Sdi12::kRemoveButton)->click();
        EXPECT_EQ(list->currentRow(), 1);
        // The first line moves down below the second.
        list->setCurrentRow(0);
        EXPECT_FALSE(Item(d, Sdi12::kUpButton)->isEnabled());
        // After the removal the list holds 1, 3; moving the first line down gives 3, 1, and the
        // selection travels with the moved line to row 1.
        Item<QAbstractButton>(d, Sdi12::kDownButton)->click();
        EXPECT_EQ(list->currentRow(), 1);
        EXPECT_EQ(Lines(d), (QStringList{added[1], added[0]}));
        Item<QLineEdit>(d, Sdi12::kAddressEdit)->setText(QStringLiteral("B"));
        ClickOk(d);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(BoxTexts().empty());
    uint16_t address = 0;
    std::vector<CSensorPortParameter_s> pairs;
    // A fresh read through the facade, so the pairs come from the instrument and not from the
    // dialog. The expected order 3, 1 is the one the list had at OK.
    ASSERT_EQ(facade.ReadSdi12Configuration(&address, pairs), 0u);
    EXPECT_EQ(address, u'B');
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].sensorPort, 1);
    EXPECT_EQ(pairs[0].parameterNumber, 3);
    EXPECT_EQ(pairs[1].parameterNumber, 1);
}

TEST_F(Sdi12SetupTest, AnEmptyOutputListIsRefused)
{
    ServeWithPairs({{1, 1}});
    RunDialog([&](Sdi12& d) {
        Item<QListWidget>(d, Sdi12::kOutputList)->setCurrentRow(0);
        Item<QAbstractButton>(d, Sdi12::kRemoveButton)->click();
        // Removing the only line leaves nothing to remove, so the button must go grey.
        EXPECT_FALSE(Item(d, Sdi12::kRemoveButton)->isEnabled());
        ClickOk(d);
        EXPECT_TRUE(d.isVisible());
        d.reject();
    });
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Text(174)});
}

} // namespace

namespace sdi12_line_faults {

using Sdi12 = CDlgPopupSetupSDI12;

class Sdi12LineFaultTest : public WithShortLineTimeOuts<ProbeSetupTest>
{
};

// Settings that could not be read keep the dialog closed with one box that says so, also where the line
// gave no answer; a write that fails keeps it open with one box, and one whose answer was lost says that
// what the instrument took is unknown.
TEST_F(Sdi12LineFaultTest, EveryFailureOfTheReadOrTheWriteIsToldInOneBox)
{
    struct Case
    {
        // False puts the fault on the line before the dialog is built, so that loading meets it;
        // true adds it just before OK is clicked, after a good load.
        bool atOk;
        const char* fault;
        const char* box; // the start of the one box
    };
    const Case cases[] = {
        {false, "silence",
         "The SDI-12 settings could not be read from the instrument.\nOriginal Error: [81000006]"},
        {false, "badcrc", "The SDI-12 settings could not be read from the instrument.\nOriginal Error: ["},
        {false, "exception:4", "This device does not support SDI-12.\nOriginal Error: [81010004]"},
        {true, "silence", "Unable to save SDI-12 configuration.\nOriginal Error: [81000006]"},
        {true, "badcrc", "Unable to save SDI-12 configuration.\nOriginal Error: ["},
        {true, "exception:4", "Unable to save SDI-12 configuration.\nOriginal Error: [81010004]"},
    };
    const std::string unknown =
        "The instrument's answer was lost: whether it took the new SDI-12 settings is unknown.";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.atOk ? "OK " : "opening ") + c.fault);
        velsim::InstrumentDescription desc = Instrument();
        desc.device.sdi12Pairs = {{1, 1}};
        desc.device.sdi12Address = u'0';
        ServeOnPtyWith(desc);
        // Background polling would otherwise use the line too and could run into the fault meant
        // for the dialog.
        facade.EnableHeartbeatPolling(false);
        // Boxes may have been recorded before this point, so each case counts only its own from
        // here.
        const std::size_t before = BoxTexts().size();
        if (!c.atOk) {
            AddFaultFromNow(host, c.fault);
        }
        Sdi12 dialog(facade);
        bool stayed = false;
        ModalDialogDriver<Sdi12> driver([&](Sdi12& d) {
            AddFaultFromNow(host, c.fault);
            FindControl<QAbstractButton>(&d, kIdOk)->click();
            host.Faults().Clear();
            // Noted before reject(), after which the dialog is hidden whatever OK did.
            stayed = d.isVisible();
            d.reject();
        });
        const int result = dialog.exec();
        host.Faults().Clear();
        // When loading fails the dialog must never be shown, so the driver's callback must not
        // have run.
        EXPECT_EQ(driver.Acted(), c.atOk);
        EXPECT_EQ(result, QDialog::Rejected);
        if (c.atOk) {
            EXPECT_TRUE(stayed);
        }
        const std::vector<std::string> all = BoxTexts();
        ASSERT_EQ(all.size(), before + 1);
        // rfind with position 0 can match only at the very start, which makes this a "starts with"
        // test.
        EXPECT_EQ(all.back().rfind(c.box, 0), 0u) << all.back();
        // An exception is an answer: the instrument refused. Silence and a bad checksum leave the
        // outcome of a write open, so only these two faults at OK call for the "unknown" sentence;
        // a failed load wrote nothing.
        const bool noAnswer = std::string(c.fault) != "exception:4";
        EXPECT_EQ(all.back().find(unknown) != std::string::npos, c.atOk && noAnswer) << all.back();
        facade.Disconnect();
        server.Stop();
        panel.reset();
    }
}

} // namespace sdi12_line_faults
