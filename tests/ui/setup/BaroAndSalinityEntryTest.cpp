// The barometric and salinity entry dialogs offscreen: units and entry mode from the "Sensors" profile
// section, the derived side kept in step while the user types, the range texts and when OK is offered.
#include "controls/AppProfileSection.h"
#include "controls/ControlIds.h"
#include "controls/WidgetTexts.h"
#include "device/Catalogue.h"
#include "foundation/DecimalSign.h"
#include "foundation/MessageStringTable.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"
#include "ui/setup/CDlgPopupEditBaro.h"
#include "ui/setup/CDlgPopupEditSalinity.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using Baro = CDlgPopupEditBaro;
using Salinity = CDlgPopupEditSalinity;

// Common ground for both dialogs: each test gets a settings directory of its own, reaches controls
// by id and types through key events. What a dialog stores in the "Sensors" section lasts from one
// dialog to the next within a test.
class EntryDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { SelectMessageStringTable(0); }

    // Yields null when the control with this id is not a T; Text depends on that to tell a field
    // from a label.
    template <class T = QWidget> T* Control(QWidget& dialog, int id) { return FindControl<T>(&dialog, id); }
    // Replaces the field's text by typing, as the user does.
    void Type(QWidget& dialog, int id, const char* text)
    {
        auto* edit = Control<QLineEdit>(dialog, id);
        // With the whole text selected, the first accepted key replaces it. When the field refuses
        // the key, the old text stays, which the tests with a lone minus count on.
        edit->selectAll();
        // Typing an empty string would send no key at all, so the selected text is removed with
        // Backspace.
        if (*text == 0) {
            QTest::keyClick(edit, Qt::Key_Backspace);
        } else {
            // Key events pass through any validator and raise textEdited; QLineEdit::setText would
            // skip both.
            QTest::keyClicks(edit, QString::fromLatin1(text));
        }
    }
    QString Text(QWidget& dialog, int id)
    {
        if (auto* edit = Control<QLineEdit>(dialog, id)) {
            return edit->text();
        }
        return Control<QLabel>(dialog, id)->text();
    }
    bool OkEnabled(QWidget& dialog) { return Control<QAbstractButton>(dialog, kIdOk)->isEnabled(); }

    // Members are built in this order and destroyed in reverse: the variable's value is made from
    // the directory's path, and the section is built once the variable points there.
    TempDir temp;
    ScopedEnvironment config{"VELMORA_CONFIG_DIR", (temp.Path() / "config").string()};
    AppProfileSection sensors{QStringLiteral("Sensors")};
};

class BaroEntryTest : public EntryDialogTest
{
protected:
    // Gives the dialog its pressure in millibars before InitDialog and puts it in place of the
    // previous one. A reference from an earlier call dangles afterwards, so a test that opens
    // twice must go on with the new one.
    Baro& Open(double millibars = 1013.25)
    {
        dialog = std::make_unique<Baro>();
        dialog->SetBaroValue(millibars);
        dialog->InitDialog();
        dialog->show();
        return *dialog;
    }
    std::unique_ptr<Baro> dialog;
};

// With nothing stored the dialog falls back to the pressure mode with unit 21 for the pressure and
// unit 35 for the elevation. The given 1013.25 mbar is sea level in the standard atmosphere, hence
// the derived 0 m.
TEST_F(BaroEntryTest, AFirstUseEntersAPressureInMillibarsBesideMetres)
{
    Baro& d = Open();
    EXPECT_TRUE(Control<QAbstractButton>(d, Baro::kPressureModeRadio)->isChecked());
    EXPECT_TRUE(Control<QWidget>(d, Baro::kPressureEdit)->isEnabled());
    EXPECT_FALSE(Control<QWidget>(d, Baro::kElevationEdit)->isEnabled());
    EXPECT_FALSE(Control<QWidget>(d, Baro::kElevationUnitCombo)->isEnabled());
    EXPECT_EQ(Control<QComboBox>(d, Baro::kPressureUnitCombo)->currentText(),
              ToQString(GetUnitAbbreviation(21)));
    EXPECT_EQ(Control<QComboBox>(d, Baro::kElevationUnitCombo)->currentText(),
              ToQString(GetUnitAbbreviation(35)));
    EXPECT_EQ(Control<QComboBox>(d, Baro::kPressureUnitCombo)->count(), 9);
    EXPECT_EQ(Control<QComboBox>(d, Baro::kElevationUnitCombo)->count(), 5);
    EXPECT_EQ(Text(d, Baro::kPressureEdit), QStringLiteral("1013.25"));
    EXPECT_EQ(Text(d, Baro::kElevationEdit), QStringLiteral("0"));
    EXPECT_EQ(Text(d, Baro::kElevationRangeLabel), QStringLiteral("(-811.03 to 5476.4 m)"));
    EXPECT_TRUE(OkEnabled(d));
    // The units in use are written back at once.
    EXPECT_EQ(sensors.GetInt(QStringLiteral("LastBaroUnitsId"), 0), 21);
    EXPECT_EQ(sensors.GetInt(QStringLiteral("LastElevUnitsId"), 0), 35);
}

