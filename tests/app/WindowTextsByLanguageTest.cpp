// Texts of the windows in the languages the program speaks, where they stood in English: the program's
// own literals (the pH/ORP choices, the barometer range), rows their language's table keeps in English
// (the general settings, the barometer label), and two buttons that read alike (sensor set-up); the
// captions of the level diagram and the warning of a second start.
#include "AppTestSupport.h"

#include "app/CMainFrame.h"
#include "app/InstanceGuard.h"
#include "app/LanguageSelection.h"
#include "controls/CImageExt.h"
#include "controls/ControlIds.h"
#include "controls/LevelModeDiagram.h"
#include "services/ISettings.h"
#include "ui/calibration/CDlgWizFrame_CalOlvar.h"
#include "ui/calibration/CDlgWizFrame_CalPHORP.h"
#include "ui/calibration/CDlgWizPage_CalOlvarStep2_Baro.h"
#include "ui/calibration/CDlgWizPage_CalPHORPSelect.h"
#include "ui/preferences/CDlgPopupSettingsOther.h"
#include "ui/setup/CDlgPopupSensorSetup.h"

#include <QAbstractButton>
#include <QLabel>

#include <algorithm>
#include <functional>
#include <string>

namespace {

// Selects the window that ShownText builds. Each value has its own case there; a value without one
// would fall out of the switch and give an empty text.
enum class ShownWindow
{
    PHORPSelect,
    OxygenBarometer,
    GeneralSettings,
    SensorSetup,
};

// One control's text in one language: the program is started under localeId, the window is built,
// and the control's text must equal shown.
struct WindowTextCase
{
    // Goes into the failure message only. Rows share it ("pH choice" stands twice), so the message
    // adds the locale id.
    const char* what;
    uint32_t localeId;
    ShownWindow window;
    // Looked up on the page shown only, so the id has to be unique within that page, not within
    // the whole wizard.
    int controlId;
    const char* shown;
};

// The expected texts are UTF-8 and are compared byte for byte, blanks and punctuation included:
// the Japanese barometer label must bring its colon, and the German range its decimal commas.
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
    // Runs even after a failed ASSERT has cut a test short, so the last locale of a loop is not
    // left standing for the next test.
    void TearDown() override { ApplyLanguage(0); }

