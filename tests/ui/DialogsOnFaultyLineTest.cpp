// Every dialog, wizard and panel command that fills itself from the instrument or writes to it, on a
// faulty line: one row a dialog, each row run through the same faults from each transaction of its
// sequence, and checked against the test instrument's registers. A field shows what the instrument
// holds or stays empty while one box says so; nothing unread is written; a box names what the line did
// and what the instrument now holds, or says this is unknown only where the line gave nothing to read
// back; a wait of more than about a second shows the notice that names it.
//
// A dialog added later joins with one row: a function in its group's file under faulty_line/, named in
// Rows() below.
#include "faulty_line/DialogRow.h"

#include "support/LineAtBoxes.h"
#include "support/SimFaults.h"

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace dialogs_on_faulty_line {

// What the test instrument's line does.
struct Fault
{
    const char* name;
    const char* plan; // the fault plan's syntax, counted from the faulted transaction
    enum Kind
    {
        Silent,
        Late,
        Garbled,
        Busy,
        Refused
    } kind;
};

constexpr Fault kFaults[] = {
    {"SilenceLasting", "silence", Fault::Silent},
    {"SilenceOnce", "silence,times=1", Fault::Silent},
    {"SilenceTwice", "silence,times=2", Fault::Silent},
    {"SilenceFourTimes", "silence,times=4", Fault::Silent},
    // Answers late by a little over the time-out and by 2, 3, 10 and 30 times it: each holds up the ones
    // after it by as much, so the channel meets the late answer of another request at every distance.
    {"LateALittleLasting", "delay:120", Fault::Late},
    {"LateALittleOnce", "delay:120,times=1", Fault::Late},
    {"Late2xLasting", "delay:200", Fault::Late},
    {"Late2xOnce", "delay:200,times=1", Fault::Late},
    {"Late3xLasting", "delay:300", Fault::Late},
    {"Late3xOnce", "delay:300,times=1", Fault::Late},
    {"Late10xLasting", "delay:1000", Fault::Late},
    {"Late10xOnce", "delay:1000,times=1", Fault::Late},
    {"Late30xLasting", "delay:3000", Fault::Late},
    {"Late30xOnce", "delay:3000,times=1", Fault::Late},
    {"CutAnswer", "drop:3,times=1", Fault::Garbled},
    {"BadCrc", "badcrc,times=1", Fault::Garbled},
    {"Busy", "busy", Fault::Busy},
    {"ExceptionLasting", "exception:4", Fault::Refused},
    {"ExceptionOnce", "exception:4,times=1", Fault::Refused},
};

// Notes on the run each request that the dialog's own thread sent, while it lives: a worker's requests
// (a reading thread's, a transfer's) wait while the dialog stays live, with a progress of their own.
class RequestWatcher
{
public:
    RequestWatcher(SimMemoryLine& line, DialogRun& run) : m_line(line)
    {
        line.SetHook([&run, ui = std::this_thread::get_id()](const SimMemoryLine::Request& request) {
            if (request.writer == ui) {
                run.NoteRequest();
            }
        });
    }
    ~RequestWatcher() { m_line.SetHook({}); }
    RequestWatcher(const RequestWatcher&) = delete;
    RequestWatcher& operator=(const RequestWatcher&) = delete;

private:
    SimMemoryLine& m_line;
};

const std::vector<DialogRow>& Rows()
{
    static const std::vector<DialogRow> rows = {
        AnalogRow(), DeviceNameRow(), SetClockRow(), AlarmRow(), TdsRow(), LevelRow(), CommunicationRow(),
        DiagnosticsRow(), SensorUnitRow(), OxygenProbeRow(), Sdi12Row(),
        // The diagnostics of the other families and the Device Setup page's commands.
        SondeDiagnosticsRow(), OxygenProbeDiagnosticsRow(), ControlUnitDiagnosticsRow(),
        PagedDiagnosticsRow(), BluetoothCableRow(), ClearStatusRow(), GoOfflineRow(),
        // The Home panel's readings and the dashboard's commands.
        HomeReadingsRow(), DashboardSiteRow(), DashboardTimeSyncRow(),
        // The sensor set-up's other dialogs.
        AdditionalSettingsRow(), AdditionalSettingsSondeRow(), SensorSentinelRow(),
        // The calibration wizards.
        PressureAdjustmentRow(), ConductivityReferenceRow(), OlvarBarometerRow(), CalibrationModeRow(),
        CalibrationRestoreRow(),
        // Logging > New, the log set-up wizard.
        LogSetupLevelRow(), LogSetupTdsRow(),
        // The Logging panel's commands and pop-ups.
        LogStartRow(),      LogPauseRow(),    LogResumeRow(),  LogStopRow(),     LogDeleteRow(),
        LogUndeleteRow(),   LogNotesRow(),    LogSummaryRow(), LogRestartRow(),  LogResumeFromMenuRow(),
        // The calibration wizards' restores of the factory calibration.
        PHORPRestoreRow(), OlvarRestoreRow(),
        // The pressure sensor zeroed.
        PressureZeroRow(),
        // The Logging panel's copy and paste of a log set-up.
        LogCopyRow(), LogPasteRow(),
        // The Device Setup page's power management and the dashboard's site list.
        PowerManagementRow(), DashboardSiteListRow(),
        // The dialogs a connection shows of itself.
        LevelReminderRow(),
        // The set-up dialogs' commands that act on the instrument at once.
        AnalogHoldRow(),
        // The preferences that reach the connected instrument.
        PreferencesCommunicationRow(),
        // The My Data forms that write to the connected instrument.
        MyDataSiteRow(),
        // The pH/ORP and optical DO wizards' stabilisation pages put the sensor into calibration mode.
        PHORPCalibrationModeRow(), OlvarCalibrationModeRow(),
        // The multi-sensor sonde's diagnostics pages.
        SondeOlvarDiagnosticsRow(), SondeConductivityDiagnosticsRow(), SondePHORPDiagnosticsRow(),
        // The Logging panel's Download.
        LogDownloadRow(), LogDownloadNewDataRow(), LogDownloadIntervalRow(),
        // The Device Setup page's firmware update.
        FirmwareUploadRow(),
        // Logging > Edit, the log set-up wizard on a log the instrument holds.
        LogEditRow(),
        // The Device Setup page read again.
        DeviceSetupPageRow()};
    return rows;
}

// ---------------------------------------------------------------------------------------------------
// The checks.

bool SameValue(const std::string& shown, const std::string& held)
{
    if (shown == held) {
        return true;
    }
    bool shownIsNumber = false;
    bool heldIsNumber = false;
    const double a = QString::fromStdString(shown).toDouble(&shownIsNumber);
    const double b = QString::fromStdString(held).toDouble(&heldIsNumber);
    return shownIsNumber && heldIsNumber && std::abs(a - b) <= 1e-5 * std::max(1.0, std::abs(b));
}

// The codes of a box's "Error: XXXXXXXX" lines, and of the facade's "Original Error: [XXXXXXXX]".
std::vector<uint32_t> BoxCodes(const std::string& box)
{
    std::vector<uint32_t> codes;
    static const std::regex code("Error: \\[?([0-9A-Fa-f]{8})");
    for (auto it = std::sregex_iterator(box.begin(), box.end(), code); it != std::sregex_iterator(); ++it) {
        codes.push_back(static_cast<uint32_t>(std::stoul((*it)[1].str(), nullptr, 16)));
    }
    return codes;
}
// A box that says what the instrument now holds is unknown: it is, or it could not be read back.
bool SaysUnknown(const std::string& box)
{
    return box.find("unknown") != std::string::npos ||
           box.find("could not be read back") != std::string::npos;
}
const std::string kReadBackRefused = "The instrument refused the read-back of what it now holds.";
const std::string kRefusedKeepsFormer = "The instrument refused the new ";

bool IsRefusalCode(uint32_t code)
{
    return code > 0x81010000 && code <= 0x810100FF;
}

struct Case
{
    std::size_t row;
    std::size_t fault;
};
std::vector<Case> AllCases()
{
    std::vector<Case> cases;
    for (std::size_t r = 0; r < Rows().size(); ++r) {
        for (std::size_t f = 0; f < std::size(kFaults); ++f) {
            cases.push_back({r, f});
        }
    }
    return cases;
}
void PrintTo(const Case& c, std::ostream* out)
{
    *out << Rows()[c.row].name << " " << kFaults[c.fault].name;
}

class DialogsOnFaultyLineTable : public DialogsOnFaultyLine, public testing::WithParamInterface<Case>
{
protected:
    struct Count
    {
        uint64_t opening = 0; // the transactions before the dialog was up
        uint64_t all = 0;
    };
    // One run of the row with the fault from the transaction on (none: a clean run); its transactions.
    Count RunRow(const DialogRow& row, const Fault* fault, uint64_t transaction)
    {
        SCOPED_TRACE(fault ? std::string(fault->plan) + " from transaction " + std::to_string(transaction)
                           : std::string("no fault"));
        Connect(row);
        if (HasFatalFailure()) {
            return {};
        }
        const Values before = Held(row);
        const uint64_t first = host.Faults().Transactions();
        if (fault) {
            velsim::FaultRule rule;
            std::string error;
            EXPECT_TRUE(velsim::FaultPlan::Parse(fault->plan, rule, error)) << error;
            rule.from = first + transaction;
            host.Faults().Add(rule);
        }
        DialogRun run(*this, row);
        std::vector<bool> silentAtBoxes;
        {
            LineAtBoxes<RecordingMessageSink> line(
                *boxes, [this] { return memoryLine->LastRequestUnanswered(ShortLineTimeOuts::kTimeOutMs); });
            RequestWatcher watcher(*memoryLine, run);
            row.run(run);
            run.SetPhase(DialogRun::kDone);
            silentAtBoxes = line.SilentAtBoxes();
        }
        // What is still on its way reaches the instrument before its registers are read.
        memoryLine->Settle();
        host.Faults().Clear();
        const uint64_t transactions = host.Faults().Transactions() - first;
        const Values after = Held(row);
        const std::vector<std::string> all = BoxTexts();
        Check(row, fault, run, before, after, all, silentAtBoxes);
        Disconnect();
        return {run.transactionsAtOpen - first, transactions};
    }

    void Check(const DialogRow& row, const Fault* fault, const DialogRun& run, const Values& before,
               const Values& after, const std::vector<std::string>& all, const std::vector<bool>& silent)
    {
        auto boxText = [&](std::size_t from, std::size_t to) {
            std::string text;
            for (std::size_t i = from; i < to && i < all.size(); ++i) {
                text += "\n--- box: " + all[i];
            }
            return text;
        };
        if (!run.opened) {
            // A dialog that could read nothing may stay shut, saying so in one box.
            EXPECT_EQ(all.size(), 1u)
                << "the dialog never opened: one box says why" << boxText(0, all.size());
        }
        // Every field shows what the instrument holds, or is empty and one box has said so.
        bool anyEmpty = false;
        for (const auto& [field, text] : run.shown) {
            if (text.empty()) {
                anyEmpty = true;
                continue;
            }
            EXPECT_TRUE(SameValue(text, before.at(field)))
                << "the field \"" << field << "\" shows " << text << ", the instrument holds "
                << before.at(field) << boxText(0, run.boxesAtOpen);
        }
        std::string fields;
        for (const auto& [field, text] : run.shown) {
            fields += " " + field + "=\"" + text + "\"";
        }
        if (row.polled) {
            EXPECT_TRUE(all.empty()) << "a polled panel shows no box of its own for a failed reading;"
                                     << fields << boxText(0, all.size());
        } else if (anyEmpty) {
            EXPECT_EQ(run.boxesAtOpen, 1u)
                << "a field opened empty: one box says which values could not be read;" << fields
                << boxText(0, run.boxesAtOpen);
        }
        // Nothing unread is written: each register holds what it held, or what the user entered, or
        // what a box after OK says it now holds (a sequence may pass through other values), or a box
        // says that this is unknown.
        auto toldAfterOk = [&](const std::string& field, const std::string& value) {
            const std::string form = row.boxForm ? row.boxForm(field, value) : value;
            for (std::size_t i = run.boxesAtOpen; i < all.size(); ++i) {
                if (SaysUnknown(all[i]) || all[i].find(kReadBackRefused) != std::string::npos ||
                    (!form.empty() && all[i].find(form) != std::string::npos)) {
                    return true;
                }
            }
            return false;
        };
        for (const auto& [field, value] : after) {
            const auto typed = row.typed.find(field);
            const bool entered = typed != row.typed.end() && value == typed->second;
            EXPECT_TRUE(value == before.at(field) || entered || (run.pressed && toldAfterOk(field, value)))
                << "the instrument's \"" << field << "\" became " << value << " (it held " << before.at(field)
                << ")" << boxText(0, all.size());
        }
        // After OK: no box, or only the row's box that says it took, only where the instrument took what
        // was entered.
        auto asks = [&](const std::string& box) {
            return std::any_of(row.questions.begin(), row.questions.end(),
                               [&](uint32_t id) { return box == LoadMessageText(id).ToUtf8(); });
        };
        bool otherBox = false;
        for (std::size_t i = run.boxesAtOpen; i < all.size(); ++i) {
            otherBox = otherBox || (!asks(all[i]) && (!row.tookText || all[i] != row.tookText()));
        }
        if (run.pressed && !otherBox) {
            for (const auto& [field, value] : row.typed) {
                EXPECT_EQ(after.at(field), value)
                    << "no failure told after OK, but the instrument's \"" << field << "\" holds "
                    << after.at(field) << boxText(run.boxesAtOpen, all.size());
            }
        }
        // Each box: the cause the line gave, and "unknown" only where the line gave nothing to read.
        for (std::size_t i = 0; i < all.size(); ++i) {
            const std::string& box = all[i];
            const bool silentHere = i < silent.size() && silent[i];
            if (SaysUnknown(box)) {
                EXPECT_TRUE(silentHere) << "the box says it is unknown, but the line answered: " << box;
            }
            for (uint32_t code : BoxCodes(box)) {
                if (IsRefusalCode(code)) {
                    EXPECT_TRUE(fault && (fault->kind == Fault::Busy || fault->kind == Fault::Refused))
                        << "the box names a refusal the instrument never gave: " << box;
                } else if (fault && (fault->kind == Fault::Busy || fault->kind == Fault::Refused) &&
                           std::string(fault->plan).find("times=") == std::string::npos) {
                    EXPECT_TRUE(IsRefusalCode(code)) << "the instrument refused, but the box names: " << box;
                }
            }
            // A failure after OK that is not unknown names what the instrument now holds, or that it
            // refused to say.
            const bool readBackRefused = box.find(kReadBackRefused) != std::string::npos;
            if (readBackRefused) {
                EXPECT_FALSE(silentHere) << "a refused read-back, but the line was silent: " << box;
            }
            // A refusal the instrument gave that says it keeps what it had: it does.
            const bool keepsFormer = box.find(kRefusedKeepsFormer) != std::string::npos;
            if (keepsFormer) {
                EXPECT_FALSE(silentHere) << "a refusal, but the line was silent: " << box;
                for (const auto& [field, value] : row.typed) {
                    EXPECT_EQ(after.at(field), before.at(field))
                        << "the box says the instrument kept its \"" << field << "\", but it holds "
                        << after.at(field) << ": " << box;
                }
            }
            if (i >= run.boxesAtOpen && run.pressed && !SaysUnknown(box) && !readBackRefused &&
                !keepsFormer && !BoxCodes(box).empty()) {
                for (const auto& [field, value] : row.typed) {
                    if (after.at(field) == value) {
                        continue;
                    }
                    const std::string form =
                        row.boxForm ? row.boxForm(field, after.at(field)) : after.at(field);
                    if (!form.empty()) {
                        EXPECT_NE(box.find(form), std::string::npos)
                            << "the box does not say that the instrument's \"" << field << "\" holds " << form
                            << ": " << box;
                    }
                }
            }
        }
        const std::string unnamed = run.UnnamedLongWait();
        EXPECT_TRUE(unnamed.empty()) << "a wait on the line with no notice: " << unnamed;
    }
};

TEST_P(DialogsOnFaultyLineTable, FieldsBoxesAndRegistersAgreeWithTheInstrument)
{
    const DialogRow& row = Rows()[GetParam().row];
    const Fault& fault = kFaults[GetParam().fault];
    // The clean run counts the dialog's transactions; then the fault from each of them on. A lasting
    // fault from a transaction meets every one after it, so it starts at the first, the middle and the
    // last of the opening's and of OK's: a fault of a few requests starts at every one.
    const Count count = RunRow(row, nullptr, 0);
    ASSERT_GT(count.all, 0u);
    std::vector<uint64_t> starts;
    if (std::string(fault.plan).find("times=") != std::string::npos) {
        for (uint64_t t = 0; t < count.all; ++t) {
            starts.push_back(t);
        }
    } else {
        const uint64_t ok = std::min(count.opening, count.all - 1);
        starts = {0, ok / 2, ok == 0 ? 0 : ok - 1, ok, (ok + count.all) / 2, count.all - 1};
        std::sort(starts.begin(), starts.end());
        starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    }
    for (uint64_t t : starts) {
        RunRow(row, &fault, t);
        if (HasFatalFailure()) {
            return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EachDialog, DialogsOnFaultyLineTable, testing::ValuesIn(AllCases()),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(Rows()[info.param.row].name) + "_" +
                                    kFaults[info.param.fault].name;
                         });

} // namespace dialogs_on_faulty_line
