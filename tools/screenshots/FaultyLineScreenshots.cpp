/*
 * Provokes two communication faults on a test instrument and photographs the boxes they raise.
 * Each scene connects its own instrument, plants a fault, names the next box for the prompt sink
 * and runs a modal dialog. Since that dialog blocks the caller, a polling helper acts on it from
 * inside its event loop and closes it. Both scenes share one sink, which TakeSaved resets between
 * them.
 */
#include "FaultyLineScreenshots.h"

#include "ScreenshotSupport.h"

#include "app/CVelmoraApp.h"
#include "controls/ControlIds.h"
#include "services/CMVesk.h"
#include "ui/logging/CDlgMainLogging.h"
#include "ui/logging/CDlgPopupLogNotes.h"
#include "ui/logging/LoggingCommandStates.h"
#include "ui/setup/CDlgPopupSetupAlarmConfiguration.h"

#include "Description.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

constexpr uint16_t kLog = 3;

// Runs `act` on the first modal dialog of the type once it is up.
template <class Dialog> class WhenShown
{
public:
    // Make it before the dialog runs: the ticks arrive through the modal dialog's own event loop,
    // and the captured functions and variables must outlive that loop.
    explicit WhenShown(std::function<void(Dialog&)> act) : m_act(std::move(act))
    {
        QObject::connect(&m_watch, &QTimer::timeout, [this] {
            if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
                // Stopped before acting, because the action may process events itself and a
                // further tick would run it a second time.
                m_watch.stop();
                m_act(*dialog);
            }
        });
        m_watch.start(25);
    }

private:
    std::function<void(Dialog&)> m_act;
    QTimer m_watch;
};

// The first of the alarm set-up's reads gets no answer: a box names the value not read, and the dialog
// opens with its field empty.
bool SaveUnreadAlarmSetUp(CVelmoraApp& velmora, QWidget& frame, const QDir& folder,
                          PicturingPromptSink& boxes)
{
    ServedInstrument instrument(velmora.Vesk(), 1);
    // The instrument is connected with a retry count of 1, so two silences cover the request and
    // its one retry.
    if (!instrument.Connected() || !instrument.AddFault("silence,times=2")) {
        return false;
    }
    // Named before the dialog is built, so the box is caught whether the constructor or exec
    // raises it.
    boxes.PictureNextBoxAs("faulty-line-alarm-setup.png");
    bool fields = false;
    const WhenShown<CDlgPopupSetupAlarmConfiguration> shown([&](CDlgPopupSetupAlarmConfiguration& dialog) {
        fields = SavePicture(dialog, folder, "faulty-line-alarm-setup-fields.png");
        dialog.reject();
    });
    CDlgPopupSetupAlarmConfiguration dialog(velmora.Vesk(), &frame);
    dialog.exec();
    // TakeSaved stands first so that it also runs when the fields picture failed; a name left over
    // would otherwise go to some later box.
    return boxes.TakeSaved() && fields;
}

// A note the instrument refuses: the box says so and what the log holds, read back.
bool SaveRefusedNote(CVelmoraApp& velmora, PicturingPromptSink& boxes)
{
    velsim::InstrumentDescription description = velsim::InstrumentDescription::Defaults(1);
    velsim::LogDescription log;
    log.fileNumber = kLog;
    log.name = u"Well 3";
    log.site = u"North field";
    log.status = 12;
    log.channels = {{1, 1}};
    // Replaces the default logs, so the log selected below by its number is the only one.
    description.logs = {log};
    ServedInstrument instrument(velmora.Vesk(), description);
    if (!instrument.Connected()) {
        std::fprintf(stderr, "no test instrument with a running log\n");
        return false;
    }
    // The note dialog takes the running log from the last heartbeat reading.
    velmora.Vesk().RefreshHeartbeatReading();
    CDlgMainLogging panel(velmora.Vesk(), *velmora.Settings());
    panel.resize(1000, 400);
    panel.show();
    panel.RefreshLogList();
    panel.SelectLogByNumber(kLog);
    bool faulted = false;
    const WhenShown<CDlgPopupLogNotes> shown([&](CDlgPopupLogNotes& notes) {
        auto* edit = FindControl<QPlainTextEdit>(&notes, CDlgPopupLogNotes::kNoteEdit);
        auto* ok = FindControl<QAbstractButton>(&notes, kIdOk);
        // Planted only once the dialog is open, so that what it reads while opening is answered
        // normally. AddFault counts from=1 from this moment, which makes the next transaction the
        // refused one.
        faulted = edit && ok && instrument.AddFault("exception:4,from=1");
        if (!faulted) {
            notes.reject();
            return;
        }
        edit->setPlainText(QStringLiteral("Level checked"));
        boxes.PictureNextBoxAs("faulty-line-log-note.png");
        ok->click();
        // A dialog still open after the refusal would keep RunCommand from returning.
        if (notes.isVisible()) {
            notes.reject();
        }
    });
    panel.RunCommand(kLogCommandAddNote);
    if (!faulted) {
        std::fprintf(stderr, "the note dialog did not open on the running log\n");
        return false;
    }
    if (!boxes.TakeSaved()) {
        std::fprintf(stderr, "the refused note showed no box\n");
        return false;
    }
    return true;
}

} // namespace

bool SaveFaultyLineWindows(CVelmoraApp& velmora, QWidget& frame, const QDir& folder)
{
    PicturingPromptSink boxes(folder);
    bool saved = SaveUnreadAlarmSetUp(velmora, frame, folder, boxes);
    return SaveRefusedNote(velmora, boxes) && saved;
}
