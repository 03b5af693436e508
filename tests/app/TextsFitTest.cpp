// Every window that the screenshots show, in each language the program speaks: no label, button, check
// box, radio button, combo box item, tab or column header has a text wider than its room; and no text
// stays English where the language's tables translate it. One test per language (so that CTest runs them
// side by side); each builds every window of the list once, lays it out and measures.
#include "AppTestSupport.h"

#include "app/CAboutDlg.h"
#include "app/CMainFrame.h"
#include "app/CVelmoraView.h"
#include "app/LanguageSelection.h"
#include "controls/BitmapResources.h"
#include "controls/CBitmapButtonEx.h"
#include "controls/CDpiTools.h"
#include "controls/CImageExt.h"
#include "controls/CListCtrlEx.h"
#include "controls/ControlIds.h"
#include "controls/PopupSkin.h"
#include "foundation/CDynArray.h"
#include "services/GraphTemplate.h"
#include "services/ILocationMaster.h"
#include "services/ISettings.h"
#include "sitedb/CLevelConfigurationData_s.h"
#include "sitedb/CLocationNote.h"
#include "sitedb/COleDateTime.h"
#include "support/qt/EnglishTexts.h"
#include "support/qt/ModalDialogDriver.h"
#include "support/qt/TextFit.h"
#include "ui/calibration/CDlgMainCalibrate.h"
#include "ui/calibration/CDlgWizFrame_CalConductivity.h"
#include "ui/calibration/CDlgWizFrame_CalOlvar.h"
#include "ui/calibration/CDlgWizFrame_CalPHORP.h"
#include "ui/calibration/CDlgWizardCalibrateBase.h"
#include "ui/calibration/CDlgWizardCalibratePressure.h"
#include "ui/home/CDlgMainHome.h"
#include "ui/home/CDlgPopupDefaultGraphParameterSettings.h"
#include "ui/home/CDlgPopupDefaultRealTimeGraphParameterSettings.h"
#include "ui/logging/CDlgFileTransferProgressDisplay.h"
#include "ui/logging/CDlgMainLogging.h"
#include "ui/logging/CDlgPopupDownloadOptions.h"
#include "ui/logging/CDlgPopupLogNotes.h"
#include "ui/logging/CDlgPopupLoggingSummary.h"
#include "ui/logging/CDlgWizardLogSetupBase.h"
#include "ui/logging/CDlgWizardLogSetupConversionAdvanced.h"
#include "ui/logging/CDlgWizardLogSetupDynamicSpGravity.h"
#include "ui/logging/CDlgWizardLogSetupPage.h"
#include "ui/mydata/CDlgPanelMyDataRight.h"
#include "ui/mydata/CDlgPanelMyDataViewFormContainer.h"
#include "ui/mydata/CDlgPopUpSiteEdit.h"
#include "ui/mydata/CDlgPopUpSiteList.h"
#include "ui/mydata/CDlgPopupSiteNoteList.h"
#include "ui/mydata/CDlgPopupSiteNotes.h"
#include "ui/preferences/CDlgPopupCreateWorkingDirectory.h"
#include "ui/preferences/CDlgPopupSettingsBaudRate.h"
#include "ui/preferences/CDlgPopupSettingsComm.h"
#include "ui/preferences/CDlgPopupSettingsExports.h"
#include "ui/preferences/CDlgPopupSettingsOther.h"
#include "ui/preferences/CDlgPopupSettingsRealTimePreferences.h"
#include "ui/preferences/CDlgPopupUserFeedback.h"
#include "ui/preferences/CDlgStdCheckForAppUpdate.h"
#include "ui/setup/CDlgFirmwareUploadProgressDisplay.h"
#include "ui/setup/CDlgPopupDeviceCommunicationSettings.h"
#include "ui/setup/CDlgPopupDeviceFirmwareUpdate.h"
#include "ui/setup/CDlgPopupEditBaro.h"
#include "ui/setup/CDlgPopupEditSalinity.h"
#include "ui/setup/CDlgPopupSensorSetup.h"
#include "ui/setup/CDlgPopupSetupAlarmConfiguration.h"
#include "ui/setup/CDlgPopupSetupAnalog.h"
#include "ui/setup/CDlgPopupSetupSDI12.h"
#include "ui/setup/CDlgSearchForDevice.h"
#include "ui/setup/CDlgWizardLevelSetupBase.h"
// The Device Setup windows of the other instrument types.
#include "controls/ControlIds.h"
#include "services/CMVesk.h"
#include "ui/setup/CDlgPopUpDiagnostics.h"
#include "ui/setup/CDlgPopUpDiagnostics_OVR2.h"
#include "ui/setup/CDlgPopUpDiagnostics_Pellix.h"
#include "ui/setup/CDlgPopUpDiagnostics_Quenby.h"
#include "ui/setup/CDlgPopUpDiagnostics_Zephal.h"
#include "ui/setup/CDlgPopupDiagnostics_BTSK.h"
#include "ui/setup/CDlgPopupSensorAdditional.h"
#include "ui/setup/CDlgPopup_SensorSetup_Zephal.h"
#include "ui/setup/CDlgWizardLevelReferenceBase.h"
#include "ui/setup/CDlgWizardLevelSetupMeasurementMode.h"
#include "ui/setup/CDlgWizardSpConductivitySetup.h"
#include "ui/setup/CDlgWizardTdsSetupBase.h"

#include "Description.h"
#include "FaultPlan.h"
#include "InstrumentHost.h"
#include "SimServer.h"
#include "support/NoInterMessageGap.h"
#include "support/TestDataFolder.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QRadioButton>
#include <QStackedLayout>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The parameter of the tests below: one value makes one run through all the windows. WalkWindows
// sets the locale from it, and LanguageName turns it into the end of the test's name.
struct Language
{
    // Becomes part of a GoogleTest name, so it may hold only letters, digits and underscores and
    // must be unique within its suite; hence "ChineseSimplified" without a space.
    const char* name;
    // A Windows locale identifier in decimal, such as 1031 (0x0407) for German.
    uint32_t localeId;
};

