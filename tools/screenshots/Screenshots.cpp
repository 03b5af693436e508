// Starts the program as velmora does and saves pictures of its windows into the given folder:
// main-window.png (not connected, My Data), about.png, one picture of each main dialog (named after it),
// given a ".vml" log as well, the log viewer with it as a graph (mydata-log-graph.png, and at 800 x 500
// mydata-log-graph-small.png), and
// main-window-connected.png (connected to the instrument of the default connection, Home and the
// dashboard after a heartbeat), logging-panel.png, logging-summary.png and log-notes.png (the Logging
// panel of that instrument, its first log's summary and the note dialog). Boxes are not shown: each is printed and answered, the start-up
// "connect now?" question with No and every other with its first button.
#include "CalibrationScreenshots.h"
#include "DiagnosticsScreenshots.h"
#include "FaultyLineScreenshots.h"
#include "LevelSetupScreenshots.h"
#include "LogDownloadScreenshots.h"
#include "LogWizardPageScreenshots.h"
#include "ScreenshotSupport.h"
#include "SensorSetupScreenshots.h"

#include "app/CAboutDlg.h"
#include "app/CMainFrame.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraView.h"
#include "controls/IPromptSink.h"
#include "controls/LongWait.h"
#include "controls/WidgetTexts.h"
#include "services/CMVesk.h"
#include "sitedb/MessageTexts.h"
#include "services/GraphTemplate.h"
#include "services/ILocationMaster.h"
#include "services/ISettings.h"
#include "sitedb/CLocationNote.h"
#include "sitedb/COleDateTime.h"
#include "texts/Texts.h"
#include "ui/home/CDlgPopupDefaultGraphParameterSettings.h"
#include "ui/home/CDlgPopupDefaultRealTimeGraphParameterSettings.h"
#include "ui/mydata/CDlgPanelMyDataViewFormContainer.h"
#include "ui/mydata/CDlgPopUpSiteEdit.h"
#include "ui/mydata/CDlgPopUpSiteList.h"
#include "ui/mydata/CDlgPopupSiteNoteList.h"
#include "ui/mydata/CDlgPopupSiteNotes.h"
#include "ui/preferences/CDlgPopupSettingsBaudRate.h"
#include "ui/preferences/CDlgPopupSettingsComm.h"
#include "ui/preferences/CDlgPopupCreateWorkingDirectory.h"
#include "ui/preferences/CDlgPopupSettingsExports.h"
#include "ui/preferences/CDlgPopupSettingsOther.h"
#include "ui/preferences/CDlgPopupSettingsRealTimePreferences.h"
#include "ui/preferences/CDlgPopupUserFeedback.h"
#include "ui/preferences/CDlgStdCheckForAppUpdate.h"
#include "ui/mydata/CDlgPanelMyDataRight.h"
#include "ui/logging/CDlgMainLogging.h"
#include "ui/logging/CDlgPopupLogNotes.h"
#include "ui/logging/CDlgPopupLoggingSummary.h"
#include "ui/setup/CDlgFirmwareUploadProgressDisplay.h"
#include "ui/setup/CDlgPopupDeviceCommunicationSettings.h"
#include "ui/setup/CDlgPopupDeviceFirmwareUpdate.h"
#include "ui/setup/CDlgPopupSetupAlarmConfiguration.h"
#include "ui/setup/CDlgPopupSetupAnalog.h"
#include "ui/setup/CDlgPopupSetupSDI12.h"
#include "ui/setup/CDlgSearchForDevice.h"
#include "controls/CiPlotX.h"
#include "foundation/CRegistryKey.h"
#include "foundation/SystemSettings.h"
#include "ui/home/CDlgMainHome.h"
#include "ui/home/CDlgMainHomeGraphView.h"

#include <QApplication>
#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QTimer>

#include <cstdio>
#include <filesystem>

