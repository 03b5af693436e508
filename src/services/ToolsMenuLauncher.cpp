/*
 * Starts programs and plug-ins outside this one, tells the user when that fails, and describes the
 * operating system. LaunchToolsMenuItem picks a detached process or a plug-in library by the
 * entry's type, and one failure box serves both. RunProcessAndCaptureOutput blocks until its tool
 * ends, since the answer is the result. ShowHelpTopics returns once the viewer is started, and
 * what happens afterwards arrives through signal handlers, which need the application object and
 * its running event loop.
 */
#include "services/ToolsMenuLauncher.h"

#include "foundation/IMessageSink.h"
#include "foundation/MessageBoxes.h"
#include "sitedb/MessageTexts.h"
#include "sitedb/WorkingFolderManagement.h"
#include "texts/ProgramTexts.h"

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <dlfcn.h>
#include <sys/utsname.h>

#include <fstream>
#include <string>

namespace {

constexpr uint32_t kTextUnableToLaunch = 651;
constexpr uint32_t kTextUnableToOpenFile = 745;
constexpr uint32_t kTextHelpNotInstalled = 1373;
constexpr const char16_t* kHelpStartPage = u"helpdocs/Default_CSH.htm";

QString ToQString(const CWideString& text)
{
    return QString::fromStdU16String(std::u16string(text.View()));
}

bool StartApplication(const CWideString& commandLine)
{
    // Splits at spaces, with double quotes holding a part together: "/opt/my tool/run" -a 1 gives
    // three parts. A blank line gives none and counts as a failed start.
    QStringList arguments = QProcess::splitCommand(ToQString(commandLine));
    if (arguments.isEmpty()) {
        return false;
    }
    QProcess process;
    // takeFirst also removes the program from the list, so this must come before setArguments, or
    // the program would receive its own name as an extra argument.
    process.setProgram(arguments.takeFirst());
    process.setArguments(arguments);
    // Nobody reads the tool's output: a pipe would fill and stop it.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // A detached process outlives the local QProcess. True says only that it started, not how it
    // ends.
    return process.startDetached();
}

// The three exports of a Tools-menu plug-in; none is called unless all are there.
bool RunPlugIn(const CWideString& path)
{
    // RTLD_NOW resolves the library's functions while loading, so one with missing dependencies
    // fails here and not in the middle of a call. RTLD_LOCAL keeps its symbols from libraries
    // loaded later.
    void* library = dlopen(path.ToUtf8().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        return false;
    }
    using PlugInFunction = void (*)();
    auto initialize = reinterpret_cast<PlugInFunction>(dlsym(library, "PLC_Initialize"));
    auto uninitialize = reinterpret_cast<PlugInFunction>(dlsym(library, "PLC_Uninitialize"));
    auto launch = reinterpret_cast<PlugInFunction>(dlsym(library, "PLC_Launch"));
    const bool complete = initialize && uninitialize && launch;
    if (complete) {
        // All three run on the calling thread, so the program waits until the plug-in returns. The
        // function pointers are of no use after dlclose, which is why it comes last.
        initialize();
        launch();
        uninitialize();
    }
    dlclose(library);
    return complete;
}

void ShowViewerFailure(const CWideString& page, const CWideString& reason)
{
    ShowMessageBox(CWideString(LoadMessageText(kTextUnableToOpenFile).GetBuffer(), page) + u"\n\n" + reason,
                   kMessageBoxIconError);
}

// xdg-open may stay until the viewer it started is closed (a desktop without its own opener), so it is
// not waited for: the box comes when it cannot start or ends with a failure. Ended by a signal (the
// program closing while it waits) it says nothing.
void OpenInDesktopViewer(const CWideString& page)
{
    // On the heap because it must outlive this function. The handlers free it with deleteLater, as
    // it is still emitting when they run, and the application as parent frees it if the program
    // ends first.
    auto* opener = new QProcess(QCoreApplication::instance());
    opener->setProgram(QStringLiteral("xdg-open"));
    opener->setArguments({ToQString(page)});
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    // page is captured by value, since the caller's string is gone by the time a signal comes.
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, page](QProcess::ProcessError error) {
        // Only a failed start is handled here, because finished does not follow it. A crash raises
        // both signals and is left to the other handler, which frees the process.
        if (error == QProcess::FailedToStart) {
            opener->deleteLater();
            ShowViewerFailure(page, ProgramText(u"xdg-open (package xdg-utils), which hands it to the "
                                                u"desktop's viewer, could not be started."));
        }
    });
    QObject::connect(opener, &QProcess::finished, opener,
                     [opener, page](int exitCode, QProcess::ExitStatus status) {
                         opener->deleteLater();
                         if (status == QProcess::NormalExit && exitCode != 0) {
                             ShowViewerFailure(page, CWideString(ProgramText(u"No program of the desktop "
                                                                             u"showed it (xdg-open ended "
                                                                             u"with code %d)."),
                                                                 exitCode));
                         }
                     });
    // Started after both connections are made, so that a failure signalled during this call is not
    // missed.
    opener->start();
}

} // namespace