// What the windows are made from: the program started in the language, a log in its working folder
// and, for the windows of an instrument, the test instrument connected.
struct Program
{
    // The references point into objects that WalkWindows owns. The program object lives in its
    // inner block, so nothing may keep a Program beyond that block.
    CVelmoraApp& app;
    CMainFrame& frame;
    ISettings& settings;
    QString log;
    // Checks add their failures here instead of stopping, so one run reports the troubles of every
    // window. The vector is declared outside the program's block and is still there after the
    // program has ended.
    std::vector<std::string>& findings;
    // What is looked for in each window.
    std::vector<std::string> (*measure)(const QWidget&) = &TextsThatDoNotFit;
    // Set by WalkWindows before each entry's check and put in front of the findings. It points at
    // the string literals of kWindows, so it needs no copy.
    const char* window = "";

    // Lays the window out as shown and records what the measure finds; nothing is painted.
    void Check(QWidget& shown)
    {
        // Showing activates the layouts and runs the show handlers. The layout requests they post
        // would otherwise wait for an event loop, and the measure would see the old geometry. Only
        // that event type is delivered below; other posted events, such as repaints, stay queued.
        shown.show();
        // Texts set while showing ask their layouts again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // The measure is a plain function that returns one text per fault, and none when all is
        // well. The window's name goes in front, as in "about: ...".
        for (const std::string& finding : measure(shown)) {
            findings.push_back(std::string(window) + ": " + finding);
        }
        // Hiding a QDialog also ends its running exec(). The modal checks below rely on this, so a
        // check that left the window open would block them.
        shown.hide();
    }
    void CheckPanel(int panelIndex)
    {
        // A panel is no window of its own: it is switched to inside the main window, and then the
        // whole frame is measured with it. If the switch is refused, that is the finding, and the
        // frame is not measured with the wrong panel.
        CVelmoraView& view = *frame.GetActiveView();
        if (!view.SwitchMainPanel(panelIndex)) {
            findings.push_back(std::string(window) + ": the panel cannot be shown");
            return;
        }
        Check(frame);
    }
};

// The Device Setup windows of the other instrument types ----------------------------------------------

// The test instrument of another type on a TCP port of its own while the object lives, the facade
// connected to it without the heartbeat; then the default instrument is connected again.
class OtherInstrument
{
public:
    // For an instrument just as its type's defaults describe it. A caller that needs other
    // contents, as CheckLogDownload does, changes a description first and uses the constructor
    // below.
    OtherInstrument(Program& program, uint16_t typeId)
        : OtherInstrument(program, velsim::InstrumentDescription::Defaults(typeId))
    {
    }
    // Failures are recorded and leave m_connected false; nothing is thrown. The object is complete
    // in either case, so its destructor always runs and goes back to the default instrument.
    OtherInstrument(Program& program, const velsim::InstrumentDescription& description) : m_program(program)
    {
        const uint16_t typeId = description.device.typeId;
        std::string error;
        // The instrument is installed before the server starts to serve it. If the installation
        // fails, the server is not started, and the error text comes from whichever step failed.
        if (!m_host.Install(description, error) || !m_server.Start({}, error)) {
            program.findings.push_back(std::string(program.window) + ": no instrument of type " +
                                       std::to_string(typeId) + ": " + error);
            return;
        }
        // A copy of which only the port is changed. The stored default connection stays as it is,
        // because the destructor needs it to find the way back.
        CConnectionParams connection = program.settings.GetDefaultConnection();
        connection.ipPort = m_server.Port();
        CMVesk& vesk = program.app.Vesk();
        // The same facade object serves both instruments, so the default one is let go before the
        // other is connected.
        vesk.Disconnect();
        m_connected = vesk.Connect(connection) == 0;
        vesk.StopHeartbeat();
        if (!m_connected) {
            program.findings.push_back(std::string(program.window) + ": type " + std::to_string(typeId) +
                                       " does not connect");
        }
    }
    // The order matters: the facade disconnects while the server still answers, then the server
    // stops, then the default instrument is connected again. Dialogs that use this instrument must
    // be declared after it, so that they are destroyed before their connection goes.
    ~OtherInstrument()
    {
        CMVesk& vesk = m_program.app.Vesk();
        vesk.Disconnect();
        m_server.Stop();
        // Later windows in the list count on the default instrument, so failing to get it back is
        // recorded here, under the window that caused it.
        if (vesk.Connect(m_program.settings.GetDefaultConnection()) != 0) {
            m_program.findings.push_back(std::string(m_program.window) + ": the default instrument is lost");
        }
    }
    // A copy would disconnect and reconnect a second time when it is destroyed.
    OtherInstrument(const OtherInstrument&) = delete;
    OtherInstrument& operator=(const OtherInstrument&) = delete;

    // Ask this before using Device(): after a failed start the facade may still hold the default
    // instrument, and after a failed connection none of this type.
    bool Connected() const { return m_connected; }
    std::shared_ptr<TWSystem::CDeviceComm> Device() const { return m_program.app.Vesk().GetDevice(); }
    velsim::InstrumentHost& Host() { return m_host; }

private:
    Program& m_program;
    // The host is built on the clock and the server on the host, so these three must stay in this
    // order. They are destroyed in reverse, the server first.
    velsim::SystemClock m_clock;
    velsim::InstrumentHost m_host{m_clock};
    velsim::SimServer m_server{m_host};
    // Stays false on the early return in the constructor; only a Connect that returns 0 sets it.
    bool m_connected = false;
};

// A family's diagnostics dialog on the connected instrument, opened as the Device Setup panel opens it.
template <class Dialog>
void CheckDiagnostics(Program& p, const std::shared_ptr<TWSystem::CDeviceComm>& device)
{
    Dialog dialog(&p.frame);
    // The device is attached before the dialog is initialised. The result is read as a signed
    // number: any value with the top bit set, such as 0x80000001, becomes negative and is a
    // failure, while 0 and positive codes such as 1 pass.
    if (static_cast<int32_t>(dialog.AttachDevice(device)) < 0 || !dialog.InitDialog()) {
        p.findings.push_back(std::string(p.window) + ": the dialog does not open");
        return;
    }
    p.Check(dialog);
}