// The field of the stored entry mode has the keyboard when the dialog opens: typing replaces its text.
TEST_F(BaroEntryTest, TheFieldOfTheEntryModeHasTheFocusWithItsTextSelected)
{
    for (const int mode : {1, 0}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(sensors.WriteInt(QStringLiteral("UseBaroType"), mode));
        Baro& d = Open();
        d.activateWindow();
        // QApplication::focusWidget answers for the active window, so the check has to wait until
        // the dialog is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        auto* field = Control<QLineEdit>(d, mode == 1 ? Baro::kPressureEdit : Baro::kElevationEdit);
        EXPECT_EQ(QApplication::focusWidget(), field);
        // No selectAll here: the digits replace the text because the dialog has selected it.
        // Otherwise they would be added to the old number and the comparison would fail.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("950"));
        EXPECT_EQ(field->text(), QStringLiteral("950"));
    }
}

// A pressure the instrument did not give shows in neither field, and OK waits for one typed.
TEST_F(BaroEntryTest, WithoutAGivenPressureBothFieldsOpenEmpty)
{
    dialog = std::make_unique<Baro>();
    dialog->InitDialog();
    dialog->show();
    EXPECT_TRUE(Text(*dialog, Baro::kPressureEdit).isEmpty());
    EXPECT_TRUE(Text(*dialog, Baro::kElevationEdit).isEmpty());
    EXPECT_FALSE(OkEnabled(*dialog));
    Type(*dialog, Baro::kPressureEdit, "1000");
    EXPECT_TRUE(OkEnabled(*dialog));
    EXPECT_DOUBLE_EQ(dialog->GetBaroValue(), 1000.0);
}

// In the elevation mode the pressure field is locked and follows the typed metres: 300 m is about
// 977.7257 mbar, shown with six digits. An elevation outside -811.03 to 5476.4 m empties it and
// withdraws OK.
TEST_F(BaroEntryTest, AnElevationDerivesThePressureOrEmptiesItOutOfRange)
{
    Baro& d = Open();
    Control<QAbstractButton>(d, Baro::kElevationModeRadio)->click();
    EXPECT_EQ(sensors.GetInt(QStringLiteral("UseBaroType"), 1), 0);
    EXPECT_FALSE(Control<QWidget>(d, Baro::kPressureEdit)->isEnabled());

    Type(d, Baro::kElevationEdit, "300");
    EXPECT_EQ(Text(d, Baro::kPressureEdit), QStringLiteral("977.726"));
    EXPECT_TRUE(OkEnabled(d));

    Type(d, Baro::kElevationEdit, "6000");
    EXPECT_EQ(Text(d, Baro::kPressureEdit), QString());
    EXPECT_FALSE(OkEnabled(d));

    Type(d, Baro::kElevationEdit, "-300");
    EXPECT_EQ(Text(d, Baro::kElevationEdit), QStringLiteral("-300"));
    EXPECT_TRUE(OkEnabled(d));
    Control<QAbstractButton>(d, kIdOk)->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // The result is a pressure in millibars also when metres were entered, and it can still be
    // read after the dialog has closed.
    EXPECT_NEAR(d.GetBaroValue(), PressureFromElevation(-300.0), 1e-6);
    EXPECT_FALSE(d.IsPowerOnDefault());
}

// 6000 m lies above the limit, so the pressure field is empty when the mode changes. The click
// rewrites the elevation with six digits, as 6000.00, and does not fill in a pressure.
TEST_F(BaroEntryTest, TheStoredEntryModeIsTakenUpAndAPressureModeClickRefillsTheElevation)
{
    ASSERT_TRUE(sensors.WriteInt(QStringLiteral("UseBaroType"), 0));
    Baro& d = Open();
    EXPECT_TRUE(Control<QAbstractButton>(d, Baro::kElevationModeRadio)->isChecked());
    Type(d, Baro::kElevationEdit, "6000");
    Control<QAbstractButton>(d, Baro::kPressureModeRadio)->click();
    EXPECT_EQ(sensors.GetInt(QStringLiteral("UseBaroType"), 0), 1);
    EXPECT_EQ(Text(d, Baro::kElevationEdit), QStringLiteral("6000.00"));
    // The pressure text stays empty until typed: OK waits for it.
    EXPECT_FALSE(OkEnabled(d));
    Type(d, Baro::kPressureEdit, "1000");
    EXPECT_TRUE(OkEnabled(d));
}

