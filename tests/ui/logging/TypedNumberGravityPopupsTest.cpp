// Numbers typed in English, French, German and Russian into the fixed-density and dynamic-gravity
// popups of the level set-up, read back from the stored level record: the language's decimal sign and
// "." are both read, anything that is not wholly a number or lies outside the field's range gets the
// field's message and leaves the record as it was.

#include "controls/CLabel.h"
#include "controls/ControlIds.h"
#include "device/Catalogue.h"
#include "foundation/DecimalSign.h"
#include "foundation/TextFormat.h"
#include "sitedb/CLogConfigurationData_s.h"
#include "sitedb/MessageTexts.h"
#include "sitedb/UnitsAndTimes.h"
#include "support/ScopedLanguage.h"
#include "support/qt/ModalDialogDriver.h"
#include "support/qt/RecordingPromptSink.h"
#include "ui/logging/CDlgWizardLogSetupConversionAdvanced.h"
#include "ui/logging/CDlgWizardLogSetupDynamicSpGravity.h"
#include "ui/logging/GravityCoordinateFields.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>

#include <functional>

namespace typed_number_gravity_popups {

using ConversionPopup = CDlgWizardLogSetupConversionAdvanced;
using DynamicPopup = CDlgWizardLogSetupDynamicSpGravity;
using Coordinates = GravityCoordinateFields;

// One typed field of a popup: where it is, a text in range ("<whole><sign><fraction>"), the value that
// reaches the record, one text beyond the range, and its two messages.
struct TypedField
{
    const char* name;
    int edit;
    const char* whole;
    const char* fraction;
    double value;
    const char* outsideWhole;
    const char* outsideFraction;
    uint32_t invalidText;
    std::function<std::u16string()> rangeText;
};

QString WithSign(const TestLanguage& language, const char* whole, const char* fraction)
{
    return QString::fromLatin1(whole) + QChar(language.sign) + QString::fromLatin1(fraction);
}

std::u16string Formatted(uint32_t id, double low, double high)
{
    return FormatTextOf(LoadMessageText(id).View(), low, high);
}

const TypedField kLatitude{"latitude", Coordinates::kLatitudeEdit, "45", "25", 45.25, "90", "5", 911, [] {
                               return Formatted(889, 0.0, 90.0);
                           }};
const TypedField kElevation{"elevation", Coordinates::kElevationEdit, "7", "25", 7.25, "30000", "5", 678, [] {
                                return Formatted(890, Coordinates::kLowestElevationFeet,
                                                 Coordinates::kHighestElevationFeet);
                            }};
const TypedField kDensity{"density", ConversionPopup::kDensityEdit,          "1", "25", 1.25, "2", "5",
                          677,       [] { return Formatted(888, 0.5, 2.0); }};

CLogConfigurationData_s LevelRecord()
{
    CLogConfigurationData_s config;
    config.site.name = u"";
    config.levelSetup.advancedLatitude = 10.0;
    config.levelSetup.advancedElevation = 100.0;
    config.levelSetup.advancedElevationUnitId = Coordinates::kFeet;
    config.levelSetup.advancedDensity = 1.0f;
    config.levelSetup.specificGravity = 0.5f;
    config.levelSetup.dynamicSpecificGravityFactor = 0.5f;
    return config;
}

double Stored(const CLevelConfigurationData_s& record, const TypedField& field)
{
    if (field.edit == Coordinates::kLatitudeEdit) {
        return record.advancedLatitude;
    }
    return field.edit == Coordinates::kElevationEdit ? record.advancedElevation : record.advancedDensity;
}

std::u16string BoxText(const RecordingPromptSink& prompts)
{
    return prompts.Boxes().empty() ? std::u16string() : std::u16string(prompts.Boxes().back().text.View());
}

// Types every text of the table into the field of the popup, each refused one followed by OK; then the
// in-range text and OK. The record is checked after each refusal and at the end.
template <typename Popup>
void CheckTypedField(const TypedField& field,
                     const std::function<void(const CLevelConfigurationData_s&)>& stored)
{
    for (const TestLanguage& language : kTestLanguages) {
        SCOPED_TRACE(language.name);
        const ScopedLanguage scoped(language);
        const std::u16string invalid(LoadMessageText(field.invalidText).View());
        struct Refused
        {
            QString text;
            std::u16string box;
        };
        const Refused refusedTexts[] = {
            {"7,2,5", invalid},
            {"7x", invalid},
            {"", invalid},
            {"1,000.5", invalid},
            {WithSign(language, field.outsideWhole, field.outsideFraction), field.rangeText()}};
        const QString inRange[] = {WithSign(language, field.whole, field.fraction),
                                   QString::fromLatin1(field.whole) + '.' +
                                       QString::fromLatin1(field.fraction)};
        for (const QString& typed : inRange) {
            RecordingPromptSink prompts;
            CLogConfigurationData_s config = LevelRecord();
            const CLevelConfigurationData_s before = config.levelSetup;
            Popup popup;
            popup.SetWizardConfig(&config);
            ModalDialogDriver<Popup> driver([&](Popup& shown) {
                QLineEdit* edit = FindControl<QLineEdit>(&shown, field.edit);
                for (const Refused& refused : refusedTexts) {
                    edit->setText(refused.text);
                    const std::size_t boxes = prompts.Boxes().size();
                    FindControl<QAbstractButton>(&shown, kIdOk)->click();
                    EXPECT_TRUE(shown.isVisible()) << refused.text.toStdString();
                    EXPECT_EQ(prompts.Boxes().size(), boxes + 1) << refused.text.toStdString();
                    EXPECT_EQ(BoxText(prompts), refused.box) << refused.text.toStdString();
                    EXPECT_EQ(Stored(config.levelSetup, field), Stored(before, field))
                        << refused.text.toStdString();
                }
                edit->setText(typed);
                FindControl<QAbstractButton>(&shown, kIdOk)->click();
                if (shown.isVisible()) {
                    shown.reject();
                }
            });
            EXPECT_EQ(popup.exec(), QDialog::Accepted) << typed.toStdString();
            EXPECT_TRUE(driver.Acted());
            EXPECT_EQ(prompts.Boxes().size(), std::size(refusedTexts)) << typed.toStdString();
            EXPECT_NEAR(Stored(config.levelSetup, field), field.value, 1e-6) << typed.toStdString();
            stored(config.levelSetup);
        }
    }
}

TEST(TypedNumberGravityPopups, TheFixedDensityPopupReadsEachFieldInTheLanguagesSignAndRefusesEveryOtherText)
{
    for (const TypedField& field : {kDensity, kLatitude, kElevation}) {
        SCOPED_TRACE(field.name);
        CheckTypedField<ConversionPopup>(field, [](const CLevelConfigurationData_s& record) {
            double metres = record.advancedElevation;
            ConvertLengthUnits(&metres, Coordinates::kFeet, Coordinates::kMetres);
            EXPECT_FLOAT_EQ(record.specificGravity,
                            static_cast<float>(record.advancedDensity *
                                               GetLocalGravityFactor(metres, record.advancedLatitude)));
        });
    }
}

TEST(TypedNumberGravityPopups, TheDynamicGravityPopupReadsEachFieldInTheLanguagesSignAndRefusesEveryOtherText)
{
    for (const TypedField& field : {kLatitude, kElevation}) {
        SCOPED_TRACE(field.name);
        CheckTypedField<DynamicPopup>(field, [](const CLevelConfigurationData_s& record) {
            double metres = record.advancedElevation;
            ConvertLengthUnits(&metres, Coordinates::kFeet, Coordinates::kMetres);
            // The factor the popup showed (six decimals) is the one stored.
            EXPECT_NEAR(record.dynamicSpecificGravityFactor,
                        GetLocalGravityFactor(metres, record.advancedLatitude), 1e-6);
        });
    }
}

// Shows the popup over the level record, lets `look` read what it shows, and closes it.
template <class Popup>
void LookAtPopup(CLogConfigurationData_s& config, const std::function<void(Popup&)>& look)
{
    Popup popup;
    popup.SetWizardConfig(&config);
    ModalDialogDriver<Popup> driver([&](Popup& shown) {
        look(shown);
        shown.reject();
    });
    popup.exec();
    EXPECT_TRUE(driver.Acted());
}

// The popup shows its factor and the factor's range in one sign, the language's.
TEST(TypedNumberGravityPopups, TheDynamicGravityPopupShowsItsFactorAndRangeInTheLanguagesSign)
{
    for (const TestLanguage& language : kTestLanguages) {
        SCOPED_TRACE(language.name);
        const ScopedLanguage scoped(language);
        RecordingPromptSink prompts;
        CLogConfigurationData_s config = LevelRecord();
        QString factor;
        QString range;
        LookAtPopup<DynamicPopup>(config, [&](DynamicPopup& shown) {
            factor = FindControl<QLineEdit>(&shown, DynamicPopup::kFactorEdit)->text();
            range = FindControl<CLabel>(&shown, DynamicPopup::kFactorRangeLabel)->text();
        });
        double metres = config.levelSetup.advancedElevation;
        ConvertLengthUnits(&metres, Coordinates::kFeet, Coordinates::kMetres);
        EXPECT_EQ(factor.toStdU16String(), FormatTextOf(u"%1.6f", GetLocalGravityFactor(metres, 10.0)));
        EXPECT_EQ(range.toStdU16String(), FormatTextOf(u"(%.1f - %.1f)", 0.9, 1.1));
        EXPECT_TRUE(range.contains(QChar(language.sign))) << range.toStdString();
    }
}

// The density range the table writes with "." shows in the language's sign, as the elevation range does.
TEST(TypedNumberGravityPopups, TheFixedDensityPopupShowsItsDensityRangeInTheLanguagesSign)
{
    for (const TestLanguage& language : kTestLanguages) {
        SCOPED_TRACE(language.name);
        const ScopedLanguage scoped(language);
        RecordingPromptSink prompts;
        CLogConfigurationData_s config = LevelRecord();
        QString density;
        LookAtPopup<ConversionPopup>(config, [&](ConversionPopup& shown) {
            density = FindControl<CLabel>(&shown, ConversionPopup::kDensityLabel)->text();
        });
        const QString range = QString::fromStdU16String(FormatTextOf(u"(%.1f - %.1f)", 0.5, 2.0));
        EXPECT_TRUE(density.endsWith(range)) << density.toStdString();
    }
}

} // namespace typed_number_gravity_popups
