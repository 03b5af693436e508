// The main of the test programs that run widgets: offscreen unless the caller chose a platform, one
// QApplication for the whole run, the program's built-in text tables (widgets show texts by id), the
// keyboard rules the program installs at start-up, and the isolated folders of every test program.

#include "controls/MultiLineTabFocus.h"
#include "support/IsolatedFolders.h"
#include "texts/Texts.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

int main(int argc, char** argv)
{
    const IsolatedFolders folders;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    InstallBuiltInTextTables();
    InstallMultiLineTabFocus();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
