/*
 * Prepares the process-wide services, hands the first command-line argument to the application
 * object and runs the event loop. The exit code is the loop's, or 1 when InitInstance fails;
 * ExitInstance runs in both cases.
 */
#include "app/CVelmoraApp.h"
#include "app/QtPromptSink.h"
#include "controls/IPromptSink.h"
#include "controls/MultiLineTabFocus.h"
#include "controls/WidgetTexts.h"
#include "services/PrivateTempFolder.h"
#include "texts/Texts.h"

#include <QApplication>

int main(int argc, char** argv)
{
    ProvideRuntimeFolder();
    QApplication application(argc, argv);
    InstallBuiltInTextTables();
    InstallMultiLineTabFocus();
    QtPromptSink prompts;
    SetPromptSink(&prompts);
    int result = 1;
    {
        // The inner block ends velmora's life while the prompt sink is still set.
        CVelmoraApp velmora;
        const QStringList arguments = QApplication::arguments();
        const CWideString openedFile = arguments.size() > 1 ? ToWideString(arguments[1]) : CWideString(u"");
        if (velmora.InitInstance(openedFile)) {
            result = application.exec();
        }
        velmora.ExitInstance();
    }
    SetPromptSink(nullptr);
    return result;
}
