#pragma once
// The prompts of the running program as Qt dialogs, made on the user-interface thread. A box asked for
// on another thread waits under the sink's lock and is shown when the user-interface thread wakes for
// it; the worker waits for the answer, which comes back under a lock of its own, and never touches
// widgets. A box still waiting when the sink goes is answered with its default button.

#include "controls/IPromptSink.h"
#include "controls/ThreadWake.h"

#include <QMessageBox>
#include <QString>

#include <memory>
#include <vector>

inline constexpr char16_t kDefaultPromptCaption[] = u"Velmora\u00ae 5 Plus";

// What a box of the platform's style bits shows: icon, the buttons in order with the answer each gives,
// and which of them is the default.
struct MessageBoxLayout
{
    struct Button
    {
        QMessageBox::StandardButton button;
        int answer;
    };
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    std::vector<Button> buttons;
    size_t defaultIndex = 0;
};

MessageBoxLayout MessageBoxLayoutForStyle(uint32_t style);
// Puts the request's icon, caption, text and buttons on the box as the program shows it; the layout it
// used maps the pressed button to the answer.
MessageBoxLayout SetUpMessageBox(QMessageBox& box, const MessageBoxRequest& request);

class QtPromptSink : public IPromptSink
{
public:
    QtPromptSink() = default;
    ~QtPromptSink() override;
    QtPromptSink(const QtPromptSink&) = delete;
    QtPromptSink& operator=(const QtPromptSink&) = delete;

    int Show(const MessageBoxRequest& request) override;
    bool ShowPrintDialog(QWidget* owner, QPrinter& printer, const PrintPrompt& prompt = {}) override;
    bool ShowColorDialog(QWidget* owner, QColor& color) override;

    // File prompts.
    bool GetOpenFileName(QWidget* owner, const FilePrompt& prompt, QString& path) override;
    bool GetSaveFileName(QWidget* owner, const FilePrompt& prompt, QString& path) override;
    QString ShowFolderDialog(QWidget* owner, const QString& title, const QString& initialFolder) override;

private:
    static bool RunFileDialog(QWidget* owner, const FilePrompt& prompt, bool save, QString& path);
    class WorkerPrompt;

    int ShowOnUserInterfaceThread(const MessageBoxRequest& request);
    void ShowWorkerPrompt(const std::shared_ptr<WorkerPrompt>& prompt);

    // The boxes workers wait for, shown in turn.
    ThreadHandOver<std::shared_ptr<WorkerPrompt>> m_waiting{
        [this](std::shared_ptr<WorkerPrompt> prompt) { ShowWorkerPrompt(prompt); }};
};