template <class Dialog> void CheckDiagnosticsOn(Program& p, uint16_t typeId)
{
    // Lives until the end of the function, so the dialog inside CheckDiagnostics is gone before
    // the instrument is. If it does not connect, its constructor has already recorded why, and
    // nothing is added here.
    OtherInstrument instrument(p, typeId);
    if (instrument.Connected()) {
        CheckDiagnostics<Dialog>(p, instrument.Device());
    }
}

void CheckOpticalSettings(Program& p, OtherInstrument& instrument, uint16_t sensorTypeId)
{
    CDlgPopupSensorAdditional dialog(p.app.Vesk(), &p.frame);
    // The values are loaded for the given sensor type before InitDialog runs. If the load fails,
    // the dialog is not initialised at all.
    if (!dialog.LoadFromDevice(instrument.Device(), sensorTypeId) || !dialog.InitDialog()) {
        p.findings.push_back(std::string(p.window) + ": the settings do not open");
        return;
    }
    p.Check(dialog);
}

// Each unit of a list chosen in turn, for the range texts that follow it.
void CheckEveryUnit(Program& p, QWidget& dialog, int comboId)
{
    auto* combo = FindControl<QComboBox>(&dialog, comboId);
    for (int i = 0; combo && i < combo->count(); ++i) {
        combo->setCurrentIndex(i);
        // setCurrentIndex does not send activated, which Qt keeps for a choice made by the user.
        // It is sent by hand so that handlers connected to that signal run as well.
        emit combo->activated(i);
        p.Check(dialog);
    }
}

// ----------------------------------------------------------------------------------------------------

// Every page of a calibration wizard in turn; no sensor is attached, so its engine reads nothing.
template <class Wizard> void CheckWizardPages(Program& p)
{
    Wizard wizard(p.app.Vesk(), &p.frame);
    wizard.AttachSensor(nullptr);
    wizard.show();
    // The loop has no page count: it ends at the first index that SetActivePageByIndex refuses,
    // which is how it works for wizards of different lengths. Check hides the wizard after each
    // page and shows it again for the next.
    for (int index = 0; wizard.SetActivePageByIndex(index, kWizardForward); ++index) {
        p.Check(wizard);
    }
}

// The log set-up wizard's pages in the wizard, each filled as it is shown, for a log of a depth to water
// in feet; the level reference page in every level mode; then its two gravity popups.
void CheckLogWizard(Program& p)
{
    CDlgWizardLogSetupBase wizard(p.app.Vesk(), p.settings, CDlgWizardLogSetupBase::kNewLog, &p.frame);
    // The wizard is measured once as it opens, before the configuration below is filled in.
    p.Check(wizard);
    // A reference into the wizard, not a copy: what is set here is what its pages read when they
    // are updated. The wizard is declared before the two popups that are handed its address, so it
    // outlives them.
    CLogConfigurationData_s& config = wizard.Configuration();
    config.AddParameter({1, 4, 3, 4, 38});
    CLevelConfigurationData_s& level = config.levelSetup;
    level.measurementMode = 4;
    // The sub-category follows from the measurement mode. The two are set together here and in the
    // loop below; changing only one would leave the configuration contradicting itself.
    level.levelSubCategory = LevelModeToParameterId(4);
    auto* pages = wizard.findChild<QStackedLayout*>();
    if (!pages) {
        p.findings.push_back("the wizard has no pages");
        return;
    }
    const auto show = [&](QWidget* page) {
        // Pages of the wizard's own type are filled from the configuration before they come to the
        // front. The cast gives null for any other widget, which is then shown as it is.
        if (auto* wizardPage = qobject_cast<CDlgWizardLogSetupPage*>(page)) {
            wizardPage->UpdatePage(0);
        }
        // The page is set on the layout directly instead of through the Next button, so each page
        // can be reached whatever the steps before it hold.
        pages->setCurrentWidget(page);
        p.Check(wizard);
    };
    for (int i = 0; i < pages->count(); ++i) {
        show(pages->widget(i));
    }
    // Mode 4 is not in this list because the loop over all the pages has already shown the level
    // reference page with it. The last mode, 8, stays set for the two popups.
    for (const uint16_t mode : {3, 5, 6, 7, 8}) {
        level.measurementMode = mode;
        level.levelSubCategory = LevelModeToParameterId(mode);
        show(wizard.PageOfStep(kStepLevelReference));
    }
    wizard.hide();
    CDlgWizardLogSetupConversionAdvanced conversion(&p.frame);
    conversion.SetWizardConfig(&config);
    p.Check(conversion);
    CDlgWizardLogSetupDynamicSpGravity dynamic(&p.frame);
    dynamic.SetWizardConfig(&config);
    p.Check(dynamic);
}

