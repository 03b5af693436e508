#pragma once
// What the rows of the Logging panel share (LoggingRows.cpp, DownloadRows.cpp): the one log of the
// instrument in a state, its state as the list and the instrument name it, and the panel with its
// tool-bar page on the table's connection.

#include "faulty_line/DialogRow.h"

#include "controls/CListCtrlEx.h"
#include "sitedb/MessageTexts.h"
#include "ui/logging/CDlgControlPanelLogging.h"
#include "ui/logging/CDlgMainLogging.h"

#include <algorithm>

namespace dialogs_on_faulty_line::logging_rows {

using Panel = CDlgMainLogging;
using Page = CDlgControlPanelLogging;

inline constexpr uint16_t kLog = 3;
inline constexpr const char* kLogName = "Well 3";
inline constexpr uint32_t kDataTime = 1709294400; // 2024-03-01 12:00:00 UTC
inline constexpr int kStatusColumn = 7;
// The note a log holds before the user adds one.
inline constexpr const char16_t* kFormerNote = u"Pump on";

// The instrument holds the one log of the row in that state; a stopped or deleted log has data.
inline std::function<void(velsim::InstrumentDescription&)> WithLog(uint16_t state)
{
    return [state](velsim::InstrumentDescription& desc) {
        velsim::LogDescription log;
        log.fileNumber = kLog;
        log.name = QString::fromLatin1(kLogName).toStdU16String();
        log.site = u"North field";
        log.status = state;
        log.channels = {{1, 1}};
        log.start = velsim::DeviceTime{kDataTime - 3600, 0};
        if (state == 14 || state == 15) {
            log.rows.push_back({velsim::DeviceTime{kDataTime, 0}, {1.5f}});
        }
        log.notes.push_back({velsim::DeviceTime{kDataTime - 1800, 0}, kFormerNote});
        desc.logs = {log};
    };
}

inline std::string StateText(uint32_t state)
{
    return LogStateText(state).ToUtf8();
}

// The log's state as the instrument holds it, as the list and the boxes name it.
inline std::string HeldStateText(velsim::Instrument& i)
{
    const velsim::SimLog* log = i.Logs().Find(kLog);
    return log ? StateText(log->status) : std::string();
}

// A box that says what the instrument now holds of the log names its state so.
inline std::string StateInBox(const std::string&, const std::string& value)
{
    return std::string("\"") + kLogName + "\": " + value + ".";
}

// Whether the log holds the note the instrument leaves when it restarts the log: a running log runs on
// after a restart, so its state cannot tell.
inline bool HoldsRestartNote(const velsim::SimLog& log)
{
    // A record: its length, the time (6 bytes), the type (8: a log command), then the command word.
    constexpr uint8_t kCommandNote = 8;
    return std::any_of(log.notes.begin(), log.notes.end(), [](const velsim::Bytes& record) {
        return record.size() >= 10 && record[7] == kCommandNote && record[8] == 0xF0 && record[9] == 0x11;
    });
}

// The log's state as the list shows it; empty when the list has no row of it.
inline std::string StateCell(const Panel& panel)
{
    const auto& directory = panel.Directory();
    for (uint32_t row = 0; row < directory.GetCount(); ++row) {
        if (directory[row].fileNumber == kLog) {
            return Utf8(panel.List().GetItemText(static_cast<int>(row), kStatusColumn));
        }
    }
    return {};
}

// The Logging panel on the table's connection, with its tool-bar page, as the main view shows them.
struct LoggingPanel
{
    explicit LoggingPanel(DialogRun& run) : panel(run.fixture.facade, run.fixture.Settings()), page(panel)
    {
        panel.resize(1000, 400);
        panel.show();
        panel.DeleteCopiedLogConfiguration();
    }
    // The panel opens with the list of the instrument's logs, its state cell shown, and the user
    // selects the log; false when the list has no log.
    bool OpenOnTheLog(DialogRun& run)
    {
        panel.RefreshLogList();
        run.Opened({{"state", StateCell(panel)}});
        if (panel.Directory().GetCount() == 0) {
            return false;
        }
        panel.SelectLogByNumber(kLog);
        return true;
    }

    Panel panel;
    Page page;
};

} // namespace dialogs_on_faulty_line::logging_rows