void LaunchToolsMenuItem(const ToolsMenuItem_s* item)
{
    if (!item) {
        return;
    }
    bool launched = false;
    if (item->toolType.CompareNoCase(u"Application") == 0) {
        // A copy, because Trim changes the string in place and the item is const.
        CWideString path = item->path;
        path.Trim();
        if (path.IsEmpty()) {
            // An entry with a blank command line does nothing and shows no box, unlike an unknown
            // type or a failed start.
            return;
        }
        launched = StartApplication(path);
    } else if (item->toolType.CompareNoCase(u"DLL") == 0) {
        launched = RunPlugIn(item->path);
    }
    if (!launched) {
        MessageBoxFormat(kMessageBoxOk, kTextUnableToLaunch, item->toolName);
    }
}

int RunProcessAndCaptureOutput(const CWideString& program, const CWideString& arguments)
{
    QStringList command = QProcess::splitCommand(ToQString(program + u" " + arguments));
    if (command.isEmpty()) {
        return 0;
    }
    QProcess process;
    // Error output joins the normal output, so a tool that prints a warning besides its answer no
    // longer gives exactly "0".
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(command.takeFirst(), command);
    // Here and below, -1 means no time limit: the calling thread stands still until the tool ends.
    if (!process.waitForStarted(-1)) {
        return 0;
    }
    process.waitForFinished(-1);
    // The comparison is exact and the exit code plays no part: the single character 0 gives 1,
    // while 0 with a line feed, or no output, gives 0, the same as a tool that could not start.
    return process.readAll() == "0" ? 1 : 0;
}

CWideString HelpStartPagePath()
{
    return GetModuleFolderWithBackslash() + kHelpStartPage;
}

void ShowHelpTopics()
{
    const CWideString page = HelpStartPagePath();
    std::error_code error;
    // With the error_code form, a path that cannot be examined counts as not installed instead of
    // throwing.
    if (!std::filesystem::is_regular_file(std::filesystem::path(page.ToUtf8()), error)) {
        ShowMessageBox(LoadMessageText(kTextHelpNotInstalled) + u"\n\n" +
                           ProgramText(u"Its start page belongs here:") + u"\n" + page,
                       kMessageBoxIconError);
        return;
    }
    OpenInDesktopViewer(page);
}

int GetOsDescription(CWideString& productName, CWideString& servicePack)
{
    return GetOsDescription("/etc/os-release", productName, servicePack);
}

int GetOsDescription(const std::filesystem::path& osRelease, CWideString& productName,
                     CWideString& servicePack)
{
    std::ifstream in(osRelease);
    if (!in) {
        return -1;
    }
    std::string line;
    std::string prettyName;
    bool found = false;
    while (std::getline(in, line)) {
        // rfind from position 0 is a starts-with test, and 12 below is the length of the key with
        // its equals sign. The first such line wins.
        if (line.rfind("PRETTY_NAME=", 0) == 0) {
            prettyName = line.substr(12);
            // PRETTY_NAME="Some Linux 1" gives Some Linux 1, and an unquoted value stays whole.
            // The size test matters for a lone quote, which is its own front and back and would
            // make size minus 2 wrap round.
            if (prettyName.size() >= 2 && (prettyName.front() == '"' || prettyName.front() == '\'') &&
                prettyName.back() == prettyName.front()) {
                prettyName = prettyName.substr(1, prettyName.size() - 2);
            }
            found = true;
            break;
        }
    }
    int result = 0;
    if (found) {
        productName = CWideString::FromUtf8(prettyName);
    } else {
        productName = u" ";
        // A file without the name does not end the call: the kernel release is still read, and -2
        // replaces this result if that fails too.
        result = -1;
    }
    utsname system{};
    if (uname(&system) != 0) {
        return -2;
    }
    servicePack = CWideString::FromUtf8(system.release);
    return result;
}
