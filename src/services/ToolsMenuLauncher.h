#pragma once
// External programs the user reaches from the program: the Tools-menu entries (programs and plug-in
// libraries), tools whose answer is read, the help pages and the operating system's description.
// No command line ever goes through a shell: it is split into a program and its arguments.
// User-interface thread.

#include "foundation/CWideString.h"
#include "services/SettingsRecords.h"

#include <filesystem>

// "Application": the path is a command line, started detached with its output thrown away.
// "DLL": the library's PLC_Initialize, PLC_Launch and PLC_Uninitialize, in that order, when it exports
// all three. Any other type or a failure shows "Unable to launch %s" with the tool's name.
void LaunchToolsMenuItem(const ToolsMenuItem_s* item);
// Runs "program arguments" (the caller quotes paths) and waits for it: 1 when its whole output is "0".
int RunProcessAndCaptureOutput(const CWideString& program, const CWideString& arguments);
// The help's start page: "helpdocs/Default_CSH.htm" in the program folder, in the build tree as installed.
CWideString HelpStartPagePath();
// Hands the help's start page to the desktop's viewer (xdg-open), or says that the help is not installed
// and where its page belongs. An xdg-open that cannot be started, or that ends with a failure, gives a
// box that names the page; the second comes when it ends, through the event loop.
void ShowHelpTopics();
// The system's PRETTY_NAME and the kernel release: 0; -1 when the system's name cannot be read
// (productName " "), -2 when the release cannot (servicePack unchanged).
int GetOsDescription(CWideString& productName, CWideString& servicePack);
// The same from another os-release file.
int GetOsDescription(const std::filesystem::path& osRelease, CWideString& productName,
                     CWideString& servicePack);