namespace {

// After the splash screen has faded, so the pictures show the windows as a user sees them.
constexpr int kSettleTimeMs = 3000;
// Long enough for a heartbeat on a serial line.
constexpr int kHeartbeatWaitMs = 6000;
constexpr uint32_t kConnectNowText = 637;
constexpr char16_t kScreenshotSite[] = u"Default Site";

class AnsweringPromptSink : public IPromptSink
{
public:
    int Show(const MessageBoxRequest& request) override
    {
        std::printf("box: %s\n", request.text.ToUtf8().c_str());
        if (request.text == LoadMessageText(kConnectNowText)) {
            return kMessageBoxIdNo;
        }
        const uint32_t buttons = request.style & kMessageBoxButtonMask;
        return buttons == kMessageBoxYesNo || buttons == kMessageBoxYesNoCancel ? kMessageBoxIdYes
                                                                                : kMessageBoxIdOk;
    }
    // The print prompt answers with a PDF file (home-graph-print.pdf), once one is set.
    bool ShowPrintDialog(QWidget* /*owner*/, QPrinter& printer, const PrintPrompt& /*prompt*/ = {}) override
    {
        if (m_pdfPath.isEmpty()) {
            return false;
        }
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_pdfPath);
        return true;
    }
    QString m_pdfPath;
};

// The log copied into "Site Data" of the working folder and shown in the log viewer pane.
bool SaveLogViewer(CVelmoraApp& velmora, const std::filesystem::path& log, const QDir& folder)
{
    ISettings& settings = *velmora.Settings();
    const std::filesystem::path siteData = settings.GetSiteDataFolder().ToUtf8();
    std::error_code error;
    std::filesystem::create_directories(siteData / "Screenshots", error);
    const std::filesystem::path copy = siteData / "Screenshots" / log.filename();
    if (!std::filesystem::copy_file(log, copy, std::filesystem::copy_options::overwrite_existing, error)) {
        std::fprintf(stderr, "cannot copy %s\n", log.string().c_str());
        return false;
    }
    settings.SetDataLogViewMode(1);
    CDlgPanelMyDataRight pane(velmora.Vesk(), settings);
    pane.Create(nullptr);
    pane.resize(1000, 700);
    pane.show();
    if (pane.SetLogPath(QString::fromStdString(copy.string())) != 0 || pane.RefreshViews(1) != 0) {
        std::fprintf(stderr, "cannot show %s\n", copy.string().c_str());
        return false;
    }
    QApplication::processEvents();
    bool saved = SavePicture(pane, folder, "mydata-log-graph.png");
    // As large as a whole screen of 1600 x 1000 at a desktop scale of 2.
    pane.resize(800, 500);
    QApplication::processEvents();
    return SavePicture(pane, folder, "mydata-log-graph-small.png") && saved;
}

// The notes of the default site, two stored first when it has none.
bool SaveSiteNoteList(ILocationMaster& sites, QWidget& frame, const QDir& folder)
{
    ObjectArray<CLocationNote> stored;
    sites.GetSiteNotes(kScreenshotSite, stored);
    for (const COleDateTime& when :
         {COleDateTime(2026, 12, 24, 18, 43, 11), COleDateTime(2026, 9, 28, 8, 58, 48)}) {
        CLocationNote note;
        note.dateTime = when;
        note.text = u"Gauge 2,10";
        if (stored.empty() && sites.AddSiteNote(kScreenshotSite, note) != 0) {
            std::fprintf(stderr, "the site note is not stored\n");
            return false;
        }
    }
    CDlgPopupSiteNoteList list(&frame);
    list.SetSiteName(QString::fromStdU16String(kScreenshotSite));
    return SaveShownPicture(list, folder, "site-notes.png");
}

