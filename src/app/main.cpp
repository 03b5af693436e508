#include "app/CVelmoraApp.h"
#include "app/QtPromptSink.h"
#include "controls/IPromptSink.h"
#include "texts/Texts.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    InstallBuiltInTextTables();
    QtPromptSink prompts;
    SetPromptSink(&prompts);
    int result = 1;
    {
        CVelmoraApp velmora;
        if (velmora.InitInstance()) {
            result = application.exec();
        }
        velmora.ExitInstance();
    }
    SetPromptSink(nullptr);
    return result;
}