// The download options in each mode and the transfer under way, its progress and estimate shown, over a
// test instrument whose log is long and whose answers are slow enough to watch it.
void CheckLogDownload(Program& p)
{
    velsim::InstrumentDescription description = velsim::InstrumentDescription::Defaults(1);
    // The generated rows make the log long enough for the transfer to be still running when its
    // estimate appears. The call to at() throws if the defaults describe no log.
    description.logs.at(0).generatedRows = 3000;
    OtherInstrument instrument(p, description);
    CDynArray<TWDirectoryRecord_s> directory;
    // The conditions are asked in this order so that the directory is read only from the
    // instrument made above, and its first record is used only if there is one.
    if (!instrument.Connected() || p.app.Vesk().ReadLogDirectory(directory, false) != 0 ||
        directory.GetCount() == 0) {
        p.findings.push_back(std::string(p.window) + ": no log to download");
        return;
    }
    const TWDirectoryRecord_s& record = directory[0];
    // These mode constants are also the control ids of the radio buttons, which is why FindControl
    // can look them up. Each mode gets a new dialog, so nothing chosen in one carries over into
    // the next.
    for (const int mode : {CDlgPopupDownloadOptions::kAllData, CDlgPopupDownloadOptions::kNewData,
                           CDlgPopupDownloadOptions::kInterval}) {
        CDlgPopupDownloadOptions options(p.app.Vesk(), p.settings, record.fileNumber, record, &p.frame);
        FindControl<QRadioButton>(&options, mode)->setChecked(true);
        p.Check(options);
    }
    velsim::FaultRule slow;
    std::string error;
    if (!velsim::FaultPlan::Parse("delay:100", slow, error)) {
        p.findings.push_back(error);
        return;
    }
    // The delay is added only now: connecting, reading the directory and opening the options above
    // have run at full speed, and only the transfer is slowed.
    instrument.Host().Faults().Add(slow);
    CDlgFileTransferProgressDisplay transfer(p.app.Vesk(), &p.frame);
    transfer.SetTransfer(record.fileNumber, 0, COleDateTime(1970, 1, 1, 0, 0, 0),
                         COleDateTime(2105, 12, 31, 23, 59, 59));
    // Set by the driver's callback while exec() runs and read after it returns.
    bool measured = false;
    // The driver has to exist before exec(), which does not return until the dialog closes; the
    // callback is the only place that can look at the running transfer.
    ModalDialogDriver<CDlgFileTransferProgressDisplay> driver([&](CDlgFileTransferProgressDisplay& shown) {
        auto* estimate = FindControl<QLabel>(&shown, CDlgFileTransferProgressDisplay::kEstimateText);
        // Ends when the estimate has a text, when the dialog closes or after 600 rounds, so a
        // transfer that never shows an estimate cannot hold the test for ever.
        for (int tick = 0; tick < 600 && shown.isVisible() && estimate->text().isEmpty(); ++tick) {
            // Waits for one more frame than have passed so far: after 12 frames, for the 13th.
            // Each round thus follows some progress of the transfer, or gives up after 5 seconds.
            instrument.Host().WaitForFrames(instrument.Host().Frames() + 1, std::chrono::seconds(5));
            // The callback does not return to the event loop between rounds, so the handler is
            // called directly instead of waiting for a timer event.
            shown.OnTransferTimer();
        }
        // The text is read again because the loop may also have ended by its limit or with a
        // closed dialog. Check hides the dialog, so the result is noted before it.
        measured = !estimate->text().isEmpty();
        if (measured) {
            p.Check(shown);
        }
        // The transfer is cancelled as the dialog goes.
        shown.done(QDialog::Rejected);
    });
    // As the download options do: no heartbeat reading waits for the instrument behind the transfer.
    p.app.Vesk().EnableHeartbeatPolling(false);
    transfer.exec();
    p.app.Vesk().EnableHeartbeatPolling(true);
    // Removed before the instrument's destructor disconnects, so that the end of the connection is
    // not slowed as the transfer was.
    instrument.Host().Faults().Clear();
    std::error_code ignored;
    // The overload with an error code does not throw, and a file that is already gone is no error,
    // so the clean-up cannot end the walk.
    std::filesystem::remove(transfer.GetTempFilePath().toStdString(), ignored);
    if (!measured) {
        p.findings.push_back(std::string(p.window) + ": the transfer showed no estimate");
    }
}

struct Window
{
    const char* name;
    // The first entry marked true makes WalkWindows connect, and the connection then stays for the
    // rest of the list. An entry marked false after that point still runs connected, so windows to
    // be measured offline must stand before the first true one.
    bool needsInstrument;
    // A plain function pointer, so the lambdas in the list cannot capture anything: all they need
    // reaches them through Program.
    void (*check)(Program&);
};