// Shows the window on its own, saves its picture and closes it.
// The site and connection windows of My Data and the communication settings.
bool SaveSiteAndConnectionWindows(CVelmoraApp& velmora, QWidget& frame, const QDir& folder)
{
    CDlgPanelMyDataViewFormContainer forms;
    forms.resize(760, 560);
    forms.ShowConnectionForm(QString());
    bool saved = SaveShownPicture(forms, folder, "connection-form.png");
    forms.ShowSiteForm(0, QString());
    saved = SaveShownPicture(forms, folder, "site-form.png") && saved;
    forms.ShowSiteGroupForm(QString());
    saved = SaveShownPicture(forms, folder, "site-group-form.png") && saved;
    CDlgPopUpSiteEdit siteEdit(&frame, CDlgPopUpSiteEdit::kModeNew, QString());
    saved = SaveShownPicture(siteEdit, folder, "site-edit.png") && saved;
    CDlgPopUpSiteList siteList(velmora.Vesk(), *velmora.LocationMaster(), CDlgPopUpSiteList::kModeManage,
                               QString(), &frame);
    saved = SaveShownPicture(siteList, folder, "site-list.png") && saved;
    CDlgPopupSiteNotes notes(&frame);
    notes.SetSiteName(QStringLiteral("Default Site"));
    saved = SaveShownPicture(notes, folder, "site-note.png") && saved;
    saved = SaveSiteNoteList(*velmora.LocationMaster(), frame, folder) && saved;
    CDlgPopupSettingsComm comm(velmora.Vesk(), *velmora.Settings(), &frame);
    saved = SaveShownPicture(comm, folder, "comm-settings.png") && saved;
    CDlgPopupSettingsBaudRate baud(&frame);
    baud.m_nBaudIndex = 1;
    saved = SaveShownPicture(baud, folder, "baud-rate.png") && saved;
    return saved;
}

// The general, data view and Home view settings.
bool SavePreferenceDialogs(CVelmoraApp& velmora, QWidget& frame, const QDir& folder)
{
    CDlgPopupSettingsOther general(*velmora.Settings(), &frame);
    bool saved = SaveShownPicture(general, folder, "general-settings.png");
    CDlgPopupSettingsExports dataView(*velmora.Settings(), &frame);
    saved = SaveShownPicture(dataView, folder, "data-view-settings.png") && saved;
    CDlgPopupSettingsRealTimePreferences homeView(*velmora.Settings(), &frame);
    saved = SaveShownPicture(homeView, folder, "home-view-settings.png") && saved;
    return saved;
}

// The Logging panel with its first log selected, that log's summary and the note dialog.
bool SaveLoggingWindows(CVelmoraApp& velmora, CMainFrame& frame, const QDir& folder)
{
    CVelmoraView& view = *frame.GetActiveView();
    auto* logging = view.SwitchMainPanel(kLoggingPanelIndex)
                        ? qobject_cast<CDlgMainLogging*>(view.Panel(kLoggingPanelIndex))
                        : nullptr;
    if (!logging) {
        std::fprintf(stderr, "the Logging panel cannot be shown\n");
        return false;
    }
    logging->SelectLogByNumber(CDlgMainLogging::kNoLog);
    QApplication::processEvents();
    bool saved = SavePicture(frame, folder, "logging-panel.png");
    if (logging->Directory().GetCount() > 0) {
        CDlgPopupLoggingSummary summary(logging->Directory()[0], &frame);
        saved = SaveShownPicture(summary, folder, "logging-summary.png") && saved;
    }
    CDlgPopupLogNotes notes(velmora.Vesk(), &frame);
    saved = SaveShownPicture(notes, folder, "log-notes.png") && saved;
    return saved;
}

