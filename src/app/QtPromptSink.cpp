#include "app/QtPromptSink.h"

#include "controls/WaitCursor.h"
#include "controls/WidgetTexts.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QPrintDialog>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <QThread>

#include <condition_variable>
#include <mutex>

namespace {

constexpr int kIdCancelAnswer = 2;
constexpr int kIdAbort = 3;
constexpr int kIdRetry = 4;
constexpr int kIdIgnore = 5;

QMessageBox::Icon IconForStyle(uint32_t style)
{
    switch (style & kMessageBoxIconMask) {
    case kMessageBoxIconError:
        return QMessageBox::Critical;
    case kMessageBoxIconQuestion:
        return QMessageBox::Question;
    case kMessageBoxIconWarning:
        return QMessageBox::Warning;
    case kMessageBoxIconInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

std::vector<MessageBoxLayout::Button> ButtonsForStyle(uint32_t style)
{
    using B = QMessageBox;
    switch (style & kMessageBoxButtonMask) {
    case 1:
        return {{B::Ok, kMessageBoxIdOk}, {B::Cancel, kIdCancelAnswer}};
    case 2:
        return {{B::Abort, kIdAbort}, {B::Retry, kIdRetry}, {B::Ignore, kIdIgnore}};
    case 3:
        return {{B::Yes, kMessageBoxIdYes}, {B::No, kMessageBoxIdNo}, {B::Cancel, kIdCancelAnswer}};
    case kMessageBoxYesNo:
        return {{B::Yes, kMessageBoxIdYes}, {B::No, kMessageBoxIdNo}};
    case 5:
        return {{B::Retry, kIdRetry}, {B::Cancel, kIdCancelAnswer}};
    default:
        return {{B::Ok, kMessageBoxIdOk}};
    }
}

// The window a box or dialog belongs to: the owner's window, else the one the user works in, so that
// it opens centred on that window rather than on the screen.
QWidget* OwnerWindow(QWidget* owner)
{
    if (owner) {
        return owner->window();
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    if (QWidget* active = QApplication::activeWindow()) {
        return active;
    }
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->isWindow() && !top->windowFlags().testFlag(Qt::ToolTip) &&
            !top->windowFlags().testFlag(Qt::Popup)) {
            return top;
        }
    }
    return nullptr;
}

// Room for the whole caption in the title bar: the box is at least as wide as the caption with the
// window buttons beside it.
void KeepCaptionWhole(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) {
        return;
    }
    const int width = WindowTitleWidth(box.windowTitle());
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

// A box's text whose lines hold tab-separated columns (a label and its values) as rich text: each run of
// such lines one table, so that the columns stand in line in every language and font; the other lines
// as they are. Padding a text put before a tab is dropped.
QString TextWithColumnsInLine(const QString& text)
{
    QString html;
    bool inTable = false;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (!line.contains(QLatin1Char('\t'))) {
            if (inTable) {
                html += QStringLiteral("</table>");
                inTable = false;
            } else if (!html.isEmpty()) {
                html += QStringLiteral("<br>");
            }
            html += line.toHtmlEscaped();
            continue;
        }
        if (!inTable) {
            html += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"0\">");
            inTable = true;
        }
        html += QStringLiteral("<tr>");
        bool first = true;
        for (const QString& cell : line.split(QLatin1Char('\t'))) {
            html += first ? QStringLiteral("<td>") : QStringLiteral("<td style=\"padding-left: 12px\">");
            html += cell.trimmed().toHtmlEscaped() + QStringLiteral("</td>");
            first = false;
        }
        html += QStringLiteral("</tr>");
    }
    if (inTable) {
        html += QStringLiteral("</table>");
    }
    return html;
}

} // namespace

// A box a worker waits for: the request, and the answer that the user-interface thread gives once.
class QtPromptSink::WorkerPrompt
{
public:
    explicit WorkerPrompt(const MessageBoxRequest& request)
        : m_request(request), m_answer(DefaultMessageBoxAnswer(request.style))
    {
    }

    const MessageBoxRequest& Request() const { return m_request; }

    void Answer(int answer)
    {
        {
            std::lock_guard lock(m_lock);
            m_answer = answer;
            m_answered = true;
        }
        m_answeredChanged.notify_all();
    }
    void AnswerDefault()
    {
        Answer(DefaultMessageBoxAnswer(m_request.style));
    }

    int WaitForAnswer()
    {
        std::unique_lock lock(m_lock);
        m_answeredChanged.wait(lock, [this] { return m_answered; });
        return m_answer;
    }

private:
    const MessageBoxRequest m_request;
    std::mutex m_lock;
    std::condition_variable m_answeredChanged;
    int m_answer;
    bool m_answered = false;
};