// The windows of tools/screenshots, in its order. A new window is one line here.
const Window kWindows[] = {
    {"main window", false, [](Program& p) { p.CheckPanel(kMyDataPanelIndex); }},
    {"about", false,
     [](Program& p) {
         CAboutDlg about(ReadSystemFacts(p.settings), &p.frame);
         p.Check(about);
     }},
    {"graph settings", false,
     [](Program& p) {
         CGraphStackProperties graphs;
         LoadDefaultGraphTemplate(&graphs);
         CDlgPopupDefaultGraphParameterSettings dialog(&p.frame);
         dialog.SetGraphProperties(graphs);
         p.Check(dialog);
     }},
    {"graph configuration", false,
     [](Program& p) {
         CGraphStackProperties graphs;
         LoadDefaultGraphTemplate(&graphs);
         CDlgPopupDefaultRealTimeGraphParameterSettings dialog(&p.frame);
         dialog.SetGraphProperties(graphs);
         p.Check(dialog);
     }},
    {"working directory", false,
     [](Program& p) {
         CDlgPopupCreateWorkingDirectory dialog(0, &p.frame);
         dialog.Create(&p.frame);
         p.Check(dialog);
     }},
    {"check for updates", false,
     [](Program& p) {
         CDlgStdCheckForAppUpdate dialog(&p.frame);
         p.Check(dialog);
     }},
    {"user feedback", false,
     [](Program& p) {
         CDlgPopupUserFeedback dialog(p.app.Vesk(), p.settings, &p.frame);
         dialog.InitControls();
         p.Check(dialog);
     }},
    {"log text and log graph", false,
     [](Program& p) {
         for (const int mode : {0, 1}) {
             // Stored before the pane is built, and a new pane is made for each mode.
             p.settings.SetDataLogViewMode(mode);
             CDlgPanelMyDataRight pane(p.app.Vesk(), p.settings);
             // Without a parent the pane is a window of its own, so it gets the size below instead
             // of one from the main window's layout.
             pane.Create(nullptr);
             pane.resize(1000, 700);
             pane.show();
             if (pane.SetLogPath(p.log) != 0 || pane.RefreshViews(1) != 0) {
                 p.findings.push_back("the log cannot be shown");
             }
             p.Check(pane);
         }
     }},
    {"connection, site and site group forms", false,
     [](Program& p) {
         CDlgPanelMyDataViewFormContainer forms;
         forms.resize(760, 560);
         forms.ShowConnectionForm(QString());
         p.Check(forms);
         forms.ShowSiteForm(0, QString());
         p.Check(forms);
         forms.ShowSiteGroupForm(QString());
         p.Check(forms);
     }},
    {"site edit", false,
     [](Program& p) {
         CDlgPopUpSiteEdit dialog(&p.frame, CDlgPopUpSiteEdit::kModeNew, QString());
         p.Check(dialog);
     }},
    {"site list", false,
     [](Program& p) {
         CDlgPopUpSiteList dialog(p.app.Vesk(), *p.app.LocationMaster(), CDlgPopUpSiteList::kModeManage,
                                  QString(), &p.frame);
         p.Check(dialog);
     }},
    {"site note", false,
     [](Program& p) {
         CDlgPopupSiteNotes dialog(&p.frame);
         dialog.SetSiteName(QStringLiteral("Default Site"));
         p.Check(dialog);
     }},
    {"site notes", false,
     [](Program& p) {
         // Stored notes of the site, of afternoon and morning times of day with wide digits.
         for (const COleDateTime& when :
              {COleDateTime(2026, 12, 24, 18, 43, 11), COleDateTime(2026, 9, 28, 8, 58, 48)}) {
             CLocationNote note;
             note.dateTime = when;
             note.text = u"Gauge 2,10";
             // The notes are filed under the same site name that the dialog is given below.
             if (p.app.LocationMaster()->AddSiteNote(u"Default Site", note) != 0) {
                 p.findings.push_back("site notes: the note is not stored");
             }
         }
         CDlgPopupSiteNoteList dialog(&p.frame);
         dialog.SetSiteName(QStringLiteral("Default Site"));
         // Exactly the two notes stored above: the site must start without notes, which holds as
         // long as each run has its own working folder and this entry runs once.
         if (dialog.List()->GetItemCount() != 2) {
             p.findings.push_back("site notes: the stored notes are not listed");
         }
         p.Check(dialog);
     }},
    {"comm settings", false,
     [](Program& p) {
         CDlgPopupSettingsComm dialog(p.app.Vesk(), p.settings, &p.frame);
         p.Check(dialog);
     }},
    {"baud rate", false,
     [](Program& p) {
         CDlgPopupSettingsBaudRate dialog(&p.frame);
         dialog.m_nBaudIndex = 1;
         p.Check(dialog);
     }},
    {"general settings", false,
     [](Program& p) {
         CDlgPopupSettingsOther dialog(p.settings, &p.frame);
         p.Check(dialog);
     }},
    {"data view settings", false,
     [](Program& p) {
         CDlgPopupSettingsExports dialog(p.settings, &p.frame);
         p.Check(dialog);
     }},
    {"home view settings", false,
     [](Program& p) {
         CDlgPopupSettingsRealTimePreferences dialog(p.settings, &p.frame);
         p.Check(dialog);
     }},
    {"main window connected", true, [](Program& p) { p.CheckPanel(kHomePanelIndex); }},
    {"logging panel, summary and notes", true,
     [](Program& p) {
         p.CheckPanel(kLoggingPanelIndex);
         auto* logging = qobject_cast<CDlgMainLogging*>(p.frame.GetActiveView()->Panel(kLoggingPanelIndex));
         if (!logging) {
             p.findings.push_back("no Logging panel");
             return;
         }
         // An empty log directory leaves out the summary only; the notes dialog is measured in any
         // case.
         if (logging->Directory().GetCount() > 0) {
             CDlgPopupLoggingSummary summary(logging->Directory()[0], &p.frame);
             p.Check(summary);
         }
         CDlgPopupLogNotes notes(p.app.Vesk(), &p.frame);
         p.Check(notes);
     }},
    {"device setup", true, [](Program& p) { p.CheckPanel(kDeviceSetupPanelIndex); }},
    {"device comm settings", true,
     [](Program& p) {
         CDlgPopupDeviceCommunicationSettings dialog(p.app.Vesk(), p.settings, &p.frame);
         p.Check(dialog);
     }},
    {"firmware update and its progress", true,
     [](Program& p) {
         CDlgPopupDeviceFirmwareUpdate firmware(p.app.Vesk(), &p.frame);
         p.Check(firmware);
         CDlgFirmwareUploadProgressDisplay upload(p.app.Vesk(), QString(), &p.frame);
         p.Check(upload);
     }},
    {"device search", true,
     [](Program& p) {
         CDlgSearchForDevice dialog(p.app.Vesk(), &p.frame);
         p.Check(dialog);
     }},
    {"alarm setup", true,
     [](Program& p) {
         CDlgPopupSetupAlarmConfiguration dialog(p.app.Vesk(), &p.frame);
         // A refusal of InitDialog is not a finding in this entry or in the analog and SDI-12
         // ones, unlike in the diagnostics checks: the dialog is just not measured.
         if (dialog.InitDialog()) {
             p.Check(dialog);
         }
     }},
    {"analog setup", true,
     [](Program& p) {
         CDlgPopupSetupAnalog dialog(p.app.Vesk(), &p.frame);
         if (dialog.InitDialog()) {
             p.Check(dialog);
         }
     }},
    {"SDI-12 setup", true,
     [](Program& p) {
         CDlgPopupSetupSDI12 dialog(p.app.Vesk(), &p.frame);
         if (dialog.InitDialog()) {
             p.Check(dialog);
         }
     }},
    {"barometric and salinity entry", false,
     [](Program& p) {
         CDlgPopupEditBaro baro(&p.frame);
         baro.SetBaroValue(1013.25);
         baro.InitDialog();
         p.Check(baro);
         CDlgPopupEditSalinity salinity(&p.frame);
         salinity.SetSalinityValue(35.0);
         p.Check(salinity);
     }},
    {"sensor panel", true, [](Program& p) { p.CheckPanel(kSensorPanelIndex); }},
    {"level set-up wizard and sensor set-up", true,
     [](Program& p) {
         CDlgWizardLevelSetupBase wizard(p.app.Vesk(), &p.frame);
         p.Check(wizard);
         CDlgPopupSensorSetup sensor(p.app.Vesk(), &p.frame);
         sensor.SetPortNumber(1);
         p.Check(sensor);
     }},
    // The Device Setup windows of the other instrument types, each served the test instrument it needs.
    {"level set-up wizard's reference and gravity steps, level reference", true,
     [](Program& p) {
         CDlgWizardLevelSetupBase wizard(p.app.Vesk(), &p.frame);
         wizard.show();
         // Pressed with click() instead of setChecked(), so that the handlers of clicked run as
         // they do for a user.
         FindControl<QAbstractButton>(&wizard.ModePage(),
                                      CDlgWizardLevelSetupMeasurementMode::kModeRadios[1].radioId)
             ->click();
         for (int step = 0; step < 2; ++step) {
             // Next is pressed before each measure, so the two rounds show the two steps after the
             // mode page. click() works here although Check has just hidden the wizard.
             FindControl<QAbstractButton>(&wizard, CDlgWizardLevelSetupBase::kNextButton)->click();
             p.Check(wizard);
         }
         CDlgWizardLevelReferenceBase reference(p.app.Vesk(), 0, &p.frame);
         p.Check(reference);
     }},
    {"logger diagnostics", true,
     [](Program& p) {
         // The same dialog twice: first on the default instrument, which is already connected,
         // then on one of type 6.
         CheckDiagnostics<CDlgPopUpDiagnostics_Pellix>(p, p.app.Vesk().GetDevice());
         CheckDiagnosticsOn<CDlgPopUpDiagnostics_Pellix>(p, 6);
     }},
    {"sonde diagnostics", true, [](Program& p) { CheckDiagnosticsOn<CDlgPopUpDiagnostics_OVR2>(p, 5); }},
    {"optical DO probe diagnostics", true,
     [](Program& p) { CheckDiagnosticsOn<CDlgPopUpDiagnostics_Zephal>(p, 12); }},
    {"control unit diagnostics", true,
     [](Program& p) { CheckDiagnosticsOn<CDlgPopUpDiagnostics_Quenby>(p, 0x8001); }},
    {"Bluetooth cable", true, [](Program& p) { CheckDiagnosticsOn<CDlgPopupDiagnostics_BTSK>(p, 13); }},
    {"multi-sensor sonde diagnostics, every page", true,
     [](Program& p) {
         // Declared before the dialog, so the dialog is destroyed first and the device it holds is
         // still connected then.
         OtherInstrument sonde(p, 18);
         CDlgPopUpDiagnostics dialog(&p.frame);
         // Here only a result of 0 counts as attached, which is stricter than CheckDiagnostics.
         // The device is attached before the dialog is created.
         if (!sonde.Connected() || dialog.AttachDevice(sonde.Device()) != 0 || !dialog.Create(&p.frame)) {
             p.findings.push_back("the paged diagnostics do not open");
             return;
         }
         for (const int page : {CDlgPopUpDiagnostics::kOlvarPage, CDlgPopUpDiagnostics::kConductivityPage,
                                CDlgPopUpDiagnostics::kLevelPage, CDlgPopUpDiagnostics::kPhOrpPage}) {
             dialog.ShowPage(page);
             p.Check(dialog);
         }
     }},
    {"optical DO settings and probe set-up", true,
     [](Program& p) {
         constexpr uint16_t kOxygenSensor = 42;
         constexpr uint16_t kPressureSensor = 32;
         {
             // The inner block ends the probe's life before the sonde is made. If both lived at
             // once, the probe's destructor would later act on a facade that had meanwhile been
             // given to the sonde.
             OtherInstrument probe(p, 12);
             if (probe.Connected()) {
                 CheckOpticalSettings(p, probe, kOxygenSensor);
                 CDlgPopup_SensorSetup_Zephal setup(p.app.Vesk(), &p.frame);
                 setup.InitDialog();
                 p.Check(setup);
             }
         }
         OtherInstrument sonde(p, 18);
         if (sonde.Connected()) {
             CheckOpticalSettings(p, sonde, kOxygenSensor);
             CheckOpticalSettings(p, sonde, kPressureSensor);
             CDlgPopupSensorSetup sensor(p.app.Vesk(), &p.frame);
             sensor.SetPortNumber(1);
             p.Check(sensor);
         }
     }},
    {"barometric entry in every unit", false,
     [](Program& p) {
         CDlgPopupEditBaro baro(&p.frame);
         baro.SetBaroValue(1013.25);
         baro.InitDialog();
         // The mode is clicked before its own unit list is walked, for pressure and then for
         // elevation, so each unit is measured in the mode it belongs to.
         FindControl<QAbstractButton>(&baro, CDlgPopupEditBaro::kPressureModeRadio)->click();
         CheckEveryUnit(p, baro, CDlgPopupEditBaro::kPressureUnitCombo);
         FindControl<QAbstractButton>(&baro, CDlgPopupEditBaro::kElevationModeRadio)->click();
         CheckEveryUnit(p, baro, CDlgPopupEditBaro::kElevationUnitCombo);
     }},
    {"TDS set-up and specific conductivity", true,
     [](Program& p) {
         {
             // The block puts the default instrument back before the conductivity window below is
             // opened.
             OtherInstrument sonde(p, 5);
             if (sonde.Connected()) {
                 CDlgWizardTdsSetupBase tds(p.app.Vesk(), &p.frame);
                 p.Check(tds);
                 CDlgPopupSensorSetup sensor(p.app.Vesk(), &p.frame);
                 sensor.SetPortNumber(1);
                 p.Check(sensor);
             }
         }
         CDlgWizardSpConductivitySetup conductivity;
         p.Check(conductivity);
     }},
    {"reference adjustment, calibration wizard selection and the calibration wizards", true,
     [](Program& p) {
         CVelmoraView& view = *p.frame.GetActiveView();
         view.SwitchMainPanel(kSensorPanelIndex);
         auto* panel = qobject_cast<CDlgMainCalibrate*>(view.Panel(kSensorPanelIndex));
         CSensor_s sensor;
         // Each condition needs the one before it: the panel must exist, its list must be read,
         // and only then can the first sensor be copied into the local variable. The wizard below
         // is handed that variable's address, so it must stay alive until the wizard is gone.
         if (!panel || !panel->RefreshSensorList() || !panel->GetSensorAt(0, sensor)) {
             p.findings.push_back("no sensor on the Sensor panel");
             return;
         }
         // The first row is selected before the selection wizard is built on this panel.
         panel->List().SelectItem(0);
         CDlgWizardCalibratePressure adjust(p.app.Vesk(), p.settings, &p.frame);
         adjust.SetSensor(&sensor);
         // Measured once it has read the instrument; hiding it ends it.
         ModalDialogDriver<CDlgWizardCalibratePressure> driver(
             [&](CDlgWizardCalibratePressure& d) { p.Check(d); });
         adjust.exec();
         // exec() can also return without the callback having run; without this question a window
         // that was never measured would look like one without findings.
         if (!driver.Acted()) {
             p.findings.push_back("the reference adjustment did not open");
         }
         CDlgWizardCalibrateBase selection(*panel, p.app.Vesk(), p.settings);
         p.Check(selection);
         CheckWizardPages<CDlgWizFrame_CalConductivity>(p);
         CheckWizardPages<CDlgWizFrame_CalPHORP>(p);
         CheckWizardPages<CDlgWizFrame_CalOlvar>(p);
     }},
    {"log set-up wizard pages and popups", true, CheckLogWizard},
    {"log download options and transfer", true, CheckLogDownload},
};

