// The alarm set-up dialog over the real instrument facade: the limit check of each side, the settings
// kept per sensor while the user moves between sensors, and OK writing every sensor back.
#include "ProbeSetupFixture.h"

#include "support/ScopedLanguage.h"

#include "support/qt/ModalDialogDriver.h"
#include "ui/setup/CDlgPopupSetupAlarmConfiguration.h"

#include <QCheckBox>
#include <QLineEdit>

#include <cmath>
#include <functional>
#include <limits>

namespace {

using Alarm = CDlgPopupSetupAlarmConfiguration;

TEST(AlarmLimits, ALowResetLiesAtOrAboveItsSetPointAndAHighResetAtOrBelow)
{
    struct Case
    {
        Alarm::Side side;
        float setPoint, reset;
        bool inOrder;
    };
    for (const Case& c : {Case{Alarm::kLowWarning, 5, 4, false}, Case{Alarm::kLowWarning, 5, 5, true},
                          Case{Alarm::kLowWarning, 5, 6, true}, Case{Alarm::kHighAlarm, 10, 11, false},
                          Case{Alarm::kHighAlarm, 10, 10, true}, Case{Alarm::kLowAlarm, 2, 1, false},
                          Case{Alarm::kHighWarning, 8, 9, false}}) {
        EXPECT_EQ(Alarm::LimitsInOrder(c.side, c.setPoint, c.reset), c.inOrder)
            << c.side << ": " << c.setPoint << " / " << c.reset;
    }
}

class AlarmSetupTest : public ProbeSetupTest
{
protected:
    // Type 1 with a second sensor on port 2.
    void ServeTwoSensors()
    {
        velsim::InstrumentDescription desc = Instrument();
        velsim::SensorDescription second = desc.sensors.at(0);
        second.port = 2;
        second.serial += 1;
        desc.sensors.push_back(second);
        ServeOnPtyWith(desc);
    }

    // Runs a new dialog, acts on it while it is up; its result.
    int RunDialog(const std::function<void(Alarm&)>& act)
    {
        Alarm dialog(facade);
        ModalDialogDriver<Alarm> driver([&](Alarm& shown) { act(shown); });
        const int result = dialog.exec();
        EXPECT_TRUE(driver.Acted());
        return result;
    }