// The Device Setup panel of the connected instrument and its dialogs; the progress dialogs are shown
// without a job.
bool SaveDeviceSetupWindows(CVelmoraApp& velmora, CMainFrame& frame, const QDir& folder)
{
    CVelmoraView& view = *frame.GetActiveView();
    bool saved = view.SwitchMainPanel(kDeviceSetupPanelIndex);
    QApplication::processEvents();
    saved = SavePicture(frame, folder, "device-setup.png") && saved;
    CDlgPopupDeviceCommunicationSettings comm(velmora.Vesk(), *velmora.Settings(), &frame);
    saved = SaveShownPicture(comm, folder, "device-comm-settings.png") && saved;
    // The notice that its writes after Yes show while they wait on the line.
    comm.show();
    {
        const LongWait wait(&comm,
                            ProgramTextString(u"Writing the communication settings to the instrument..."));
        saved = SavePicture(comm, folder, "device-comm-settings-writing.png") && saved;
    }
    comm.close();
    CDlgPopupDeviceFirmwareUpdate firmware(velmora.Vesk(), &frame);
    saved = SaveShownPicture(firmware, folder, "device-firmware-update.png") && saved;
    CDlgFirmwareUploadProgressDisplay upload(velmora.Vesk(), QString(), &frame);
    saved = SaveShownPicture(upload, folder, "firmware-upload-progress.png") && saved;
    CDlgSearchForDevice search(velmora.Vesk(), &frame);
    saved = SaveShownPicture(search, folder, "device-search-progress.png") && saved;
    CDlgPopupSetupAlarmConfiguration alarm(velmora.Vesk(), &frame);
    saved = alarm.InitDialog() && SaveShownPicture(alarm, folder, "alarm-setup.png") && saved;
    // The 4-20 mA dialog on an enabled output.
    velmora.Vesk().EnableAnalogOutput();
    CDlgPopupSetupAnalog analog(velmora.Vesk(), &frame);
    saved = analog.InitDialog() && SaveShownPicture(analog, folder, "analog-setup.png") && saved;
    CDlgPopupSetupSDI12 sdi12(velmora.Vesk(), &frame);
    saved = sdi12.InitDialog() && SaveShownPicture(sdi12, folder, "sdi12-setup.png") && saved;
    return saved;
}

// The Home graph printed to a PDF file, and its first page as a picture (pdftoppm of poppler-utils).
bool SaveHomeGraphPrint(CVelmoraApp& velmora, AnsweringPromptSink& prompts, const QDir& folder)
{
    CDlgMainHome* home = velmora.GetMainFrame()->GetActiveView()->HomePanel();
    if (!home) {
        return false;
    }
    home->SetCurrentView(CDlgMainHome::kGraphView);
    QApplication::processEvents();
    prompts.m_pdfPath = folder.filePath(QStringLiteral("home-graph-print.pdf"));
    const bool printed = home->GraphView().Plot()->Print();
    prompts.m_pdfPath.clear();
    if (!printed) {
        std::fprintf(stderr, "cannot print the Home graph\n");
        return false;
    }
    const int converted = QProcess::execute(
        QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                     QStringLiteral("-singlefile"), folder.filePath(QStringLiteral("home-graph-print.pdf")),
                                     folder.filePath(QStringLiteral("home-graph-print"))});
    std::printf("%s\n", folder.filePath(QStringLiteral("home-graph-print.png")).toLocal8Bit().constData());
    return converted == 0;
}

