// Starts the program as velmora does and saves main-window.png, about.png and working-directory.png into
// the given folder.
#include "app/CAboutDlg.h"
#include "app/CMainFrame.h"
#include "app/CVelmoraApp.h"
#include "app/QtPromptSink.h"
#include "controls/IPromptSink.h"
#include "texts/Texts.h"
#include "ui/preferences/CDlgPopupCreateWorkingDirectory.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <cstdio>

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

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmora-screenshots <folder>\n");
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
                CDlgPopupCreateWorkingDirectory workingDirectory(0, &frame);
                workingDirectory.Create(&frame);
                workingDirectory.show();
                QApplication::processEvents();
                saved = Save(workingDirectory, folder, "working-directory.png") && saved;
                workingDirectory.close();
                QApplication::exit(saved ? 0 : 1);
            });
            result = application.exec();
        }
        velmora.ExitInstance();
    }
    SetPromptSink(nullptr);
    return result;
}
