// Starts the program as velmora does and saves main-window.png, about.png and the graph settings
// dialogs (graph-settings.png, graph-configuration.png) into the given folder; given a ".vml" log as
// well, files it in the working folder and saves the log viewer with it as a graph (mydata-log-graph.png).
#include "app/CAboutDlg.h"
#include "app/CMainFrame.h"
#include "app/CVelmoraApp.h"
#include "app/QtPromptSink.h"
#include "controls/IPromptSink.h"
#include "services/GraphTemplate.h"
#include "services/ISettings.h"
#include "texts/Texts.h"
#include "ui/home/CDlgPopupDefaultGraphParameterSettings.h"
#include "ui/home/CDlgPopupDefaultRealTimeGraphParameterSettings.h"
#include "ui/mydata/CDlgPanelMyDataRight.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <cstdio>
#include <filesystem>

namespace {

// After the splash screen has faded, so the pictures show the windows as a user sees them.
constexpr int kSettleTimeMs = 3000;

bool Save(QWidget& window, const QDir& folder, const char* name)
{
    const QString path = folder.filePath(QString::fromUtf8(name));
    if (!window.grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", path.toLocal8Bit().constData());
        return false;
    }
    std::printf("%s\n", path.toLocal8Bit().constData());
    return true;
}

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
    return Save(pane, folder, "mydata-log-graph.png");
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
    QtPromptSink prompts;
    SetPromptSink(&prompts);
    int result = 1;
    {
        CVelmoraApp velmora;
        if (velmora.InitInstance()) {
            QTimer::singleShot(kSettleTimeMs, [&] {
                CMainFrame& frame = *velmora.GetMainFrame();
                bool saved = Save(frame, folder, "main-window.png");
                CAboutDlg about(ReadSystemFacts(*velmora.Settings()), &frame);
                about.show();
                QApplication::processEvents();
                saved = Save(about, folder, "about.png") && saved;
                about.close();
                CGraphStackProperties graphs;
                LoadDefaultGraphTemplate(&graphs);
                CDlgPopupDefaultGraphParameterSettings graphSettings(&frame);
                graphSettings.SetGraphProperties(graphs);
                graphSettings.show();
                QApplication::processEvents();
                saved = Save(graphSettings, folder, "graph-settings.png") && saved;
                graphSettings.close();
                CDlgPopupDefaultRealTimeGraphParameterSettings graphConfiguration(&frame);
                graphConfiguration.SetGraphProperties(graphs);
                graphConfiguration.show();
                QApplication::processEvents();
                saved = Save(graphConfiguration, folder, "graph-configuration.png") && saved;
                graphConfiguration.close();
                if (argc == 3) {
                    saved = SaveLogViewer(velmora, argv[2], folder) && saved;
                }
                QApplication::exit(saved ? 0 : 1);
            });
            result = application.exec();
        }
        velmora.ExitInstance();
    }
    SetPromptSink(nullptr);
    return result;
}