// Qt's warnings while the windows are made, for the one no window may give: a file opened without a name.
class FileNameWarnings
{
public:
    // Qt hands back the handler that was in place, which is kept to pass messages on and to be
    // restored. It is static because Qt takes a plain function, so only one of these objects may
    // live at a time: a second would record itself as the previous handler.
    FileNameWarnings() { s_previous = qInstallMessageHandler(&Record); }
    ~FileNameWarnings() { qInstallMessageHandler(s_previous); }
    static int& Count()
    {
        // One counter for the whole process, which outlasts the objects; WalkWindows therefore
        // sets it to zero before it starts.
        static int count = 0;
        return count;
    }

private:
    static void Record(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (message.contains(QStringLiteral("No file name specified"))) {
            ++Count();
        }
        // Counted or not, every message goes on to the earlier handler, so no output is lost while
        // this one is installed.
        if (s_previous) {
            s_previous(type, context, message);
        }
    }
    static inline QtMessageHandler s_previous = nullptr;
};

// Walks every window of the list with one measure per test. The instrument's server belongs to the
// fixture, not to the walk, so it outlives the program that connects to it.
class TextsFitTest : public AppFixture, public testing::WithParamInterface<Language>
{
protected:
    void TearDown() override
    {
        // The language is state of the whole process; a later test in the same process must not
        // start in this one's.
        ApplyLanguage(0);
        m_server.Stop();
    }

