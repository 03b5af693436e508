#pragma once
// Which log commands the Logging panel offers for the state of the selected log: the tool-bar buttons,
// the Edit commands of the main window and the items of the context menu, each from its own table,
// then narrowed for an instrument that is offline or does not log data.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

// The command ids of the context menu (and of the Edit commands routed to the panel).
enum LoggingCommand : int
{
    kLogCommandCopy = 57634,
    kLogCommandPaste = 57637,
    kLogCommandNew = 1037,
    kLogCommandEdit = 1030,
    kLogCommandDelete = 1027,
    kLogCommandUndelete = 1088,
    kLogCommandStart = 1075,
    kLogCommandPause = 1044,
    kLogCommandResume = 1064,
    kLogCommandStop = 1087,
    kLogCommandRestart = 1063,
    kLogCommandDownload = 1029,
    kLogCommandProperties = 1046,
    kLogCommandAddNote = 1025,
};

// The selected log's state when no row is selected.
inline constexpr int kNoLogSelected = -1;

// The two dual buttons show set 0 (Delete, Start) or set 1 (Undelete, Pause); no value keeps the set.
struct LoggingToolBarState
{
    bool newLog = false;
    bool edit = false;
    bool deleteLog = false;
    bool start = false;
    bool restart = false;
    bool stop = false;
    bool download = false;
    std::optional<int> deleteSet;
    std::optional<int> startSet;
};

// Copy, Paste and Delete set; Cut only when the instrument does not log data.
struct LoggingEditCommands
{
    bool copy = false;
    bool paste = false;
    bool deleteItem = false;
    std::optional<bool> cut;
};

LoggingToolBarState ToolBarStateFor(int logState, bool offline, bool supportsLogging);
LoggingEditCommands EditCommandsFor(int logState, bool canPaste, bool supportsLogging);
// The enabled context-menu commands; every other item is greyed.
std::vector<int> EnabledContextCommandsFor(int logState, bool canPaste, bool offline, bool supportsLogging);

// The list's status text of a log state and the index of its status icon.
struct LogStatusText
{
    QString text;
    int icon = 7;
};
LogStatusText GetLogStatusText(uint32_t logState);
// The status texts of the states a log of the list commonly has (ready, running, stopped and so on), for
// the width of the status column.
QStringList CommonLogStatusTexts();

// Ready, pending, running or suspended; and the invalid states 1 to 5: a log in one of these blocks a
// new log.
bool IsActiveOrInvalidLogState(uint32_t logState);
