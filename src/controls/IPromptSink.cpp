/*
 * Routes every prompt to the installed sink, or to a fallback that forwards boxes to the lower
 * layers' seam. Boxes funnel through ShowBox into the virtual Show, while the other prompts have
 * base versions that answer Cancel. Separately, a count of boxes on screen holds back deferred
 * work until the last one closes. The sink pointer is atomic because any thread may ask; the count
 * and the work list are plain and belong to the user-interface thread.
 */
#include "controls/IPromptSink.h"

#include "controls/WidgetTexts.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QPrinterInfo>

#include <atomic>
#include <utility>
#include <vector>

namespace {

// Without a prompt sink of its own, the user interface asks whatever box seam is installed.
class BoxSeamPromptSink : public IPromptSink
{
public:
    int Show(const MessageBoxRequest& request) override
    {
        IMessageSink& sink = GetMessageSink();
        // If this fallback has itself been installed as the box seam, forwarding would call Show
        // again without end, so it gives the default answer instead.
        return &sink == this ? DefaultMessageBoxAnswer(request.style) : sink.Show(request);
    }
};

std::atomic<IPromptSink*>& InstalledPromptSink()
{
    static std::atomic<IPromptSink*> sink{nullptr};
    return sink;
}

int& PromptsUp()
{
    static int up = 0;
    return up;
}

struct DeferredWork
{
    // A guarded pointer turns null when its object is destroyed, which is how work for a vanished
    // context is recognised later.
    QPointer<QObject> context;
    std::function<void()> work;
};

std::vector<DeferredWork>& Deferred()
{
    static std::vector<DeferredWork> deferred;
    return deferred;
}

} // namespace

PromptOnScreen::PromptOnScreen()
{
    ++PromptsUp();
}

PromptOnScreen::~PromptOnScreen()
{
    // Boxes can nest: closing an inner one takes the count from 2 to 1 and releases nothing.
    if (--PromptsUp() != 0) {
        return;
    }
    // Posted, not run here: the code that showed the box finishes its own path first.
    for (DeferredWork& deferred : std::exchange(Deferred(), {})) {
        // The list was emptied by the exchange before this loop, so no item is posted twice. Items
        // are posted in the order they were deferred.
        if (deferred.context) {
            QMetaObject::invokeMethod(deferred.context.data(), std::move(deferred.work),
                                      Qt::QueuedConnection);
        }
    }
}

bool DeferWhilePromptIsUp(QObject* context, std::function<void()> work)
{
    if (PromptsUp() == 0) {
        return false;
    }
    // The work is moved in only on this path; when false is returned it has not been run, and the
    // caller does it itself.
    Deferred().push_back({context, std::move(work)});
    return true;
}

int IPromptSink::ShowBox(QWidget* owner, const QString& text, uint32_t style, const QString& caption)
{
    MessageBoxRequest request;
    request.text = ToWideString(text);
    if (!caption.isEmpty()) {
        request.caption = ToWideString(caption);
    }
    request.style = style;
    request.owner = owner;
    return Show(request);
}

bool IPromptSink::ShowPrintDialog(QWidget* /*owner*/, QPrinter& /*printer*/, const PrintPrompt& /*prompt*/)
{
    return false;
}

QStringList IPromptSink::PrinterNames() const
{
    return QPrinterInfo::availablePrinterNames();
}

bool IPromptSink::ChoosePrinter(QWidget* owner, QPrinter& printer, const PrintPrompt& prompt)
{
    // The printer list is queried only when printing to a file isn't offered, since otherwise the
    // prompt has something to offer even without printers.
    if (!prompt.offerPrintToFile && PrinterNames().isEmpty()) {
        ShowBox(owner,
                ProgramTextString(u"No printer is set up on this computer. Save the report to a file with "
                                  u"Save As... instead."),
                kMessageBoxIconInformation);
        return false;
    }
    return ShowPrintDialog(owner, printer, prompt);
}

bool IPromptSink::ShowColorDialog(QWidget* /*owner*/, QColor& /*color*/)
{
    return false;
}

bool IPromptSink::GetOpenFileName(QWidget* /*owner*/, const FilePrompt& /*prompt*/, QString& /*path*/)
{
    return false;
}

bool IPromptSink::GetSaveFileName(QWidget* /*owner*/, const FilePrompt& /*prompt*/, QString& /*path*/)
{
    return false;
}

QString IPromptSink::ShowFolderDialog(QWidget* /*owner*/, const QString& /*title*/,
                                      const QString& /*initialFolder*/)
{
    return QString();
}

IPromptSink* SetPromptSink(IPromptSink* sink)
{
    // The former box sink returned here is dropped. A caller that must restore a separate one has
    // to save it first through SetMessageSink, and put it back after restoring the prompt sink,
    // because this call overwrites it.
    SetMessageSink(sink);
    return InstalledPromptSink().exchange(sink);
}

IPromptSink& GetPromptSink()
{
    // A static object, so the returned reference stays valid after the call.
    static BoxSeamPromptSink fallback;
    IPromptSink* sink = InstalledPromptSink().load();
    return sink ? *sink : fallback;
}