QtPromptSink::~QtPromptSink()
{
    for (const auto& prompt : m_waiting.TakeAll()) {
        prompt->AnswerDefault();
    }
}

MessageBoxLayout MessageBoxLayoutForStyle(uint32_t style)
{
    MessageBoxLayout layout;
    layout.icon = IconForStyle(style);
    layout.buttons = ButtonsForStyle(style);
    const size_t wanted = (style >> 8) & 0x3; // default button 1, 2 or 3
    layout.defaultIndex = wanted < layout.buttons.size() ? wanted : 0;
    return layout;
}

int QtPromptSink::Show(const MessageBoxRequest& request)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) {
        return DefaultMessageBoxAnswer(request.style);
    }
    if (QThread::currentThread() == application->thread()) {
        return ShowOnUserInterfaceThread(request);
    }
    const auto prompt = std::make_shared<WorkerPrompt>(request);
    m_waiting.Give(prompt);
    return prompt->WaitForAnswer();
}

void QtPromptSink::ShowWorkerPrompt(const std::shared_ptr<WorkerPrompt>& prompt)
{
    prompt->Answer(ShowOnUserInterfaceThread(prompt->Request()));
}

bool QtPromptSink::ShowPrintDialog(QWidget* owner, QPrinter& printer, const PrintPrompt& prompt)
{
    QPrintDialog dialog(&printer, OwnerWindow(owner));
    // Copies and collation go to the printer; there is nothing to pick pages or a selection from.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, prompt.offerPrintToFile);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    return dialog.exec() == QDialog::Accepted;
}

bool QtPromptSink::ShowColorDialog(QWidget* owner, QColor& color)
{
    QColorDialog dialog(color, OwnerWindow(owner));
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    color = dialog.selectedColor();
    return true;
}

bool QtPromptSink::GetOpenFileName(QWidget* owner, const FilePrompt& prompt, QString& path)
{
    return RunFileDialog(owner, prompt, false, path);
}

bool QtPromptSink::GetSaveFileName(QWidget* owner, const FilePrompt& prompt, QString& path)
{
    return RunFileDialog(owner, prompt, true, path);
}

bool QtPromptSink::RunFileDialog(QWidget* owner, const FilePrompt& prompt, bool save, QString& path)
{
    QFileDialog dialog(OwnerWindow(owner), QString(), prompt.initialPath, prompt.filter);
    dialog.setDefaultSuffix(prompt.defaultSuffix);
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        // The open form also takes a new file: recording starts one.
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::AnyFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return false;
    }
    path = dialog.selectedFiles().front();
    return true;
}

QString QtPromptSink::ShowFolderDialog(QWidget* owner, const QString& title, const QString& initialFolder)
{
    // The full path of the choice shows in the dialog's own path field.
    return QFileDialog::getExistingDirectory(OwnerWindow(owner), title, initialFolder, QFileDialog::ShowDirsOnly);
}

MessageBoxLayout SetUpMessageBox(QMessageBox& box, const MessageBoxRequest& request)
{
    const MessageBoxLayout layout = MessageBoxLayoutForStyle(request.style);
    box.setIcon(layout.icon);
    box.setWindowTitle(request.caption.IsEmpty() ? QString::fromUtf16(kDefaultPromptCaption)
                                                 : ToQString(request.caption));
    const QString text = ToQString(request.text);
    if (text.contains(QLatin1Char('\t'))) {
        box.setTextFormat(Qt::RichText);
        box.setText(TextWithColumnsInLine(text));
    } else {
        box.setText(text);
    }
    QMessageBox::StandardButtons buttons;
    for (const auto& button : layout.buttons) {
        buttons |= button.button;
    }
    box.setStandardButtons(buttons);
    box.setDefaultButton(layout.buttons[layout.defaultIndex].button);
    KeepCaptionWhole(box);
    return layout;
}

int QtPromptSink::ShowOnUserInterfaceThread(const MessageBoxRequest& request)
{
    QMessageBox box(OwnerWindow(static_cast<QWidget*>(request.owner)));
    const MessageBoxLayout layout = SetUpMessageBox(box, request);
    const UserCursor cursor;
    const PromptOnScreen onScreen;
    box.exec();
    const QAbstractButton* clicked = box.clickedButton();
    for (const auto& button : layout.buttons) {
        if (clicked == box.button(button.button)) {
            return button.answer;
        }
    }
    // Closed without pressing a button: Cancel when the box has one, else the default button.
    for (const auto& button : layout.buttons) {
        if (button.answer == kIdCancelAnswer) {
            return button.answer;
        }
    }
    return layout.buttons[layout.defaultIndex].answer;
}
