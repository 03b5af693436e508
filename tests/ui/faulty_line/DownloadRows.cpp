// The Logging panel's Download as a row of the table of dialogs on a faulty line: the list is read as
// the panel opens, the user selects the log, presses Download and OK in the options (all data); the
// progress window writes the download note into the instrument's log, runs the transfer, and the
// download is filed in "Site Data". What the row holds is the log as the PC keeps it: the instrument's
// log, with the note of its own download, or no file at all (a failed transfer may leave the note in
// the instrument's log: it records the attempt).
#include "faulty_line/LoggingPanelRows.h"

#include "controls/CBitmapButtonEx.h"
#include "foundation/WorkingFolder.h"
#include "logfile/CTWLogNotesRecord.h"
#include "logfile/CTWUserNotes.h"
#include "logfile/LogFileReader.h"
#include "texts/ProgramTexts.h"
#include "ui/logging/CDlgFileTransferProgressDisplay.h"
#include "ui/logging/CDlgPopupDownloadOptions.h"
#include "ui/logging/DownloadFiling.h"

#include <QRadioButton>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace dialogs_on_faulty_line {

namespace {

using namespace logging_rows;
using Options = CDlgPopupDownloadOptions;
using Transfer = CDlgFileTransferProgressDisplay;
namespace fs = std::filesystem;

constexpr uint32_t kViewNowQuestion = 91;
// What the row holds of a download that went well: the PC keeps the log with the note of its download.
constexpr const char* kFiledAndNoted = "the log with its download note";

fs::path SiteData()
{
    fs::path folder;
    EXPECT_EQ(GetSiteDataFolder(folder), 0u);
    return folder;
}

std::vector<fs::path> LogFilesIn(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".vml") {
            files.push_back(entry.path());
        }
    }
    return files;
}

bool IsUserNote(const velsim::Bytes& record, uint32_t subtype)
{
    // The record's head (8 bytes, the type last), the sub-header 00 02, the subtype.
    return record.size() > 10 && record[7] == TWSystem::kNoteUser && record[10] == subtype;
}

// The notes of the instrument's log, record after record.
velsim::Bytes NotesOf(const velsim::SimLog& log)
{
    velsim::Bytes notes;
    for (const velsim::Bytes& record : log.notes) {
        notes.insert(notes.end(), record.begin(), record.end());
    }
    return notes;
}

// The notes of a downloaded file but the mark the PC adds that the file holds every note of the log.
velsim::Bytes NotesBesideAllNotesMark(const CByteBuffer& block)
{
    velsim::Bytes notes;
    const uint8_t* bytes = block.GetData();
    for (uint32_t at = 0; at < block.GetLength() && bytes[at] > 0 && at + bytes[at] <= block.GetLength();
         at += bytes[at]) {
        const velsim::Bytes record(bytes + at, bytes + at + bytes[at]);
        if (!IsUserNote(record, TWSystem::kUserNoteAllLogNotes)) {
            notes.insert(notes.end(), record.begin(), record.end());
        }
    }
    return notes;
}

velsim::Bytes ToBytes(const CByteBuffer& buffer)
{
    return velsim::Bytes(buffer.GetData(), buffer.GetData() + buffer.GetLength());
}

// A log file of the PC against the instrument's log: "the log" when it holds the configuration, the
// notes (the download's own note among them, written before the transfer) and the data the
// instrument's log holds, with its download note or without one, else what differs.
std::string FileAgainstLog(const fs::path& file, velsim::Instrument& i)
{
    velsim::SimLog* log = i.Logs().Find(kLog);
    LogFileReader reader;
    CByteBuffer cfg, notes, data;
    if (!log || reader.Open(CWideString::FromUtf8(file.string())) != 0 || reader.GetConfiguration(cfg) != 0 ||
        (reader.GetNotesSize() > 0 && reader.ReadNotes(reader.GetNotesSize(), notes) != 0) ||
        (reader.GetDataSize() > 0 && reader.ReadData(reader.GetDataSize(), data) != 0)) {
        return "a file that cannot be read";
    }
    std::string differs;
    if (ToBytes(cfg) != log->configBlock) {
        differs += " configuration";
    }
    if (NotesBesideAllNotesMark(notes) != NotesOf(*log)) {
        differs += " notes";
    }
    if (ToBytes(data) != i.Logs().DataBlock(kLog, std::nullopt)) {
        differs += " data";
    }
    if (!differs.empty()) {
        return "a file whose" + differs + " differ";
    }
    // The instrument's log held no download note before this download.
    const auto downloadNotes =
        std::count_if(log->notes.begin(), log->notes.end(),
                      [](const velsim::Bytes& r) { return IsUserNote(r, TWSystem::kUserNoteDownload); });
    return downloadNotes == 0   ? "the log without a download note"
           : downloadNotes == 1 ? kFiledAndNoted
                                : "the log with " + std::to_string(downloadNotes) + " download notes";
}

