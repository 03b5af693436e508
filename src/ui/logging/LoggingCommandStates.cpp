/*
 * Turns a log's state into the commands a user may give. The tool bar, the Edit commands and the
 * context menu each reduce the state to a group with GroupOf, take what that group allows and then
 * withdraw what the instrument cannot do. Nothing is remembered between calls, so the caller asks
 * again when the selection, the log state or the connection changes. A new group needs an entry in
 * both row tables and in the switch of EditCommandsFor. The status icons and the check for
 * blocking logs use the raw state numbers instead.
 */
#include "ui/logging/LoggingCommandStates.h"

#include "controls/WidgetTexts.h"
#include "foundation/TextFormat.h"
#include "sitedb/MessageTexts.h"

#include <algorithm>
#include <array>

namespace {

// The state groups of the tables.
enum class StateGroup
{
    Invalid,   // 0 to 5
    Scheduled, // 10 ready, 11 pending
    Running,   // 12
    Suspended, // 13
    Stopped,   // 14
    Deleted,   // 15
    Other,     // 6 to 9, above 15, nothing selected
};

// Negative numbers, kNoLogSelected (-1) among them, fail the first test and reach the default, so
// no selection gives Other.
StateGroup GroupOf(int state)
{
    if (state >= 0 && state <= 5) {
        return StateGroup::Invalid;
    }
    switch (state) {
    case 10:
    case 11:
        return StateGroup::Scheduled;
    case 12:
        return StateGroup::Running;
    case 13:
        return StateGroup::Suspended;
    case 14:
        return StateGroup::Stopped;
    case 15:
        return StateGroup::Deleted;
    default:
        return StateGroup::Other;
    }
}

// The rows are filled by position, so a member moved or inserted here shifts the values in
// kToolBarRows.
struct ToolBarRow
{
    StateGroup group;
    bool edit, deleteLog;
    int deleteSet; // -1 unchanged
    bool start;
    int startSet;
    bool restart, stop, download;
};
// Must hold a row for each StateGroup, since ToolBarStateFor dereferences what its search finds.
constexpr std::array<ToolBarRow, 7> kToolBarRows{{
    {StateGroup::Invalid, true, true, 0, false, 0, false, false, false},
    {StateGroup::Scheduled, true, true, 0, true, 0, false, false, false},
    {StateGroup::Running, false, false, 0, true, 1, true, true, true},
    {StateGroup::Suspended, false, false, 0, true, 0, false, true, true},
    {StateGroup::Stopped, false, true, 0, false, 0, false, false, true},
    {StateGroup::Deleted, false, true, 1, false, 0, false, false, true},
    {StateGroup::Other, false, false, -1, false, -1, false, false, false},
}};

struct MenuRow
{
    StateGroup group;
    std::vector<int> commands;
};
// Built on the first call and kept, since the rows hold vectors of different lengths.
const std::array<MenuRow, 7>& MenuRows()
{
    static const std::array<MenuRow, 7> rows{{
        {StateGroup::Invalid, {kLogCommandEdit, kLogCommandDelete, kLogCommandProperties}},
        {StateGroup::Scheduled,
         {kLogCommandEdit, kLogCommandDelete, kLogCommandStart, kLogCommandProperties, kLogCommandAddNote}},
        {StateGroup::Running,
         {kLogCommandPause, kLogCommandStop, kLogCommandRestart, kLogCommandDownload, kLogCommandProperties,
          kLogCommandAddNote}},
        {StateGroup::Suspended,
         {kLogCommandResume, kLogCommandStop, kLogCommandDownload, kLogCommandProperties, kLogCommandAddNote}},
        {StateGroup::Stopped, {kLogCommandDelete, kLogCommandDownload, kLogCommandProperties}},
        {StateGroup::Deleted, {kLogCommandUndelete, kLogCommandDelete, kLogCommandDownload, kLogCommandProperties}},
        {StateGroup::Other, {}},
    }};
    return rows;
}

// Greyed while the instrument is offline.
constexpr std::array<int, 3> kOnlineOnlyCommands{kLogCommandStart, kLogCommandPause, kLogCommandResume};
// Greyed on an instrument that does not log data.
constexpr std::array<int, 11> kLoggingOnlyCommands{
    kLogCommandCopy,  kLogCommandPaste, kLogCommandNew,    kLogCommandEdit, kLogCommandStart,  kLogCommandDelete,
    kLogCommandUndelete, kLogCommandPause, kLogCommandResume, kLogCommandStop, kLogCommandRestart};

struct StatusIcon
{
    uint32_t state;
    int icon;
};
constexpr std::array<StatusIcon, 6> kStatusIcons{{{10, 1}, {11, 6}, {12, 2}, {13, 3}, {14, 4}, {15, 5}}};
constexpr int kInvalidIcon = 7;

} // namespace