    // The log of the screenshots, filed in the working folder.
    QString CopyLog()
    {
        const std::filesystem::path log = m_workingFolder / "Site Data" / "Screens" / "reference.vml";
        // copy_file does not create missing folders, so they are made first. It also throws if the
        // target exists, so the log can be filed only once in a working folder. The copy keeps the
        // windows away from the test data itself.
        std::filesystem::create_directories(log.parent_path());
        std::filesystem::copy_file(TestDataFolder() / "logfile" / "reference.vml", log);
        return QString::fromStdString(log.string());
    }

    // The test instrument on a TCP port of 127.0.0.1, as the default connection.
    void ServeInstrument(ISettings& settings)
    {
        std::string error;
        // ASSERT_TRUE leaves the function with a plain return, which is why this function returns
        // nothing and takes the settings as a parameter.
        ASSERT_TRUE(m_host.Install(velsim::InstrumentDescription::Defaults(1), error)) << error;
        ASSERT_TRUE(m_server.Start({}, error)) << error;
        CConnectionParams connection = settings.GetDefaultConnection();
        connection.connectionMethod = kConnectionTcpIp;
        connection.ipAddress = u"127.0.0.1";
        // Read after the server has started, since only then is it known to be listening on its
        // port.
        connection.ipPort = m_server.Port();
        connection.transmissionModeIndex = 2;
        connection.deviceAddress = 1;
        connection.retryCount = 1;
        connection.defaultConnection = 1;
        // The settings are changed only here, once the copy is complete. OtherInstrument reads
        // this connection both to derive its own and to come back.
        ASSERT_TRUE(settings.SetDefaultConnection(connection));
    }

    // Every window of the list in the language, measured; the findings as one text.
    std::string WalkWindows(std::vector<std::string> (*measure)(const QWidget&))
    {
        // Set before the program object is built, so that the whole start-up already runs in the
        // language.
        SetLocaleId(GetParam().localeId);
        std::vector<std::string> findings;
        FileNameWarnings warnings;
        FileNameWarnings::Count() = 0;
        {
            // The inner block destroys the program before the warnings are counted, so those given
            // while it closes count too.
            CVelmoraApp app(LockFolder());
            // The start-up question is declined; the instrument is connected once the offline windows are
            // done.
            m_boxes.QueueAnswers({kMessageBoxIdNo});
            EXPECT_TRUE(app.InitInstance());
            // EXPECT_TRUE does not stop the test, so a missing main window is caught here. The
            // text returned is not empty, which makes the calling test fail.
            if (!app.GetMainFrame()) {
                return "the program does not start";
            }
            CMainFrame& frame = *app.GetMainFrame();
            // The smallest main window on a 1280 x 800 screen.
            frame.showNormal();
            frame.resize(kMainFrameMinimumWidth, 400);
            // Filled in the order in which Program declares its members; the window name keeps its
            // default until the loop sets it. A new member placed in between would shift these
            // values. The log is filed in the working folder on the way.
            Program program{app, frame, *app.Settings(), CopyLog(), findings, measure};
            ServeInstrument(program.settings);
            bool connected = false;
            for (const Window& window : kWindows) {
                // Connects once, at the first entry that asks for it: with the present order that
                // is "main window connected".
                if (window.needsInstrument && !connected) {
                    EXPECT_TRUE(frame.GetActiveView()->OnConnect());
                    connected = true;
                }
                program.window = window.name;
                window.check(program);
            }
            app.ExitInstance();
        }
        EXPECT_EQ(FileNameWarnings::Count(), 0) << "a file was opened without a name";
        std::string all;
        for (const std::string& finding : findings) {
            all += "\n  " + finding;
        }
        // An empty text means that all is well. Otherwise the number of findings comes first and
        // each follows on its own line, so two of them start with "2 texts:".
        return findings.empty() ? std::string() : std::to_string(findings.size()) + " texts:" + all;
    }

