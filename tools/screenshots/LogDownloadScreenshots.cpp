/*
 * Photographs the download of one generated log, from the options dialog to the boxes that end a
 * transfer. One test instrument serves the whole run: its directory supplies the log record, then
 * the same log is transferred twice, first with slowed answers and then with a dropped line. Each
 * transfer plants its own fault and clears it afterwards, so the order matters only in that the
 * slowed one needs a working line.
 */
#include "LogDownloadScreenshots.h"

#include "ScreenshotSupport.h"

#include "app/CVelmoraApp.h"
#include "controls/ControlIds.h"
#include "foundation/CDynArray.h"
#include "modbus/TWDirectoryRecord.h"
#include "services/CMVesk.h"
#include "ui/logging/CDlgFileTransferProgressDisplay.h"
#include "ui/logging/CDlgPopupDownloadOptions.h"

#include "Description.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QTimer>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

namespace {

// Enough rows, each answer slowed, for the transfer to be still running when it is pictured.
constexpr uint32_t kRows = 5000;
constexpr const char* kSlowAnswers = "delay:60";
// The line drops on the first block of the transfer.
constexpr const char* kDroppedLine = "drop:5,times=1";

// Runs the transfer dialog for the whole log to its end and removes what it downloaded.
void RunTransfer(CDlgFileTransferProgressDisplay& transfer, uint16_t logNumber)
{
    transfer.SetTransfer(logNumber, 0, COleDateTime(1970, 1, 1, 0, 0, 0),
                         COleDateTime(2105, 12, 31, 23, 59, 59));
    transfer.exec();
    std::error_code error;
    // The error_code form does not throw, so a transfer that left no file behind passes quietly.
    std::filesystem::remove(transfer.GetTempFilePath().toStdString(), error);
}

// The transfer pictured once it shows its progress and estimate, then the box of its completion.
bool SaveTransferInProgress(ServedInstrument& instrument, uint16_t logNumber, QWidget& frame,
                            const QDir& folder, PicturingPromptSink& boxes)
{
    // Planted before the dialog starts, so the transfer is slow from its first request and a timer
    // tick can fall in the middle of it.
    if (!instrument.AddFault(kSlowAnswers)) {
        return false;
    }
    CDlgFileTransferProgressDisplay transfer(instrument.Vesk(), &frame);
    auto* progress = FindControl<QProgressBar>(&transfer, CDlgFileTransferProgressDisplay::kProgressBar);
    auto* estimate = FindControl<QLabel>(&transfer, CDlgFileTransferProgressDisplay::kEstimateText);
    bool pictured = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // Both ends are left out: at 0 nothing has moved yet and at 100 the transfer is over. A
        // value of 1 with an estimate on show is enough. The ticks come through the event loop of
        // exec in RunTransfer.
        if (transfer.isVisible() && progress->value() > 0 && progress->value() < 100 &&
            !estimate->text().isEmpty()) {
            watch.stop();
            pictured = SavePicture(transfer, folder, "download-progress.png");
            // Named only now, so that the next box, the one at completion, takes this name.
            boxes.PictureNextBoxAs("download-complete.png");
        }
    });
    watch.start(25);
    RunTransfer(transfer, logNumber);
    // The next transfer uses the same instrument and would otherwise be slowed as well.
    instrument.Host().Faults().Clear();
    if (!pictured) {
        std::fprintf(stderr, "the download ended before its progress could be pictured\n");
    }
    // Without a progress picture no box was named, so skipping TakeSaved leaves nothing behind in
    // the sink.
    return pictured && boxes.TakeSaved();
}

// Here the box is named before the transfer starts, since the line drops at once and there is no
// progress to wait for.
bool SaveFailedTransfer(ServedInstrument& instrument, uint16_t logNumber, QWidget& frame,
                        PicturingPromptSink& boxes)
{
    if (!instrument.AddFault(kDroppedLine)) {
        return false;
    }
    boxes.PictureNextBoxAs("download-failed.png");
    CDlgFileTransferProgressDisplay transfer(instrument.Vesk(), &frame);
    RunTransfer(transfer, logNumber);
    instrument.Host().Faults().Clear();
    return boxes.TakeSaved();
}

} // namespace

bool SaveLogDownloadWindows(CVelmoraApp& velmora, QWidget& frame, const QDir& folder)
{
    velsim::InstrumentDescription description = velsim::InstrumentDescription::Defaults(1);
    velsim::LogDescription& log = description.logs.at(0);
    log.name = u"Well 7";
    log.site = u"North field";
    log.generatedRows = kRows;
    ServedInstrument instrument(velmora.Vesk(), description);
    CDynArray<TWDirectoryRecord_s> directory;
    // The tests run in this order for a reason: the directory is read only over a working
    // connection, and the first record is used only when there is one.
    if (!instrument.Connected() || instrument.Vesk().ReadLogDirectory(directory, false) != 0 ||
        directory.GetCount() == 0) {
        std::fprintf(stderr, "the test instrument has no log to download\n");
        return false;
    }
    // Refers into the directory, which must stay unchanged until the last transfer is done.
    const TWDirectoryRecord_s& record = directory[0];

    bool saved = true;
    const std::array<std::pair<int, const char*>, 3> modes = {{
        {CDlgPopupDownloadOptions::kAllData, "download-options-all.png"},
        {CDlgPopupDownloadOptions::kNewData, "download-options-new.png"},
        {CDlgPopupDownloadOptions::kInterval, "download-options-interval.png"},
    }};
    for (const auto& [control, name] : modes) {
        CDlgPopupDownloadOptions options(instrument.Vesk(), *velmora.Settings(), record.fileNumber, record,
                                         &frame);
        // Checked before the dialog shows, so the picture has the layout of that mode. Each mode
        // gets a dialog of its own.
        FindControl<QRadioButton>(&options, control)->setChecked(true);
        saved = SaveShownPicture(options, folder, name) && saved;
    }
    PicturingPromptSink boxes(folder);
    // The transfer stands before the earlier result, so it runs even when an options picture
    // failed.
    saved = SaveTransferInProgress(instrument, record.fileNumber, frame, folder, boxes) && saved;
    return SaveFailedTransfer(instrument, record.fileNumber, frame, boxes) && saved;
}