    static QLineEdit* Edit(Alarm& d, int id) { return FindControl<QLineEdit>(&d, id); }
    static void Enable(Alarm& d, Alarm::Side side, const QString& setPoint, const QString& reset)
    {
        auto* box = FindControl<QCheckBox>(&d, Alarm::kSides[side].enableBox);
        if (!box->isChecked()) {
            box->click();
        }
        Edit(d, Alarm::kSides[side].setPointEdit)->setText(setPoint);
        Edit(d, Alarm::kSides[side].resetEdit)->setText(reset);
    }
    static void Disable(Alarm& d, Alarm::Side side)
    {
        auto* box = FindControl<QCheckBox>(&d, Alarm::kSides[side].enableBox);
        if (box->isChecked()) {
            box->click();
        }
    }
    static void PickSensor(Alarm& d, int index)
    {
        auto* list = FindControl<QComboBox>(&d, Alarm::kSensorList);
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
    static void ClickOk(Alarm& d) { FindControl<QAbstractButton>(&d, kIdOk)->click(); }

    struct Setup
    {
        uint32_t enableWord = 0;
        float values[8] = {};
    };
    Setup Read(uint16_t port)
    {
        Setup s;
        uint32_t unused = 0;
        EXPECT_EQ(facade.GetAlarmSetup(port, unused, unused, unused, s.enableWord, s.values), 0u);
        return s;
    }
};

TEST_F(AlarmSetupTest, AResetOnTheWrongSideShowsItsBoxAndADisabledSideIsNeitherComparedNorParsed)
{
    ServeTwoSensors();
    const int result = RunDialog([&](Alarm& d) {
        for (Alarm::Side side : {Alarm::kLowWarning, Alarm::kHighWarning, Alarm::kLowAlarm}) {
            Disable(d, side);
        }
        Enable(d, Alarm::kHighAlarm, "10", "11");
        Edit(d, Alarm::kSides[Alarm::kLowWarning].setPointEdit)->setText("not a number");
        ClickOk(d);
        EXPECT_TRUE(d.isVisible());
        Enable(d, Alarm::kLowWarning, "5", "4");
        Edit(d, Alarm::kSides[Alarm::kHighAlarm].resetEdit)->setText("10");
        ClickOk(d);
        EXPECT_TRUE(d.isVisible());
        Edit(d, Alarm::kSides[Alarm::kLowWarning].setPointEdit)->setText("abc");
        ClickOk(d);
        EXPECT_TRUE(d.isVisible());
        Disable(d, Alarm::kLowWarning);
        ClickOk(d);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Text(172), Text(169), "Please enter a number."}));
    const Setup written = Read(1);
    EXPECT_EQ(written.enableWord, 1u); // the high alarm alone
    EXPECT_EQ(written.values[6], 10.0f);
    EXPECT_EQ(written.values[7], 10.0f);
}

// Set points are typed with the language's decimal sign or "."; a text that is not wholly a number
// keeps the dialog with the prompt and writes nothing.
TEST_F(AlarmSetupTest, SetPointsAreReadInTheLanguagesSignAndEveryOtherTextIsRefused)
{
    ServeTwoSensors();
    for (const TestLanguage& language : kTestLanguages) {
        SCOPED_TRACE(language.name);
        const ScopedLanguage scoped(language);
        const QString sign(QChar(language.sign));
        for (const QString& decimal : {sign, QStringLiteral(".")}) {
            const int result = RunDialog([&](Alarm& d) {
                for (Alarm::Side side : {Alarm::kLowWarning, Alarm::kHighWarning, Alarm::kLowAlarm}) {
                    Disable(d, side);
                }
                for (const char* refused : {"7,2,5", "7x", ""}) {
                    Enable(d, Alarm::kHighAlarm, "25" + decimal + "5", QString::fromLatin1(refused));
                    const std::size_t boxes = BoxTexts().size();
                    ClickOk(d);
                    EXPECT_TRUE(d.isVisible()) << refused;
                    ASSERT_EQ(BoxTexts().size(), boxes + 1) << refused;
                    EXPECT_EQ(BoxTexts().back(), ShownProgramText(u"Please enter a number.")) << refused;
                }
                Enable(d, Alarm::kHighAlarm, "25" + decimal + "5", "24" + decimal + "5");
                ClickOk(d);
            });
            EXPECT_EQ(result, QDialog::Accepted);
            const Setup written = Read(1);
            EXPECT_FLOAT_EQ(written.values[6], 25.5f);
            EXPECT_FLOAT_EQ(written.values[7], 24.5f);
            // The next opening shows them in the language's sign.
            RunDialog([&](Alarm& d) {
                EXPECT_EQ(Edit(d, Alarm::kSides[Alarm::kHighAlarm].setPointEdit)->text(), "25" + sign + "5");
                d.reject();
            });
            ASSERT_EQ(facade.SetAlarmSetup(1, 0, 0, 0, 0, Setup().values), 0u);
        }
    }
}

TEST_F(AlarmSetupTest, EachSensorKeepsItsSettingsAndOkWritesThemToItsOwnPort)
{
    ServeTwoSensors();
    const Setup before2 = Read(2);
    const int result = RunDialog([&](Alarm& d) {
        Enable(d, Alarm::kLowWarning, "5", "6");
        PickSensor(d, 1);
        EXPECT_NE(Edit(d, Alarm::kSides[Alarm::kLowWarning].setPointEdit)->text(), QStringLiteral("5"));
        PickSensor(d, 0);
        EXPECT_TRUE(FindControl<QCheckBox>(&d, Alarm::kSides[Alarm::kLowWarning].enableBox)->isChecked());
        EXPECT_EQ(Edit(d, Alarm::kSides[Alarm::kLowWarning].setPointEdit)->text(), QStringLiteral("5"));
        EXPECT_EQ(Edit(d, Alarm::kSides[Alarm::kLowWarning].resetEdit)->text(), QStringLiteral("6"));
        // Bad limits keep the list on this sensor.
        Edit(d, Alarm::kSides[Alarm::kLowWarning].resetEdit)->setText("4");
        PickSensor(d, 1);
        EXPECT_EQ(FindControl<QComboBox>(&d, Alarm::kSensorList)->currentIndex(), 0);
        Edit(d, Alarm::kSides[Alarm::kLowWarning].resetEdit)->setText("6");
        ClickOk(d);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Text(169)});

    const Setup after1 = Read(1);
    EXPECT_NE(after1.enableWord & (1u << 2), 0u);
    EXPECT_EQ(after1.values[0], 5.0f);
    EXPECT_EQ(after1.values[1], 6.0f);
    const Setup after2 = Read(2);
    EXPECT_EQ(after2.enableWord, before2.enableWord);
    EXPECT_TRUE(std::equal(std::begin(after2.values), std::end(after2.values), std::begin(before2.values)));

    RunDialog([&](Alarm& d) {
        EXPECT_TRUE(FindControl<QCheckBox>(&d, Alarm::kSides[Alarm::kLowWarning].enableBox)->isChecked());
        EXPECT_EQ(Edit(d, Alarm::kSides[Alarm::kLowWarning].setPointEdit)->text(), QStringLiteral("5"));
        EXPECT_EQ(Edit(d, Alarm::kSides[Alarm::kLowWarning].resetEdit)->text(), QStringLiteral("6"));
        d.reject();
    });
}

TEST_F(AlarmSetupTest, AnInstrumentWithoutSensorsOpensEmptyAndOkWritesNothing)
{
    velsim::InstrumentDescription desc = Instrument();
    desc.sensors.clear();
    desc.logs.clear();
    ServeOnPtyWith(desc);
    const int result = RunDialog([&](Alarm& d) {
        EXPECT_EQ(FindControl<QComboBox>(&d, Alarm::kSensorList)->count(), 0);
        ClickOk(d);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(BoxTexts().empty());
}

} // namespace

TEST_F(AlarmSetupTest, LimitsNeverSetShowEmptyAndOkKeepsThemUnset)
{
    ServeOnPtyWith(Instrument());
    // The instrument holds its limits never set: the largest or the lowest float.
    const Setup before = Read(1);
    const float unset = std::numeric_limits<float>::max();
    int unsetCount = 0;
    for (float value : before.values) {
        unsetCount += std::abs(value) == unset ? 1 : 0;
    }
    ASSERT_GT(unsetCount, 0) << before.values[0];
    const int result = RunDialog([&](Alarm& d) {
        for (int side = 0; side < Alarm::kSideCount; ++side) {
            const int edits[] = {Alarm::kSides[side].setPointEdit, Alarm::kSides[side].resetEdit};
            for (int row = 0; row < 2; ++row) {
                const float value = before.values[2 * side + row];
                const QString shown = std::abs(value) == unset ? QString() : QString::asprintf("%g", double(value));
                EXPECT_EQ(Edit(d, edits[row])->text(), shown) << edits[row];
            }
        }
        ClickOk(d);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    const Setup written = Read(1);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(written.values[i], before.values[i]) << i;
    }
}