// Choosing another unit does not convert the text: 1013.25 is now read as PSI, about 69861 mbar
// and far above the limit, so the elevation empties. A value handed to a new dialog is converted,
// and 1013.25 mbar appears as 14.6959 PSI.
TEST_F(BaroEntryTest, AnotherPressureUnitReadsTheSameDigitsInIt)
{
    Baro& d = Open();
    const QString millibarRange = Text(d, Baro::kPressureRangeLabel);
    QTest::keyClick(Control<QComboBox>(d, Baro::kPressureUnitCombo), Qt::Key_Home); // PSI
    EXPECT_EQ(Text(d, Baro::kPressureEdit), QStringLiteral("1013.25"));
    EXPECT_EQ(Text(d, Baro::kElevationEdit), QString());
    EXPECT_FALSE(OkEnabled(d));
    EXPECT_NE(Text(d, Baro::kPressureRangeLabel), millibarRange);
    EXPECT_TRUE(Text(d, Baro::kPressureRangeLabel).endsWith(ToQString(GetUnitAbbreviation(17)) + u')'));
    EXPECT_EQ(sensors.GetInt(QStringLiteral("LastBaroUnitsId"), 0), 17);
    // The value is given out though it is out of range; the disabled OK is what holds it back. The
    // factor is rounded to six digits, which puts the product off by a few hundredths.
    EXPECT_NEAR(d.GetBaroValue(), 1013.25 * 68.9476, 0.5);

    // A fresh dialog starts in PSI.
    Baro& again = Open();
    EXPECT_EQ(Control<QComboBox>(again, Baro::kPressureUnitCombo)->currentIndex(), 0);
    EXPECT_EQ(Text(again, Baro::kPressureEdit), QStringLiteral("14.6959"));
}

// A refused minus leaves the selected 1013.25 in place. Of nine digits the ninth is dropped, and
// the remaining 12345678 mbar is a readable number beyond the limit.
TEST_F(BaroEntryTest, AMinusIsRefusedForAPressureAndTheDigitsAreLimited)
{
    Baro& d = Open();
    Type(d, Baro::kPressureEdit, "-");
    EXPECT_EQ(Text(d, Baro::kPressureEdit), QStringLiteral("1013.25"));
    Type(d, Baro::kPressureEdit, "123456789");
    EXPECT_EQ(Text(d, Baro::kPressureEdit), QStringLiteral("12345678"));
    EXPECT_FALSE(OkEnabled(d));
    EXPECT_EQ(Text(d, Baro::kElevationEdit), QString());
}

// Unit 26 is not among the entries of the list. The list then shows no choice, yet the unit
// governs the range text and stays in the profile instead of giving way to a default.
TEST_F(BaroEntryTest, AStoredUnitOutsideTheListSelectsNothingButIsUsed)
{
    ASSERT_TRUE(sensors.WriteInt(QStringLiteral("LastBaroUnitsId"), 26));
    Baro& d = Open();
    EXPECT_EQ(Control<QComboBox>(d, Baro::kPressureUnitCombo)->currentIndex(), -1);
    EXPECT_TRUE(
        Text(d, Baro::kPressureRangeLabel).endsWith(u' ' + ToQString(GetUnitAbbreviation(26)) + u')'));
    EXPECT_EQ(sensors.GetInt(QStringLiteral("LastBaroUnitsId"), 0), 26);
}

// In a language with a decimal comma the dialog shows its numbers with the comma, reads a comma or a
// point, and lets Backspace shorten the text it wrote.
TEST_F(BaroEntryTest, TheLanguagesDecimalCommaIsShownAndBothSignsAreRead)
{
    // Set before the dialog opens, because the number and range texts are written then. The sign
    // is not tied to the dialog, so the test puts the point back itself.
    SetCrtDecimalSeparator(u',');
    Baro& d = Open();
    EXPECT_EQ(Text(d, Baro::kPressureEdit), QStringLiteral("1013,25"));
    EXPECT_EQ(Text(d, Baro::kElevationRangeLabel), QStringLiteral("(-811,03 to 5476,4 m)"));
    EXPECT_EQ(Text(d, Baro::kPressureRangeLabel), QStringLiteral("(506,68 to 1114,5 mBar)"));
    auto* pressure = Control<QLineEdit>(d, Baro::kPressureEdit);
    // The field opens with its text selected. Without dropping the selection, Backspace would
    // delete the whole number and not its last digit.
    pressure->end(false);
    QTest::keyClick(pressure, Qt::Key_Backspace);
    EXPECT_EQ(Text(d, Baro::kPressureEdit), QStringLiteral("1013,2"));
    for (const char* typed : {"1000,5", "1000.5"}) {
        Type(d, Baro::kPressureEdit, typed);
        EXPECT_EQ(Text(d, Baro::kPressureEdit), QString::fromLatin1(typed));
        EXPECT_TRUE(OkEnabled(d)) << typed;
        EXPECT_DOUBLE_EQ(d.GetBaroValue(), 1000.5) << typed;
    }
    Control<QAbstractButton>(d, kIdOk)->click();
    SetCrtDecimalSeparator(u'.');
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(d.GetBaroValue(), 1000.5);
}