// VELMORA_SCREENSHOT_LOCALE (a locale id, 1031 German) runs the program in that language, English without
// it (the try-out settings keep the language of an earlier run); the pictures get the prefix
// VELMORA_SCREENSHOT_PREFIX.
void TakeLanguageFromEnvironment()
{
    constexpr uint32_t kEnglishLocaleId = 1033;
    bool ok = false;
    const uint32_t localeId = qEnvironmentVariable("VELMORA_SCREENSHOT_LOCALE").toUInt(&ok);
    CRegistryKey key;
    if (key.Create(HKEY_CURRENT_USER, kSystemSettingsKeyPath) == 0) {
        key.SetDWORDValue(u"LocaleId", ok ? localeId : kEnglishLocaleId);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: velmora-screenshots <folder> [log.vml]\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    InstallBuiltInTextTables();
    TakeLanguageFromEnvironment();
    AnsweringPromptSink prompts;
    SetPromptSink(&prompts);
    int result = 1;
    {
        CVelmoraApp velmora;
        if (velmora.InitInstance()) {
            bool saved = true;
            QTimer::singleShot(kSettleTimeMs, [&] {
                CMainFrame& frame = *velmora.GetMainFrame();
                saved = SavePicture(frame, folder, "main-window.png");
                CAboutDlg about(ReadSystemFacts(*velmora.Settings()), &frame);
                about.show();
                QApplication::processEvents();
                saved = SavePicture(about, folder, "about.png") && saved;
                about.close();
                CGraphStackProperties graphs;
                LoadDefaultGraphTemplate(&graphs);
                CDlgPopupDefaultGraphParameterSettings graphSettings(&frame);
                graphSettings.SetGraphProperties(graphs);
                graphSettings.show();
                QApplication::processEvents();
                saved = SavePicture(graphSettings, folder, "graph-settings.png") && saved;
                graphSettings.close();
                CDlgPopupDefaultRealTimeGraphParameterSettings graphConfiguration(&frame);
                graphConfiguration.SetGraphProperties(graphs);
                graphConfiguration.show();
                QApplication::processEvents();
                saved = SavePicture(graphConfiguration, folder, "graph-configuration.png") && saved;
                graphConfiguration.close();
                CDlgPopupCreateWorkingDirectory workingDirectory(0, &frame);
                workingDirectory.Create(&frame);
                workingDirectory.show();
                QApplication::processEvents();
                saved = SavePicture(workingDirectory, folder, "working-directory.png") && saved;
                workingDirectory.close();
                CDlgStdCheckForAppUpdate updateCheck(&frame);
                updateCheck.show();
                QApplication::processEvents();
                saved = SavePicture(updateCheck, folder, "check-for-updates.png") && saved;
                updateCheck.close();
                CDlgPopupUserFeedback feedback(velmora.Vesk(), *velmora.Settings(), &frame);
                feedback.InitControls();
                feedback.show();
                QApplication::processEvents();
                saved = SavePicture(feedback, folder, "user-feedback.png") && saved;
                feedback.close();
                if (argc == 3) {
                    saved = SaveLogViewer(velmora, argv[2], folder) && saved;
                }
                saved = SaveSiteAndConnectionWindows(velmora, frame, folder) && saved;
                saved = SavePreferenceDialogs(velmora, frame, folder) && saved;
                if (!frame.GetActiveView()->OnConnect()) {
                    std::fprintf(stderr, "no instrument on the default connection\n");
                    QApplication::exit(1);
                    return;
                }
                // Home polls meanwhile, so that its graph has readings to print.
                if (CDlgMainHome* home = frame.GetActiveView()->HomePanel()) {
                    home->StartPolling();
                }
                QTimer::singleShot(kHeartbeatWaitMs, [&] {
                    saved = SavePicture(*velmora.GetMainFrame(), folder, "main-window-connected.png") && saved;
                    saved = SaveHomeGraphPrint(velmora, prompts, folder) && saved;
                    if (CDlgMainHome* home = velmora.GetMainFrame()->GetActiveView()->HomePanel()) {
                        home->StopPolling();
                    }
                    saved = SaveLoggingWindows(velmora, *velmora.GetMainFrame(), folder) && saved;
                    saved = SaveDeviceSetupWindows(velmora, *velmora.GetMainFrame(), folder) && saved;
                    saved = SaveCalibrationWindows(velmora, *velmora.GetMainFrame(), folder) && saved;
                    saved = SaveLogWizardPageScreenshots(velmora, *velmora.GetMainFrame(), folder) && saved;
                    saved = SaveLevelSetupWindows(velmora.Vesk(), *velmora.GetMainFrame(), folder) && saved;
                    saved = SaveDiagnosticsWindows(velmora, *velmora.GetMainFrame(), folder) && saved;
                    saved = SaveSondeConductivityCalibration(velmora.Vesk(), *velmora.GetMainFrame(), folder) && saved;
                    saved = SaveSensorSetupWindows(velmora.Vesk(), *velmora.GetMainFrame(), [&](QWidget& w, const char* name) { return SaveShownPicture(w, folder, name); }) && saved;
                    saved = SaveLogDownloadWindows(velmora, *velmora.GetMainFrame(), folder) && saved;
                    saved = SaveFaultyLineWindows(velmora, *velmora.GetMainFrame(), folder) && saved;
                    QApplication::exit(saved ? 0 : 1);
                });
            });
            result = application.exec();
        }
        velmora.ExitInstance();
    }
    SetPromptSink(nullptr);
    return result;
}
