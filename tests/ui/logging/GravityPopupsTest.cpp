// The two gravity popups of the level set-up: the specific gravity of a fixed density at the site, and
// the local gravitational factor of a dynamic density, with their checks and units.

#include "controls/CComboBoxExt.h"
#include "controls/CLabel.h"
#include "controls/ControlIds.h"
#include "sitedb/CLogConfigurationData_s.h"
#include "support/qt/ModalDialogDriver.h"
#include "support/qt/RecordingPromptSink.h"
#include "ui/logging/CDlgWizardLogSetupConversionAdvanced.h"
#include "ui/logging/CDlgWizardLogSetupDynamicSpGravity.h"
#include "ui/logging/GravityCoordinateFields.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

#include <functional>

namespace {

using ConversionPopup = CDlgWizardLogSetupConversionAdvanced;
using DynamicPopup = CDlgWizardLogSetupDynamicSpGravity;
using Coordinates = GravityCoordinateFields;

QLineEdit* PopupEdit(QWidget& dialog, int id)
{
    return FindControl<QLineEdit>(&dialog, id);
}

// setText replaces the whole text at once and passes by any validator or key handling, so texts
// such as "x" or "-1" reach the popup's own checks unchanged. It still emits textChanged, which a
// popup can follow to recompute.
void TypeInPopup(QWidget& dialog, int id, const char* text)
{
    PopupEdit(dialog, id)->setText(QString::fromUtf8(text));
}

// Qt emits activated only when a user picks an entry, never for a selection made in code, so the
// signal is emitted by hand here. Without it a slot that listens to activated would not learn of
// the choice.
void ChooseInPopup(QWidget& dialog, int comboId, intptr_t data)
{
    auto* combo = FindControl<CComboBoxExt>(&dialog, comboId);
    combo->SelectByItemData(data);
    emit combo->activated(combo->currentIndex());
}

// A click on OK does not have to close the popup: when a check fails it stays open with a box
// shown, and the caller can correct a field and click again.
void ClickPopupOk(QWidget& dialog)
{
    FindControl<QAbstractButton>(&dialog, kIdOk)->click();
}

// Runs the popup over the configuration; the action works it and closes it when it stays open.
template <typename Popup>
int RunPopup(CLogConfigurationData_s& config, const std::function<void(Popup&)>& action)
{
    Popup popup;
    popup.SetWizardConfig(&config);
    // The driver must stand before exec(), because exec() returns only once the popup has closed,
    // so the action has to run from within its event loop. The popup is rejected only while it is
    // still visible: after an accepted OK it is already hidden, and a second close would spoil the
    // result that the test compares.
    ModalDialogDriver<Popup> driver([&](Popup& shown) {
        action(shown);
        if (shown.isVisible()) {
            shown.reject();
        }
    });
    const int result = popup.exec();
    // Without this check a popup that closed before the action ran would let every expectation
    // inside the action be skipped unnoticed.
    EXPECT_TRUE(driver.Acted());
    return result;
}

// A record with its elevation in feet and a density of 1, so the specific gravity computed from it
// equals the gravity factor of the site. A negative latitude stands for the southern hemisphere.
// Fields not set here keep the defaults of the record, and some tests rely on that.
CLogConfigurationData_s LevelAtLatitude(double latitude, double elevation)
{
    CLogConfigurationData_s config;
    config.site.name = u"";
    config.levelSetup.advancedLatitude = latitude;
    config.levelSetup.advancedElevation = elevation;
    config.levelSetup.advancedElevationUnitId = Coordinates::kFeet;
    config.levelSetup.advancedDensity = 1.0f;
    return config;
}

QString PopupBoxText(const RecordingPromptSink& prompts, size_t index)
{
    // at() throws on an index past the last box, so a prompt that never came fails the test
    // instead of reading beyond the vector.
    return QString::fromStdU16String(std::u16string(prompts.Boxes().at(index).text.View()));
}

} // namespace

