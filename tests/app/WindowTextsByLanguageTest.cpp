// Texts of the windows in the languages the program speaks, where they stood in English: the program's
// own literals (the pH/ORP choices, the barometer range), rows their language's table keeps in English
// (the general settings, the barometer label), and two buttons that read alike (sensor set-up).
#include "AppTestSupport.h"

#include "app/CMainFrame.h"
#include "app/LanguageSelection.h"
#include "controls/ControlIds.h"
#include "services/ISettings.h"
#include "ui/calibration/CDlgWizFrame_CalOlvar.h"
#include "ui/calibration/CDlgWizFrame_CalPHORP.h"
#include "ui/calibration/CDlgWizPage_CalOlvarStep2_Baro.h"
#include "ui/calibration/CDlgWizPage_CalPHORPSelect.h"
#include "ui/preferences/CDlgPopupSettingsOther.h"
#include "ui/setup/CDlgPopupSensorSetup.h"

#include <QAbstractButton>
#include <QLabel>

#include <functional>
#include <string>

namespace {

enum class ShownWindow
{
    PHORPSelect,
    OxygenBarometer,
    GeneralSettings,
    SensorSetup,
};

struct WindowTextCase
{
    const char* what;
    uint32_t localeId;
    ShownWindow window;
    int controlId;
    const char* shown;
};

const WindowTextCase kWindowTextCases[] = {
    {"pH choice", 1031, ShownWindow::PHORPSelect, CDlgWizPage_CalPHORPSelect::kPHRadio, "pH kalibrieren"},
    {"ORP choice", 1049, ShownWindow::PHORPSelect, CDlgWizPage_CalPHORPSelect::kORPRadio, "Калибровать ORP"},
    {"pH choice", 1041, ShownWindow::PHORPSelect, CDlgWizPage_CalPHORPSelect::kPHRadio, "pH を校正"},
    {"ORP choice", 1036, ShownWindow::PHORPSelect, CDlgWizPage_CalPHORPSelect::kORPRadio, "Étalonner l'ORP"},
    {"barometer range", 1031, ShownWindow::OxygenBarometer, CDlgWizPage_CalOlvarStep2_Baro::kPressureRange,
     "(506,68 bis 1114,5 mBar)"},
    {"barometer label", 1041, ShownWindow::OxygenBarometer, 2149, "気圧:"},
    {"clock prompt", 1036, ShownWindow::GeneralSettings, CDlgPopupSettingsOther::kClockCheck,
     "Demander si l'horloge n'est pas synchronisée à la connexion"},
    {"large font", 1036, ShownWindow::GeneralSettings, CDlgPopupSettingsOther::kLargeFontCheck,
     "Grande police pour la liste des journaux/capteurs"},
    {"large font", 1031, ShownWindow::GeneralSettings, CDlgPopupSettingsOther::kLargeFontCheck,
     "Große Schrift für Log-/Sensorliste"},
    {"set", 1041, ShownWindow::SensorSetup, CDlgPopupSensorSetup::kSetButton, "設定"},
    {"configure", 1041, ShownWindow::SensorSetup, CDlgPopupSensorSetup::kConfigureButton, "構成..."},
};

class WindowTextsByLanguageTest : public AppFixture
{
protected:
    void TearDown() override { ApplyLanguage(0); }

    // The control's text in the window, shown as the program shows it.
    static QString ShownText(CVelmoraApp& app, ShownWindow window, int controlId)
    {
        CMainFrame& frame = *app.GetMainFrame();
        // The control is looked for on the page shown: the pages of a wizard use the same ids.
        const auto textOf = [controlId](QWidget& shown, QWidget* page) {
            shown.show();
            QWidget* control = page ? FindControl<QWidget>(page, controlId) : nullptr;
            if (auto* label = qobject_cast<QLabel*>(control)) {
                return label->text();
            }
            auto* button = qobject_cast<QAbstractButton*>(control);
            return button ? button->text() : QStringLiteral("<no control>");
        };
        switch (window) {
        case ShownWindow::PHORPSelect: {
            CDlgWizFrame_CalPHORP wizard(app.Vesk(), &frame);
            wizard.AttachSensor(nullptr);
            return textOf(wizard, &wizard.SelectPage());
        }
        case ShownWindow::OxygenBarometer: {
            CDlgWizFrame_CalOlvar wizard(app.Vesk(), &frame);
            wizard.AttachSensor(nullptr);
            wizard.show();
            for (int index = 0; wizard.SetActivePageByIndex(index, kWizardForward); ++index) {
                if (wizard.GetActivePage() == &wizard.Step2()) {
                    return textOf(wizard, &wizard.Step2());
                }
            }
            return QStringLiteral("<no barometer page>");
        }
        case ShownWindow::GeneralSettings: {
            CDlgPopupSettingsOther dialog(*app.Settings(), &frame);
            return textOf(dialog, &dialog);
        }
        case ShownWindow::SensorSetup: {
            CDlgPopupSensorSetup dialog(app.Vesk(), &frame);
            return textOf(dialog, &dialog);
        }
        }
        return {};
    }
};

TEST_F(WindowTextsByLanguageTest, TextsLeftInEnglishReadInTheLanguage)
{
    for (const WindowTextCase& c : kWindowTextCases) {
        SetLocaleId(c.localeId);
        CVelmoraApp app(LockFolder());
        m_boxes.QueueAnswers({kMessageBoxIdNo});
        ASSERT_TRUE(app.InitInstance()) << c.what;
        ASSERT_NE(app.GetMainFrame(), nullptr);
        EXPECT_EQ(ShownText(app, c.window, c.controlId).toStdString(), std::string(c.shown))
            << c.what << " in " << c.localeId;
        app.ExitInstance();
    }
}

} // namespace