    // The windows read the instrument many times over; the pause between messages is not measured here.
    NoInterMessageGap m_noGap;
    // Server on host on clock: each is built from the one before, so the order of these members
    // must stay.
    velsim::SystemClock m_clock;
    velsim::InstrumentHost m_host{m_clock};
    velsim::SimServer m_server{m_host};
};

TEST_P(TextsFitTest, EveryShownTextFitsItsRoom)
{
    const std::string findings = WalkWindows(&TextsThatDoNotFit);
    EXPECT_TRUE(findings.empty()) << "Do not fit: " << findings;
}

using TranslatedTextsTest = TextsFitTest;

// The suite's name is an alias of the same fixture class. It gives this test an instantiation of
// its own, so it can run in other languages than the test above and side by side with it.
TEST_P(TranslatedTextsTest, NoShownTextStaysEnglishWhereTheTablesTranslateIt)
{
    const std::string findings = WalkWindows(&TextsLeftInEnglish);
    EXPECT_TRUE(findings.empty()) << "English: " << findings;
}

// A pop-up's band runs along its whole bottom edge, as high as its picture, with the pop-up's OK and
// Cancel on it: no strip of the window shows under the buttons or the band.
std::vector<std::string> FootsApartFromTheBottomEdge(const QWidget& window)
{
    std::vector<std::string> findings;
    // The height the band must have: that of its picture, scaled for the screen as the controls
    // are. At a scale of 150 %, a picture 40 high would ask for a band of 60.
    const int bandHeight = CDpiTools().ScaleSize(LoadBitmapResource(kPopupBannerBitmap).size()).height();
    for (const CImageExt* band : window.findChildren<CImageExt*>()) {
        // The banner's number serves as the control id of the band as well as the id of its
        // picture. A window without a visible band gives no finding, so any window can be passed
        // to this measure.
        if (GetControlId(band) != kPopupBannerBitmap || !band->isVisibleTo(&window)) {
            continue;
        }
        // The band is compared with the window it stands in, not with the one that was passed in:
        // the search goes through all descendants, and a dialog with a parent is among them though
        // it is a window of its own.
        const QWidget& popup = *band->window();
        const QRect shown(band->mapTo(&popup, QPoint(0, 0)), band->size());
        // QRect::bottom() is the last row inside the rectangle, hence the minus one: in a pop-up
        // 300 high, a band 40 high at 260 has its bottom at 299.
        if (shown.left() != 0 || shown.width() != popup.width() || shown.bottom() != popup.height() - 1 ||
            shown.height() != bandHeight) {
            findings.push_back("the band stands at " + std::to_string(shown.left()) + "," +
                               std::to_string(shown.top()) + " " + std::to_string(shown.width()) + "x" +
                               std::to_string(shown.height()) + " in " + std::to_string(popup.width()) + "x" +
                               std::to_string(popup.height()));
        }
        for (const CBitmapButtonEx* button : popup.findChildren<CBitmapButtonEx*>()) {
            const int id = GetControlId(button);
            // Other buttons may stand anywhere. OK and Cancel must lie on the band with their
            // whole area: on a band from 260 to 299, a button 24 high fits at 265, ending at 288,
            // but not at 280, where it would end at 303.
            if ((id == kIdOk || id == kIdCancel) && button->isVisibleTo(&popup) &&
                !shown.contains(QRect(button->mapTo(&popup, QPoint(0, 0)), button->size()))) {
                findings.push_back("button " + std::to_string(id) + " is off the band");
            }
        }
    }
    return findings;
}

using PopupFootTest = TextsFitTest;

TEST_P(PopupFootTest, EveryPopupsOkAndCancelStandOnTheBandAlongItsBottomEdge)
{
    const std::string findings = WalkWindows(&FootsApartFromTheBottomEdge);
    EXPECT_TRUE(findings.empty()) << "Feet apart: " << findings;
}

// The eleven languages the program speaks, English among them.
const auto kLanguages =
    testing::Values(Language{"English", 1033}, Language{"Japanese", 1041}, Language{"French", 1036},
                    Language{"Portuguese", 2070}, Language{"Spanish", 3082}, Language{"German", 1031},
                    Language{"ChineseSimplified", 2052}, Language{"Italian", 1040}, Language{"Danish", 1030},
                    Language{"ChineseTraditional", 1028}, Language{"Russian", 1049});

// Gives the tests readable names in place of numbers, such as
// Languages/TextsFitTest.EveryShownTextFitsItsRoom/German.
std::string LanguageName(const testing::TestParamInfo<Language>& info)
{
    return info.param.name;
}

// Each alias counts as a suite of its own and needs its own line here; GoogleTest reports a TEST_P
// suite that is never instantiated as a failure.
INSTANTIATE_TEST_SUITE_P(Languages, TranslatedTextsTest, kLanguages, LanguageName);

INSTANTIATE_TEST_SUITE_P(Languages, TextsFitTest, kLanguages, LanguageName);

// One language only: this measure compares places and sizes of the band and its buttons and reads
// no text.
INSTANTIATE_TEST_SUITE_P(Languages, PopupFootTest, testing::Values(Language{"English", 1033}), LanguageName);

} // namespace