TEST(GravityPopups, ConversionStoresTheSpecificGravityOfTheDensityAtTheSite)
{
    RecordingPromptSink prompts;
    CLogConfigurationData_s config = LevelAtLatitude(45.0, 1000.0);
    QString shownLatitude, shownElevation;
    const int result = RunPopup<ConversionPopup>(config, [&](ConversionPopup& popup) {
        shownLatitude = PopupEdit(popup, Coordinates::kLatitudeEdit)->text();
        shownElevation = PopupEdit(popup, Coordinates::kElevationEdit)->text();
        ClickPopupOk(popup);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(shownLatitude, "45.0000000000");
    EXPECT_EQ(shownElevation, "1000.00000000");
    // With density 1 this is the bare factor of the site: 0.999855 is also what the dynamic popup
    // shows for latitude 45 and 1000 feet. The text form compares the six decimals that matter and
    // not the float's last bits.
    EXPECT_EQ(QString::asprintf("%1.6f", config.levelSetup.specificGravity), "0.999855");
    EXPECT_EQ(config.levelSetup.advancedLatitude, 45.0);
    EXPECT_EQ(config.levelSetup.advancedElevationUnitId, Coordinates::kFeet);
    EXPECT_TRUE(prompts.Boxes().empty());
}

TEST(GravityPopups, DynamicFactorFollowsTheTypedCoordinates)
{
    struct Case
    {
        const char* latitude;
        const char* elevationFeet;
        const char* factor;
    };
    // The rows vary one coordinate at a time: at sea level the factor grows from 0.997320 at the
    // equator to 1.002594 at the pole, and 1000 feet of height at latitude 45 lower it from
    // 0.999951 to 0.999855. The last row also stays in the fields for the steps after the loop, so
    // a row added behind it changes what they must expect.
    const Case cases[] = {
        {"45", "0", "0.999951"}, {"0", "0", "0.997320"}, {"90", "0", "1.002594"}, {"45", "1000", "0.999855"}};
    RecordingPromptSink prompts;
    CLogConfigurationData_s config = LevelAtLatitude(0.0, 0.0);
    RunPopup<DynamicPopup>(config, [&](DynamicPopup& popup) {
        for (const Case& c : cases) {
            TypeInPopup(popup, Coordinates::kLatitudeEdit, c.latitude);
            TypeInPopup(popup, Coordinates::kElevationEdit, c.elevationFeet);
            EXPECT_EQ(PopupEdit(popup, DynamicPopup::kFactorEdit)->text(), c.factor)
                << c.latitude << " " << c.elevationFeet;
        }
        // Item data 1 is south. The factor depends on the size of the latitude alone, so it stays
        // at 0.999855, while the stored latitude below turns from 45 into -45.
        ChooseInPopup(popup, Coordinates::kHemisphereCombo, 1);
        EXPECT_EQ(PopupEdit(popup, DynamicPopup::kFactorEdit)->text(), "0.999855")
            << "the hemisphere changes nothing";
        ClickPopupOk(popup);
    });
    EXPECT_FLOAT_EQ(config.levelSetup.dynamicSpecificGravityFactor, 0.999855f);
    EXPECT_EQ(config.levelSetup.advancedLatitude, -45.0);
    EXPECT_EQ(config.levelSetup.advancedElevation, 1000.0);
    // LevelAtLatitude sets no specific gravity, so this is the value the record started with: OK
    // in this popup stores the factor and the coordinates only.
    EXPECT_EQ(config.levelSetup.specificGravity, 0.999f) << "the page sets the specific gravity";
}

TEST(GravityPopups, MetresConvertTheBoundsThatTheRangeBoxNames)
{
    RecordingPromptSink prompts;
    CLogConfigurationData_s config = LevelAtLatitude(10.0, 0.0);
    QString label;
    const int result = RunPopup<ConversionPopup>(config, [&](ConversionPopup& popup) {
        // The unit is chosen before anything is typed, so the bounds are already in metres when OK
        // checks them: -4000 feet × 0.3048 = -1219.2 and 30000 feet × 0.3048 = 9144.
        ChooseInPopup(popup, Coordinates::kUnitCombo, Coordinates::kMetres);
        label = FindControl<CLabel>(&popup, ConversionPopup::kElevationLabel)->text();
        // One hundredth above the upper bound is refused and leaves the popup open; the bound
        // itself then passes, so the range includes its ends.
        TypeInPopup(popup, Coordinates::kElevationEdit, "9144.01");
        ClickPopupOk(popup);
        EXPECT_TRUE(popup.isVisible());
        TypeInPopup(popup, Coordinates::kElevationEdit, "9144");
        ClickPopupOk(popup);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(label, "Elevation (-1219.2 - 9144.0)");
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(PopupBoxText(prompts, 0), "Please enter a Elevation value between -1219.20 and 9144.00");
    EXPECT_EQ(prompts.Boxes()[0].style & kMessageBoxIconMask, 0u);
    EXPECT_EQ(config.levelSetup.advancedElevationUnitId, Coordinates::kMetres);
    // The elevation is stored as typed, in the unit stored beside it, and is not turned back into
    // feet.
    EXPECT_EQ(config.levelSetup.advancedElevation, 9144.0);
}

TEST(GravityPopups, ConversionChecksInOrderAndCancelKeepsTheRecord)
{
    struct Case
    {
        const char* density;
        const char* latitude;
        const char* elevation;
        const char* box;
        uint32_t icon;
    };
    // Each row expects just one box. The first three hold a text that is no valid number, with a
    // negative density counted among them, and get the warning icon. The others break a range and
    // get no icon. Row four breaks both density and latitude and must name the density; rows five
    // and six put the earlier fields on their upper bounds, 2 and 90, to show that these pass.
    const Case cases[] = {
        {"-1", "10", "0", "Invalid Input\nEnter valid decimal value for Density.", kMessageBoxIconWarning},
        {"1", "10", "x", "Invalid Input\nEnter valid decimal value for Elevation.", kMessageBoxIconWarning},
        {"1", "", "0", "Invalid Input\nEnter valid decimal value for Latitude.", kMessageBoxIconWarning},
        {"2.01", "91", "0", "Please enter a Density value between 0.5 and 2.0", 0},
        {"2", "91", "0", "Please enter a Latitude value between 0.0 and 90.0", 0},
        {"2", "90", "-4000.5", "Please enter a Elevation value between -4000.00 and 30000.00", 0},
    };
    for (const Case& c : cases) {
        RecordingPromptSink prompts;
        CLogConfigurationData_s config = LevelAtLatitude(10.0, 0.0);
        const CLevelConfigurationData_s before = config.levelSetup;
        const int result = RunPopup<ConversionPopup>(config, [&](ConversionPopup& popup) {
            TypeInPopup(popup, ConversionPopup::kDensityEdit, c.density);
            TypeInPopup(popup, Coordinates::kLatitudeEdit, c.latitude);
            TypeInPopup(popup, Coordinates::kElevationEdit, c.elevation);
            ClickPopupOk(popup);
            // Return comes after the refused OK. If it acted as OK, a second box would break the
            // count below; if it closed the popup, isVisible() would fail.
            QTest::keyClick(&popup, Qt::Key_Return);
            EXPECT_TRUE(popup.isVisible()) << "Enter does nothing";
        });
        // No row gets past the checks, so the popup is still open when the action ends and
        // RunPopup rejects it. The record must then hold what it held before, typed density
        // included.
        EXPECT_EQ(result, QDialog::Rejected);
        ASSERT_EQ(prompts.Boxes().size(), 1u) << c.box;
        EXPECT_EQ(PopupBoxText(prompts, 0), c.box);
        EXPECT_EQ(prompts.Boxes()[0].style & kMessageBoxIconMask, c.icon) << c.box;
        EXPECT_EQ(config.levelSetup.specificGravity, before.specificGravity);
        EXPECT_EQ(config.levelSetup.advancedDensity, before.advancedDensity);
    }
}

TEST(GravityPopups, SouthernLatitudeShowsPositiveWithSouthAndEnterIsOkInTheDynamicPopup)
{
    RecordingPromptSink prompts;
    CLogConfigurationData_s config = LevelAtLatitude(-30.5, 12.0);
    QString shown;
    intptr_t hemisphere = -1;
    const int result = RunPopup<DynamicPopup>(config, [&](DynamicPopup& popup) {
        shown = PopupEdit(popup, Coordinates::kLatitudeEdit)->text();
        hemisphere = FindControl<CComboBoxExt>(&popup, Coordinates::kHemisphereCombo)->GetSelectedItemData();
        // The key goes to the edit that a user would be typing in and has to reach OK from there.
        // The action clicks nothing, so an accepted result can only come from this key.
        QTest::keyClick(PopupEdit(popup, Coordinates::kLatitudeEdit), Qt::Key_Return);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(shown, "30.5000000000");
    EXPECT_EQ(hemisphere, 1);
    // The sign is split off for display and put back on OK: -30.5 shows as 30.5 with south
    // selected and is stored as -30.5 again.
    EXPECT_EQ(config.levelSetup.advancedLatitude, -30.5);
    EXPECT_TRUE(prompts.Boxes().empty());
}