TEST_F(BaroEntryTest, OkWaitsForAnElevationWithinItsLimitsAfterTheModeChanges)
{
    // A pressure out of range leaves no elevation: choosing the elevation mode then offers nothing.
    struct Case
    {
        const char* name;
        std::function<void(Baro&)> enter;
    };
    // 5 mbar lies below the limit of 506.68, and 1013.25 read as PSI lies far above the upper one,
    // so both ends are covered.
    const Case cases[] = {
        {"FiveMillibars", [this](Baro& d) { Type(d, Baro::kPressureEdit, "5"); }},
        {"MillibarsReadAsPsi",
         [this](Baro& d) { QTest::keyClick(Control<QComboBox>(d, Baro::kPressureUnitCombo), Qt::Key_Home); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew in each round, since the round before has left the elevation mode in the
        // profile and a unit chosen there would stay too.
        ASSERT_TRUE(sensors.WriteInt(QStringLiteral("UseBaroType"), 1));
        ASSERT_TRUE(sensors.WriteInt(QStringLiteral("LastBaroUnitsId"), 21));
        Baro& d = Open();
        c.enter(d);
        EXPECT_EQ(Text(d, Baro::kElevationEdit), QString());
        Control<QAbstractButton>(d, Baro::kElevationModeRadio)->click();
        EXPECT_FALSE(OkEnabled(d));
        Type(d, Baro::kElevationEdit, "300");
        EXPECT_TRUE(OkEnabled(d));
        EXPECT_NEAR(d.GetBaroValue(), PressureFromElevation(300.0), 1e-6);
    }
}

// In the elevation mode, as a German user types: a sign or a decimal sign alone is no 0 m: the pressure
// stays empty and OK is not offered; a whole number with the comma is read.
TEST_F(BaroEntryTest, AnElevationThatIsNotWhollyANumberIsRefused)
{
    SetCrtDecimalSeparator(u',');
    ASSERT_TRUE(sensors.WriteInt(QStringLiteral("UseBaroType"), 0));
    Baro& d = Open();
    Control<QAbstractButton>(d, Baro::kElevationModeRadio)->click();
    struct Case
    {
        const char* typed;
        bool ok;
    };
    // A text without a digit is no number. The derived pressure must then be empty and not the
    // 1013.25 mbar that belongs to 0 m.
    for (const Case& c : {Case{"-", false}, Case{",", false}, Case{".", false}, Case{"-,", false},
                          Case{"-12,5", true}, Case{"300", true}}) {
        SCOPED_TRACE(c.typed);
        Type(d, Baro::kElevationEdit, c.typed);
        EXPECT_EQ(OkEnabled(d), c.ok);
        EXPECT_EQ(Text(d, Baro::kPressureEdit).isEmpty(), !c.ok);
    }
    // Typed again, since the loop ends with 300 in the field. The value is taken while the comma
    // is still the sign in force.
    Type(d, Baro::kElevationEdit, "-12,5");
    const double pressure = d.GetBaroValue();
    SetCrtDecimalSeparator(u'.');
    EXPECT_NEAR(pressure, PressureFromElevation(-12.5), 1e-6);
}

TEST_F(BaroEntryTest, TorrAndAtmospheresShowTheirLimitsInTheirOwnUnit)
{
    struct Case
    {
        uint16_t unit;
        const char* range;
    };
    // The limits are worked out per unit and then brought to five digits: 835.98 Torr is about
    // 1114.55 mbar, while the 1114.5 of the millibar text would give 835.94.
    for (const Case& c : {Case{26, "(380.04 to 835.98 Torr)"}, Case{27, "(0.50005 to 1.1 atm)"}}) {
        SCOPED_TRACE(c.unit);
        ASSERT_TRUE(sensors.WriteInt(QStringLiteral("LastBaroUnitsId"), c.unit));
        Baro& d = Open();
        EXPECT_EQ(Text(d, Baro::kPressureRangeLabel), QString::fromLatin1(c.range));
        EXPECT_TRUE(OkEnabled(d));
        // The given pressure is 760 Torr or 1 atm, and it comes back in millibars whatever unit is
        // shown.
        EXPECT_NEAR(d.GetBaroValue(), 1013.25, 1e-6);
    }
}

class SalinityEntryTest : public EntryDialogTest
{
};

TEST_F(SalinityEntryTest, OkIsOfferedForZeroToFortyTwo)
{
    Salinity d;
    d.SetSalinityValue(35.0);
    d.show();
    EXPECT_EQ(Text(d, Salinity::kRangeLabel), QStringLiteral("(0 to 42 PSU)"));
    EXPECT_EQ(Text(d, Salinity::kSalinityEdit), QStringLiteral("35.0000"));
    EXPECT_TRUE(OkEnabled(d));
    struct Case
    {
        const char* typed;
        const char* shown;
        bool ok;
    };
    // The order of the cases matters: the minus is refused, so the 0 of the case before it stays
    // and OK with it. 42 itself is accepted, 42.5 is shown but not accepted, and of eleven digits
    // the last is dropped.
    for (const Case c :
         {Case{"42", "42", true}, Case{"42.5", "42.5", false}, Case{"", "", false}, Case{"0", "0", true},
          Case{"-", "0", true}, Case{"12345678901", "1234567890", false}}) {
        Type(d, Salinity::kSalinityEdit, c.typed);
        EXPECT_EQ(Text(d, Salinity::kSalinityEdit), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_EQ(OkEnabled(d), c.ok) << c.typed;
    }
    Type(d, Salinity::kSalinityEdit, "12.5");
    Control<QAbstractButton>(d, Salinity::kPowerOnDefaultCheck)->click();
    Control<QAbstractButton>(d, kIdOk)->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(d.GetSalinityValue(), 12.5);
    EXPECT_TRUE(d.IsPowerOnDefault());
}

TEST_F(SalinityEntryTest, TheLanguagesDecimalCommaIsShownAndBothSignsAreRead)
{
    SetCrtDecimalSeparator(u',');
    Salinity d;
    d.SetSalinityValue(35.0);
    d.show();
    EXPECT_EQ(Text(d, Salinity::kSalinityEdit), QStringLiteral("35,0000"));
    auto* edit = Control<QLineEdit>(d, Salinity::kSalinityEdit);
    edit->end(false);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(Text(d, Salinity::kSalinityEdit), QStringLiteral("35,000"));
    for (const char* typed : {"12,5", "12.5"}) {
        Type(d, Salinity::kSalinityEdit, typed);
        EXPECT_EQ(Text(d, Salinity::kSalinityEdit), QString::fromLatin1(typed));
        EXPECT_TRUE(OkEnabled(d)) << typed;
    }
    Control<QAbstractButton>(d, kIdOk)->click();
    SetCrtDecimalSeparator(u'.');
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(d.GetSalinityValue(), 12.5);
}

// Both entries end with the same foot: the power-on default box counts with OK, not with Cancel.
TEST_F(EntryDialogTest, ThePowerOnDefaultBoxCountsWithOkAndNotWithCancel)
{
    using Entry = std::unique_ptr<CDlgPopupEditValueBase>;
    // The barometric dialog needs InitDialog after its value and the salinity dialog does not, so
    // each has its own preparation.
    const std::function<Entry()> entries[] = {
        [] {
            auto baro = std::make_unique<Baro>();
            baro->SetBaroValue(1013.25);
            baro->InitDialog();
            return Entry(std::move(baro));
        },
        [] {
            auto salinity = std::make_unique<Salinity>();
            salinity->SetSalinityValue(35.0);
            return Entry(std::move(salinity));
        },
    };
    for (const auto& open : entries) {
        for (const bool ok : {true, false}) {
            const Entry d = open();
            d->show();
            SCOPED_TRACE(d->windowTitle().toStdString() + (ok ? " OK" : " Cancel"));
            Control<QAbstractButton>(*d, CDlgPopupEditValueBase::kPowerOnDefaultCheck)->click();
            Control<QAbstractButton>(*d, ok ? kIdOk : kIdCancel)->click();
            EXPECT_EQ(d->result(), ok ? QDialog::Accepted : QDialog::Rejected);
            // The box was ticked both times; after Cancel it must read as not set.
            EXPECT_EQ(d->IsPowerOnDefault(), ok);
        }
    }
}

} // namespace
