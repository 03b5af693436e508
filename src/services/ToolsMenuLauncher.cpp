#include "services/ToolsMenuLauncher.h"

#include "foundation/IMessageSink.h"
#include "foundation/MessageBoxes.h"
#include "sitedb/MessageTexts.h"
#include "sitedb/WorkingFolderManagement.h"
#include "texts/ProgramTexts.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <dlfcn.h>
#include <sys/utsname.h>

#include <fstream>
#include <string>

namespace {

constexpr uint32_t kTextUnableToLaunch = 651;
constexpr uint32_t kTextHelpNotInstalled = 1373;
constexpr const char16_t* kHelpStartPage = u"helpdocs/Default_CSH.htm";

QString ToQString(const CWideString& text)
{
    return QString::fromStdU16String(std::u16string(text.View()));
}

bool StartApplication(const CWideString& commandLine)
{
    QStringList arguments = QProcess::splitCommand(ToQString(commandLine));
    if (arguments.isEmpty()) {
        return false;
    }
    QProcess process;
    process.setProgram(arguments.takeFirst());
    process.setArguments(arguments);
    // Nobody reads the tool's output: a pipe would fill and stop it.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}

// The three exports of a Tools-menu plug-in; none is called unless all are there.
bool RunPlugIn(const CWideString& path)
{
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
        initialize();
        launch();
        uninitialize();
    }
    dlclose(library);
    return complete;
}

} // namespace

void LaunchToolsMenuItem(const ToolsMenuItem_s* item)
{
    if (!item) {
        return;
    }
    bool launched = false;
    if (item->toolType.CompareNoCase(u"Application") == 0) {
        CWideString path = item->path;
        path.Trim();
        if (path.IsEmpty()) {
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
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(command.takeFirst(), command);
    if (!process.waitForStarted(-1)) {
        return 0;
    }
    process.waitForFinished(-1);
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
    if (!std::filesystem::is_regular_file(std::filesystem::path(page.ToUtf8()), error)) {
        ShowMessageBox(LoadMessageText(kTextHelpNotInstalled) + u"\n\n" +
                           ProgramText(u"Its start page belongs here:") + u"\n" + page,
                       kMessageBoxIconError);
        return;
    }
    QProcess::startDetached(QStringLiteral("xdg-open"), {ToQString(page)});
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
        if (line.rfind("PRETTY_NAME=", 0) == 0) {
            prettyName = line.substr(12);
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
        result = -1;
    }
    utsname system{};
    if (uname(&system) != 0) {
        return -2;
    }
    servicePack = CWideString::FromUtf8(system.release);
    return result;
}
