// The Logging panel's commands on the instrument and its pop-ups that read or write it, as rows of the
// table of dialogs on a faulty line. Each row builds the panel and its tool-bar page on the table's
// connection: the list is read as the panel opens, the log is selected, and the user gives the command.
#include "faulty_line/LoggingPanelRows.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/CListCtrlEx.h"
#include "sitedb/MessageTexts.h"
#include "ui/logging/CDlgPopupLogNotes.h"
#include "ui/logging/CDlgPopupLoggingSummary.h"

#include "LogBlocks.h"

#include <QPlainTextEdit>

namespace dialogs_on_faulty_line {

namespace {

using Panel = CDlgMainLogging;
using Page = CDlgControlPanelLogging;

constexpr uint16_t kLog = 3;
constexpr const char* kLogName = "Well 3";
constexpr uint32_t kDataTime = 1709294400; // 2024-03-01 12:00:00 UTC
constexpr int kStatusColumn = 7;
constexpr uint32_t kStopQuestion = 472;
constexpr uint32_t kDeleteQuestion = 81;
// The note a log holds before the user adds one.
constexpr const char16_t* kFormerNote = u"Pump on";
// The note the user adds.
constexpr const char* kNote = "Level checked";

// The instrument holds the one log of the row in that state; a stopped or deleted log has data.
std::function<void(velsim::InstrumentDescription&)> WithLog(uint16_t state)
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

std::string StateText(uint32_t state)
{
    return LogStateText(state).ToUtf8();
}

// The log's state as the instrument holds it, as the list and the boxes name it.
Values HeldState(velsim::Instrument& i)
{
    const velsim::SimLog* log = i.Logs().Find(kLog);
    return Values{{"state", log ? StateText(log->status) : std::string()}};
}

// A box that says what the instrument now holds of the log names its state so.
std::string StateInBox(const std::string&, const std::string& value)
{
    return std::string("\"") + kLogName + "\": " + value + ".";
}

// The log's state as the list shows it; empty when the list has no row of it.
std::string StateCell(const Panel& panel)
{
    const auto& directory = panel.Directory();
    for (uint32_t row = 0; row < directory.GetCount(); ++row) {
        if (directory[row].fileNumber == kLog) {
            return Utf8(panel.List().GetItemText(static_cast<int>(row), kStatusColumn));
        }
    }
    return {};
}

// The panel opens with the list of the instrument's logs, the user selects the log and presses the
// tool-bar button of the command (on its second image set when `second`); after it the list shows the
// log's state as the instrument holds it, or no row of it, unless the line was found lost.
std::function<void(DialogRun&)> CommandThroughButton(int button, bool second, int answer)
{
    return [button, second, answer](DialogRun& run) {
        run.fixture.boxes->SetAnswer(answer);
        LoggingPanel shown(run);
        Panel& panel = shown.panel;
        panel.RefreshLogList();
        run.Opened({{"state", StateCell(panel)}});
        if (panel.Directory().GetCount() == 0) {
            return;
        }
        panel.SelectLogByNumber(kLog);
        CBitmapButtonEx* pressed = shown.page.Button(button);
        if (pressed->GetAlternateImage() != second) {
            return;
        }
        const int lostLines = run.fixture.notifier.DeviceDisconnects();
        run.Press(pressed);
        if (run.fixture.notifier.DeviceDisconnects() != lostLines) {
            // The main view takes the panel away with the lost line.
            return;
        }
        const std::string cell = StateCell(panel);
        const Values held = run.fixture.Held(run.row);
        EXPECT_TRUE(cell.empty() || cell == held.at("state"))
            << "after the command the list shows the log " << cell << ", the instrument holds it "
            << held.at("state");
    };
}

// The user answers the command's question (its message id) with `answer`.
DialogRow CommandRow(const char* name, uint16_t before, uint16_t after, int button, bool second,
                     uint32_t question = 0, int answer = kMessageBoxIdOk)
{
    DialogRow row = {name,
                     1,
                     {},
                     HeldState,
                     {{"state", StateText(after)}},
                     CommandThroughButton(button, second, answer),
                     StateInBox,
                     {},
                     WithLog(before)};
    if (question != 0) {
        row.questions = {question};
    }
    return row;
}

// The texts of the user notes a log holds, in order.
std::vector<std::u16string> UserNotes(const velsim::SimLog& log)
{
    // A record: its length, the time (6 bytes), the type (0: the user's), then the body: a sub-header of
    // 4 bytes and the text in UTF-16, high byte first.
    constexpr size_t kTextOffset = 12;
    std::vector<std::u16string> notes;
    for (const velsim::Bytes& record : log.notes) {
        if (record.size() < kTextOffset || record[7] != 0) {
            continue;
        }
        std::u16string text;
        for (size_t i = kTextOffset; i + 1 < record.size(); i += 2) {
            text.push_back(static_cast<char16_t>(record[i] << 8 | record[i + 1]));
        }
        notes.push_back(text);
    }
    return notes;
}

} // namespace

DialogRow LogStartRow()
{
    return CommandRow("LogStart", 10, 12, Page::kStartButton, false);
}

DialogRow LogPauseRow()
{
    return CommandRow("LogPause", 12, 13, Page::kStartButton, true);
}

DialogRow LogResumeRow()
{
    return CommandRow("LogResume", 13, 12, Page::kStartButton, false);
}

DialogRow LogStopRow()
{
    return CommandRow("LogStop", 12, 14, Page::kStopButton, false, kStopQuestion, kMessageBoxIdYes);
}

DialogRow LogDeleteRow()
{
    return CommandRow("LogDelete", 14, 15, Page::kDeleteButton, false, kDeleteQuestion);
}

DialogRow LogUndeleteRow()
{
    return CommandRow("LogUndelete", 15, 14, Page::kDeleteButton, true);
}

// Add Note of the running log: the note the instrument's log holds last.
DialogRow LogNotesRow()
{
    using Notes = CDlgPopupLogNotes;
    return {
        "LogNotes",
        1,
        {},
        [](velsim::Instrument& i) {
            const velsim::SimLog* log = i.Logs().Find(kLog);
            const std::vector<std::u16string> notes = log ? UserNotes(*log) : std::vector<std::u16string>{};
            return Values{{"note", notes.empty() ? std::string()
                                                 : QString::fromStdU16String(notes.back()).toStdString()}};
        },
        {{"note", kNote}},
        [](DialogRun& run) {
            LoggingPanel shown(run);
            Panel& panel = shown.panel;
            panel.RefreshLogList();
            if (panel.Directory().GetCount() == 0) {
                run.Opened({});
                return;
            }
            panel.SelectLogByNumber(kLog);
            ModalDialogDriver<Notes> driver([&](Notes& d) {
                run.Opened({});
                Item<QPlainTextEdit>(d, Notes::kNoteEdit)->setPlainText(run.Typed("note"));
                run.Press(Item<QAbstractButton>(d, kIdOk));
                if (d.isVisible()) {
                    d.reject();
                }
            });
            panel.RunCommand(kLogCommandAddNote);
        },
        // A box says whether the log holds the note, never the note itself.
        [](const std::string&, const std::string& value) {
            return std::string(value == kNote ? "The log now holds the note."
                                              : "The log does not hold the note.");
        },
        {},
        WithLog(12)};
}

// The logging summary of the log: what the list read of it as the panel opened.
DialogRow LogSummaryRow()
{
    using Summary = CDlgPopupLoggingSummary;
    return {"LogSummary",
            1,
            {},
            [](velsim::Instrument& i) {
                const velsim::SimLog* log = i.Logs().Find(kLog);
                return Values{{"state", log ? StateText(log->status) : std::string()},
                              {"name", kLogName},
                              {"site", "North field"}};
            },
            {},
            [](DialogRun& run) {
                LoggingPanel shown(run);
                Panel& panel = shown.panel;
                panel.RefreshLogList();
                if (panel.Directory().GetCount() == 0) {
                    return;
                }
                panel.SelectLogByNumber(kLog);
                ModalDialogDriver<Summary> driver([&](Summary& d) {
                    // Each value follows one blank.
                    auto value = [&](int id) { return Utf8(d.ValueText(id).mid(1)); };
                    run.Opened({{"state", value(Summary::kStatusValue)},
                                {"name", value(Summary::kLogNameValue)},
                                {"site", value(Summary::kSiteNameValue)}});
                    d.reject();
                });
                panel.RunCommand(kLogCommandProperties);
            },
            {},
            {},
            WithLog(14)};
}

} // namespace dialogs_on_faulty_line