    // The control's text in the window, shown as the program shows it.
    static QString ShownText(CVelmoraApp& app, ShownWindow window, int controlId)
    {
        // A reference to the frame is taken, so the caller checks first that GetMainFrame() is not
        // null.
        CMainFrame& frame = *app.GetMainFrame();
        // The control is looked for on the page shown: the pages of a wizard use the same ids.
        const auto textOf = [controlId](QWidget& shown, QWidget* page) {
            // The window is shown before its control is read, so the text is the one standing
            // after any work done on showing. The text is returned as a QString of its own and
            // outlives the window, which is destroyed when its case ends.
            shown.show();
            QWidget* control = page ? FindControl<QWidget>(page, controlId) : nullptr;
            if (auto* label = qobject_cast<QLabel*>(control)) {
                return label->text();
            }
            // QAbstractButton covers radio buttons, check boxes and push buttons alike. A missing
            // control, or one of another kind, gives a marker text that matches no row, so the
            // comparison fails with a readable reason instead of a crash.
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
            // The wizard runs without a sensor; only the captions of its pages are wanted here.
            wizard.AttachSensor(nullptr);
            wizard.show();
            // Steps forward page by page until the barometer page is the active one, and reads its
            // text while it is shown. The loop ends when SetActivePageByIndex refuses an index, so
            // a wizard that never makes Step2 active ends in the marker text below rather than in
            // an endless loop.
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
        // Reached only by a value that has no case above.
        return {};
    }
};

TEST_F(WindowTextsByLanguageTest, TextsLeftInEnglishReadInTheLanguage)
{
    for (const WindowTextCase& c : kWindowTextCases) {
        // The locale is set before the program is built and started, so InitInstance already runs
        // under it. Each row gets a program of its own, closed by ExitInstance before the next row
        // starts another.
        SetLocaleId(c.localeId);
        CVelmoraApp app(LockFolder());
        m_boxes.QueueAnswers({kMessageBoxIdNo});
        // A failed start ends the whole test and leaves the later rows unread, while a wrong text
        // below is only noted and the loop goes on.
        ASSERT_TRUE(app.InitInstance()) << c.what;
        ASSERT_NE(app.GetMainFrame(), nullptr);
        EXPECT_EQ(ShownText(app, c.window, c.controlId).toStdString(), std::string(c.shown))
            << c.what << " in " << c.localeId;
        app.ExitInstance();
    }
}

// The caption of the depth to water on the level diagram, where the language's table keeps it in English.
struct DiagramCaptionCase
{
    uint32_t localeId;
    const char* shown;
};

// The 1033 row expects the English caption itself, so the texts of the other rows are shown not to
// displace it.
const DiagramCaptionCase kDepthToWaterCaptions[] = {
    {1031, "Wasserstandstiefe (DTW)"},     {1049, "Глубина до воды (DTW)"},
    {1040, "Profondità dell'acqua (DTW)"}, {3082, "Profundidad hasta el agua (DTW)"},
    {1033, "Depth to Water (DTW)"},
};

TEST_F(WindowTextsByLanguageTest, TheLevelDiagramsCaptionsReadInTheLanguage)
{
    constexpr int kDepthToWaterMode = 4;
    for (const DiagramCaptionCase& c : kDepthToWaterCaptions) {
        SetLocaleId(c.localeId);
        CVelmoraApp app(LockFolder());
        m_boxes.QueueAnswers({kMessageBoxIdNo});
        ASSERT_TRUE(app.InitInstance()) << c.localeId;
        QWidget page;
        // Owned by page, which deletes it at the end of each round. The page is declared after the
        // program and is therefore destroyed before it.
        auto* diagram = new CImageExt(&page);
        ShowLevelModeDiagram(diagram, kDepthToWaterMode);
        std::vector<std::string> captions;
        for (const CImageLabel& label : diagram->GetLabels()) {
            captions.push_back(label.m_text.toStdString());
        }
        // The caption is searched for among all the labels, so neither its place nor the number of
        // other captions matters. On failure the captions found are printed.
        EXPECT_NE(std::find(captions.begin(), captions.end(), std::string(c.shown)), captions.end())
            << c.localeId << ": " << testing::PrintToString(captions);
        app.ExitInstance();
    }
}

// A second start while the program runs is told in the language the program speaks.
TEST_F(WindowTextsByLanguageTest, TheWarningOfASecondStartReadsInTheLanguage)
{
    // Each text is the whole message, so the product name and the sentence around it are checked
    // together.
    const std::pair<uint32_t, const char*> cases[] = {
        {1030, "En anden forekomst af Velmora\u00ae 5 Plus kører allerede."},
        {1031, "Eine andere Instanz von Velmora\u00ae 5 Plus wird bereits ausgeführt."},
        {1049, "Другой экземпляр Velmora\u00ae 5 Plus уже запущен."},
        {1033, "Another instance of Velmora\u00ae 5 Plus is already running."},
    };
    for (const auto& [localeId, shown] : cases) {
        SetLocaleId(localeId);
        // Stands for the program already running: it takes the lock in the same folder that the
        // program below is given, so InitInstance finds the folder taken and returns false.
        InstanceGuard running;
        ASSERT_EQ(running.Acquire(LockFolder()), InstanceState::Alone);
        // Made anew in each round, so the count of one message below holds for this start alone.
        // It has to exist before InitInstance puts up the warning.
        RecordingMessageSink boxes;
        CVelmoraApp app(LockFolder());
        EXPECT_FALSE(app.InitInstance());
        ASSERT_EQ(boxes.Requests().size(), 1u) << localeId;
        EXPECT_EQ(boxes.Requests()[0].text.ToUtf8(), std::string(shown)) << localeId;
        // Gives the lock back, or the next round's Acquire would not report Alone.
        running.Release();
    }
}

} // namespace