LoggingToolBarState ToolBarStateFor(int logState, bool offline, bool supportsLogging)
{
    const StateGroup group = GroupOf(logState);
    const ToolBarRow& row = *std::find_if(kToolBarRows.begin(), kToolBarRows.end(),
                                          [group](const ToolBarRow& r) { return r.group == group; });
    LoggingToolBarState state;
    state.edit = row.edit;
    state.deleteLog = row.deleteLog;
    state.start = row.start;
    state.restart = row.restart;
    state.stop = row.stop;
    state.download = row.download;
    // A -1 leaves the optional empty, which tells the caller to keep the set now shown.
    if (row.deleteSet >= 0) {
        state.deleteSet = row.deleteSet;
    }
    if (row.startSet >= 0) {
        state.startSet = row.startSet;
    }
    // Start and Pause share this button, so clearing it greys Pause for a running log too; stop,
    // restart and download stay as the row gives them.
    if (offline) {
        state.start = false;
    }
    // Download keeps the row's value. Both sets go to 0 here, even for Other, whose row would
    // leave them unchanged.
    if (!supportsLogging) {
        state.newLog = state.edit = state.deleteLog = state.start = state.restart = state.stop = false;
        state.deleteSet = 0;
        state.startSet = 0;
    } else {
        state.newLog = true;
    }
    return state;
}

LoggingEditCommands EditCommandsFor(int logState, bool canPaste, bool supportsLogging)
{
    LoggingEditCommands commands;
    commands.copy = true;
    // Paste does not depend on the selected log, so with nothing selected it can still be on while
    // copy and delete are off.
    commands.paste = canPaste;
    switch (GroupOf(logState)) {
    case StateGroup::Invalid:
    case StateGroup::Scheduled:
    case StateGroup::Stopped:
    case StateGroup::Deleted:
        commands.deleteItem = true;
        break;
    case StateGroup::Running:
    case StateGroup::Suspended:
        commands.deleteItem = false;
        break;
    case StateGroup::Other:
        commands.deleteItem = false;
        commands.copy = false;
        break;
    }
    if (!supportsLogging) {
        commands.copy = commands.paste = commands.deleteItem = false;
        // Set only here; otherwise cut has no value, which is not the same as false.
        commands.cut = false;
    }
    return commands;
}

std::vector<int> EnabledContextCommandsFor(int logState, bool canPaste, bool offline, bool supportsLogging)
{
    const StateGroup group = GroupOf(logState);
    // New needs no selection, while Copy needs a log of a group other than Other.
    std::vector<int> enabled{kLogCommandNew};
    if (group != StateGroup::Other) {
        enabled.push_back(kLogCommandCopy);
    }
    if (canPaste) {
        enabled.push_back(kLogCommandPaste);
    }
    for (const MenuRow& row : MenuRows()) {
        if (row.group == group) {
            enabled.insert(enabled.end(), row.commands.begin(), row.commands.end());
        }
    }
    // The parameter is auto because the two command arrays differ in size and so in type.
    const auto drop = [&enabled](auto commands) {
        std::erase_if(enabled, [&commands](int id) {
            return std::find(commands.begin(), commands.end(), id) != commands.end();
        });
    };
    if (offline) {
        drop(kOnlineOnlyCommands);
    }
    // Comes after the additions so that it also removes New, Copy and Paste; only Download,
    // Properties and Add Note can remain. A stopped log then offers Download and Properties.
    if (!supportsLogging) {
        drop(kLoggingOnlyCommands);
    }
    return enabled;
}

LogStatusText GetLogStatusText(uint32_t logState)
{
    LogStatusText status{ToQString(LogStateText(logState)), kInvalidIcon};
    // State 11 gives icon 6; a state without a row, such as 3, keeps icon 7.
    for (const StatusIcon& row : kStatusIcons) {
        if (row.state == logState) {
            status.icon = row.icon;
        }
    }
    return status;
}

QStringList CommonLogStatusTexts()
{
    QStringList texts;
    for (const StatusIcon& row : kStatusIcons) {
        texts.append(ToQString(LogStateText(row.state)));
    }
    return texts;
}

// State 0 is not counted, though GroupOf puts it with the invalid ones; stopped (14) and deleted
// (15) are not counted either.
bool IsActiveOrInvalidLogState(uint32_t logState)
{
    return (logState >= 1 && logState <= 5) || (logState >= 10 && logState <= 13);
}