// The log as the PC keeps it: in "Site Data", or a download left in the private folder.
std::string HeldDownload(velsim::Instrument& i)
{
    const std::vector<fs::path> files = LogFilesIn(SiteData());
    std::string file = files.empty()      ? "no file"
                       : files.size() > 1 ? std::to_string(files.size()) + " files"
                                          : FileAgainstLog(files.front(), i);
    if (!DownloadFiling::DownloadsLeftBehind().empty()) {
        file += " and a download left in the private folder";
    }
    return file;
}

// The Download command from the panel's button with the mode's option; the list shows the log's state
// before and after as the instrument holds it.
void Download(DialogRun& run, int mode)
{
    LoggingPanel shown(run);
    Panel& panel = shown.panel;
    // The log stays selected as the user left it.
    panel.RefreshLogList(kLog);
    run.Opened({{"state", StateCell(panel)}});
    if (panel.Directory().GetCount() == 0) {
        return;
    }
    std::unique_ptr<ModalDialogDriver<Transfer>> progress;
    ModalDialogDriver<Options> options([&](Options& d) {
        Item<QRadioButton>(d, mode)->setChecked(true);
        // The progress window names the wait while it is up.
        progress = std::make_unique<ModalDialogDriver<Transfer>>([&run](Transfer& t) {
            run.SetPhase(DialogRun::kProgress);
            QObject::connect(&t, &QDialog::finished, [&run] { run.SetPhase(DialogRun::kPressing); });
        });
        run.Press(Item<QAbstractButton>(d, kIdOk));
        if (d.isVisible()) {
            d.reject();
        }
    });
    const int lostLines = run.fixture.notifier.DeviceDisconnects();
    shown.page.Button(Page::kDownloadButton)->click();
    EXPECT_TRUE(options.Acted()) << "Download showed no options";
    if (run.fixture.notifier.DeviceDisconnects() != lostLines) {
        // The main view takes the panel away with the lost line.
        return;
    }
    const std::string cell = StateCell(panel);
    const std::string held = run.fixture.Held(run.row).at("state");
    EXPECT_TRUE(cell.empty() || cell == held)
        << "after the download the list shows the log " << cell << ", the instrument holds it " << held;
}

// The row of a download with the mode's option: the instrument's one stopped log, with its identifier,
// is downloaded whole, as the PC holds none of it yet.
DialogRow DownloadRow(const char* name, int mode)
{
    DialogRow row = {name,
                     1,
                     // Each run starts with no download on the PC.
                     [](velsim::Instrument&) {
                         for (const fs::path& file : LogFilesIn(SiteData())) {
                             std::error_code error;
                             fs::remove(file, error);
                         }
                     },
                     [](velsim::Instrument& i) {
                         return Values{{"state", HeldStateText(i)}, {"download", HeldDownload(i)}};
                     },
                     {{"download", kFiledAndNoted}},
                     [mode](DialogRun& run) { Download(run, mode); },
                     // A box after a complete download whose note the instrument did not take says so.
                     [](const std::string&, const std::string& value) {
                         return std::string(value == "the log without a download note"
                                                ? "The instrument's log does not hold the download note."
                                                : "");
                     },
                     [] {
                         return QString::fromStdU16String(
                                    ProgramText(u"Download Complete - Total Elapsed Time: %s"))
                             .replace(QStringLiteral("%s"), QStringLiteral("00:00:00"))
                             .toStdString();
                     },
                     [](velsim::InstrumentDescription& desc) {
                         WithLog(14)(desc);
                         desc.logs.front().logGuid = velsim::NewGuid();
                     }};
    row.questions = {kViewNowQuestion};
    return row;
}

} // namespace

// All data: the transfer alone.
DialogRow LogDownloadRow()
{
    return DownloadRow("LogDownload", Options::kAllData);
}

// New data only: OK reads the log's identifier first.
DialogRow LogDownloadNewDataRow()
{
    return DownloadRow("LogDownloadNewData", Options::kNewData);
}

// A time interval: the pickers open on the log's start and stop, so the interval holds all its data.
DialogRow LogDownloadIntervalRow()
{
    return DownloadRow("LogDownloadInterval", Options::kInterval);
}

} // namespace dialogs_on_faulty_line
