// The Logging panel's commands on the instrument and its pop-ups that read or write it, as rows of the
// table of dialogs on a faulty line. Each row builds the panel and its tool-bar page on the table's
// connection: the list is read as the panel opens, the log is selected, and the user gives the command.
#include "faulty_line/LoggingPanelRows.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/ControlIds.h"
#include "logfile/LogFileWriter.h"
#include "sitedb/CLogConfigurationData_s.h"
#include "ui/logging/CDlgPopupLogNotes.h"
#include "ui/logging/CDlgPopupLoggingSummary.h"

#include "LogBlocks.h"

#include <QMenu>
#include <QPlainTextEdit>

#include <algorithm>
#include <optional>

namespace dialogs_on_faulty_line {

namespace {

using namespace logging_rows;

constexpr uint32_t kStopQuestion = 472;
constexpr uint32_t kDeleteQuestion = 81;
constexpr uint32_t kNoSupportedParameterText = 896;
constexpr uint32_t kLogTypeNotSupportedText = 897;
// The note the user adds.
constexpr const char* kNote = "Level checked";

// The log's state as the instrument holds it, as the list and the boxes name it.
Values HeldState(velsim::Instrument& i)
{
    return Values{{"state", HeldStateText(i)}};
}

// How the user gives the command once the log is selected: the act, or none where it is not offered.
using CommandOffer = std::function<std::function<void()>(LoggingPanel&)>;

// The panel opens with the list of the instrument's logs, the user selects the log and gives the
// command; after it the list shows the log's state as the instrument holds it, or no row of it, unless
// the line was found lost.
std::function<void(DialogRun&)> CommandGiven(const CommandOffer& offer, int answer)
{
    return [offer, answer](DialogRun& run) {
        run.fixture.boxes->SetAnswer(answer);
        LoggingPanel shown(run);
        Panel& panel = shown.panel;
        if (!shown.OpenOnTheLog(run)) {
            return;
        }
        const std::function<void()> give = offer(shown);
        if (!give) {
            return;
        }
        const int lostLines = run.fixture.notifier.DeviceDisconnects();
        run.Act(give);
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

// The tool-bar button of the command (on its second image set when `second`).
std::function<void(DialogRun&)> CommandThroughButton(int button, bool second, int answer)
{
    return CommandGiven(
        [button, second](LoggingPanel& shown) -> std::function<void()> {
            CBitmapButtonEx* pressed = shown.page.Button(button);
            if (pressed->GetAlternateImage() != second || !pressed->isEnabled()) {
                return {};
            }
            return [pressed] { pressed->click(); };
        },
        answer);
}

// The command's item of the list's context menu.
std::function<void(DialogRun&)> CommandThroughMenu(int command, int answer)
{
    return CommandGiven(
        [command](LoggingPanel& shown) -> std::function<void()> {
            for (QAction* action : shown.panel.ContextMenu().actions()) {
                if (GetControlId(action) == command && action->isEnabled()) {
                    return [action] { action->trigger(); };
                }
            }
            return {};
        },
        answer);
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

// The copied set-up file, when it exists.
std::optional<CWideString> CopiedSetUp(DialogRun& run)
{
    CWideString path;
    if (run.fixture.Settings().GetCopiedLogPath(path) != 1) {
        return std::nullopt;
    }
    return path;
}

constexpr uint16_t kSiteRegister = 49051;

std::string SiteNameHeld(velsim::Instrument& i)
{
    return QString::fromStdU16String(i.Bank().GetText(kSiteRegister, 32)).toStdString();
}

// The log the paste made: the name and state of the one log beside the copied one; empty when there is
// none.
std::string PastedLogHeld(velsim::Instrument& i)
{
    for (const velsim::SimLog& log : i.Logs().Logs()) {
        if (log.fileNumber != kLog && log.status != 15) {
            return QString::fromStdU16String(log.settings.name).toStdString() + " (" + StateText(log.status) +
                   ")";
        }
    }
    return {};
}

// The pasted log as the list shows it, as PastedLogHeld names it; empty when the list has no row of it.
std::string PastedLogCell(const Panel& panel)
{
    const auto& directory = panel.Directory();
    for (uint32_t row = 0; row < directory.GetCount(); ++row) {
        if (directory[row].fileNumber != kLog && directory[row].status != 15) {
            return directory[row].logName.ToUtf8() + " (" +
                   Utf8(panel.List().GetItemText(static_cast<int>(row), kStatusColumn)) + ")";
        }
    }
    return {};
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

// Resume of the context menu: the Start button resumes through another command.
DialogRow LogResumeFromMenuRow()
{
    DialogRow row = CommandRow("LogResumeFromMenu", 13, 12, Page::kStartButton, false);
    row.run = CommandThroughMenu(kLogCommandResume, kMessageBoxIdOk);
    return row;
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

// Restart of the running log: it runs on, and the instrument notes the restart in it.
DialogRow LogRestartRow()
{
    DialogRow row = CommandRow("LogRestart", 12, 12, Page::kRestartButton, false);
    row.held = [](velsim::Instrument& i) {
        Values held = HeldState(i);
        const velsim::SimLog* log = i.Logs().Find(kLog);
        held["restarted"] = log && HoldsRestartNote(*log) ? "yes" : "no";
        return held;
    };
    row.typed["restarted"] = "yes";
    // The log's state is named as the other commands name it; whether the log was restarted, the state
    // cannot tell, so the run checks what the box says of it.
    row.boxForm = [](const std::string& field, const std::string& value) {
        return field == "restarted" ? std::string() : StateInBox(field, value);
    };
    row.run = [command = row.run](DialogRun& run) {
        const std::size_t earlier = run.fixture.boxes->Requests().size();
        command(run);
        const std::string restarted = run.fixture.Held(run.row).at("restarted");
        const std::string running = StateInBox("state", StateText(12));
        const std::string refusedIt = "It refused the command, so it did not carry it out.";
        const std::string unclear = "Whether it carried out the command cannot be told from that state.";
        const std::vector<MessageBoxRequest> boxes = run.fixture.boxes->Requests();
        for (std::size_t i = earlier; i < boxes.size(); ++i) {
            const std::string box = boxes[i].text.ToUtf8();
            if (box.find(running) == std::string::npos) {
                continue;
            }
            // The log read back running: an exception answer says the instrument did not restart it,
            // any other failure leaves that open.
            const bool refused = box.find("Error: [8101") != std::string::npos;
            EXPECT_NE(box.find(refused ? refusedIt : unclear), std::string::npos) << box;
            if (refused) {
                EXPECT_EQ(restarted, "no") << "the box says the instrument refused the restart: " << box;
            }
        }
    };
    return row;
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

// Copy of the stopped log's set-up: the configuration read from the instrument into the copied set-up
// file, which then offers Paste.
DialogRow LogCopyRow()
{
    return {"LogCopy",
            1,
            {},
            HeldState,
            {},
            [](DialogRun& run) {
                LoggingPanel shown(run);
                Panel& panel = shown.panel;
                if (!shown.OpenOnTheLog(run)) {
                    return;
                }
                const std::size_t boxes = run.fixture.boxes->Requests().size();
                const int lostLines = run.fixture.notifier.DeviceDisconnects();
                run.Act([&] { panel.RunCommand(kLogCommandCopy); });
                // The copy is whole, or there is none and a box or the lost line has said why.
                const std::optional<CWideString> copied = CopiedSetUp(run);
                if (run.fixture.boxes->Requests().size() != boxes ||
                    run.fixture.notifier.DeviceDisconnects() != lostLines) {
                    EXPECT_FALSE(copied) << "a failed copy left a copied set-up to paste";
                    return;
                }
                ASSERT_TRUE(copied) << "no box, but no copied set-up";
                CLogConfigurationData_s setup;
                ASSERT_EQ(run.fixture.facade.GetLogConfigurationFromFile(setup, *copied), 0u);
                EXPECT_EQ(setup.logName.ToUtf8(), kLogName);
            },
            {},
            {},
            WithLog(14)};
}

// Paste of a stopped log's set-up, copied earlier: the site the set-up names and a new log of it, which
// the list then shows as the instrument holds it.
DialogRow LogPasteRow()
{
    return {
        "LogPaste",
        1,
        [](velsim::Instrument& i) { i.Bank().SetText(kSiteRegister, u"Avon", 32); },
        [](velsim::Instrument& i) {
            return Values{{"site", SiteNameHeld(i)}, {"log", PastedLogHeld(i)}};
        },
        {{"site", "North field"}, {"log", std::string(kLogName) + " (" + StateText(10) + ")"}},
        [](DialogRun& run) {
            LoggingPanel shown(run);
            Panel& panel = shown.panel;
            // The copy made earlier: the stopped log's configuration as the instrument gives it.
            const velsim::Bytes block =
                run.fixture.host.With([](velsim::Instrument& i) { return i.Logs().Find(kLog)->configBlock; });
            CWideString path;
            ASSERT_GE(run.fixture.Settings().GetCopiedLogPath(path), 0);
            LogFileWriter writer;
            ASSERT_EQ(writer.Create(path), 0u);
            ASSERT_EQ(writer.WriteConfiguration(static_cast<uint32_t>(block.size()), block.data()), 0u);
            ASSERT_EQ(writer.Close(), 0u);
            panel.RefreshLogList();
            run.Opened({});
            if (panel.Directory().GetCount() == 0) {
                return;
            }
            const int lostLines = run.fixture.notifier.DeviceDisconnects();
            run.Act([&] { panel.RunCommand(kLogCommandPaste); });
            // The instrument logs the set-up's parameters in its log type: a check that could not
            // read it never says otherwise.
            for (const MessageBoxRequest& box : run.fixture.boxes->Requests()) {
                for (uint32_t unsupported : {kNoSupportedParameterText, kLogTypeNotSupportedText}) {
                    EXPECT_NE(box.text, LoadMessageText(unsupported))
                        << "the box says the instrument does not support the set-up";
                }
            }
            if (run.fixture.notifier.DeviceDisconnects() != lostLines) {
                return;
            }
            const std::string cell = PastedLogCell(panel);
            const std::string held = run.fixture.Held(run.row).at("log");
            EXPECT_TRUE(cell.empty() || cell == held)
                << "after the paste the list shows " << cell << ", the instrument holds " << held;
        },
        // What the instrument holds of the site and the log, as the box names it.
        [](const std::string& field, const std::string& value) {
            if (field == "site") {
                return "Site Name:\t" + value;
            }
            return value.empty() ? std::string("The log is not on the instrument.") : "Log Name:\t" + value;
        },
        {},
        WithLog(14)};
}

} // namespace dialogs_on_faulty_line
