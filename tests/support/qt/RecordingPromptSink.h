#pragma once
// A prompt sink for tests, installed while it lives: boxes are recorded and answered with the queued
// buttons in turn, then with a set button;
// the print prompt answers with a PDF printer on the given file, or Cancel without one, on a computer
// with one printer set up unless told it has none; the colour
// prompt answers with the queued colours, then Cancel; the file prompts answer with a set path; the
// folder prompt answers with a set folder (Cancel while none is set) and records where it opened. A
// hook, when set, is called with each box as it is recorded, while the program waits for its answer.

#include "controls/IPromptSink.h"

#include <QColor>
#include <QPrinter>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

class RecordingPromptSink : public IPromptSink
{
public:
    explicit RecordingPromptSink(int answer = kMessageBoxIdOk)
        : m_answer(answer), m_previous(SetPromptSink(this))
    {
    }
    ~RecordingPromptSink() override { SetPromptSink(m_previous); }
    RecordingPromptSink(const RecordingPromptSink&) = delete;
    RecordingPromptSink& operator=(const RecordingPromptSink&) = delete;

    int Show(const MessageBoxRequest& request) override
    {
        m_boxes.push_back(request);
        if (m_boxHook) {
            m_boxHook(request);
        }
        if (!m_answers.empty()) {
            const int answer = m_answers.front();
            m_answers.pop_front();
            return answer;
        }
        return m_answer;
    }
    // The next boxes answer with these buttons in turn; later ones with the set button.
    void QueueAnswers(std::initializer_list<int> answers) { m_answers.insert(m_answers.end(), answers); }
    // Called with each box from now on (an empty function: none).
    void OnEachBox(std::function<void(const MessageBoxRequest&)> hook) { m_boxHook = std::move(hook); }

    bool ShowPrintDialog(QWidget* /*owner*/, QPrinter& printer, const PrintPrompt& prompt = {}) override
    {
        ++m_printPrompts;
        m_printToFileOffered.push_back(prompt.offerPrintToFile);
        if (m_pdfPath.isEmpty()) {
            return false;
        }
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_pdfPath);
        return true;
    }

    QStringList PrinterNames() const override { return m_printers; }
    // The computer has no printer set up.
    void WithoutPrinters() { m_printers.clear(); }

    bool ShowColorDialog(QWidget* /*owner*/, QColor& color) override
    {
        m_colorPrompts.push_back(color);
        if (m_colors.empty()) {
            return false;
        }
        color = m_colors.front();
        m_colors.pop_front();
        return true;
    }

    // Colour prompts answer with these colours in turn, then with Cancel.
    void QueueColors(std::initializer_list<QColor> colors) { m_colors.insert(m_colors.end(), colors); }
    // The colour each colour prompt opened with.
    const std::vector<QColor>& ColorPrompts() const { return m_colorPrompts; }
    // File prompts: recorded, answered with the set path (an empty one answers Cancel).
    bool GetOpenFileName(QWidget* /*owner*/, const FilePrompt& prompt, QString& path) override
    {
        return AnswerFilePrompt(prompt, path);
    }
    bool GetSaveFileName(QWidget* /*owner*/, const FilePrompt& prompt, QString& path) override
    {
        return AnswerFilePrompt(prompt, path);
    }
    void AnswerFilePromptsWith(const QString& path) { m_filePath = path; }
    const std::vector<FilePrompt>& FilePrompts() const { return m_filePrompts; }
    QString ShowFolderDialog(QWidget* /*owner*/, const QString& title, const QString& initialFolder) override
    {
        m_folderPrompts.push_back({title, initialFolder});
        return m_folderAnswer;
    }

    struct FolderPrompt
    {
        QString title;
        QString initialFolder;
    };
    // Folder prompts answer with this folder; an empty one answers Cancel.
    void AnswerFolder(const QString& folder) { m_folderAnswer = folder; }
    const std::vector<FolderPrompt>& FolderPrompts() const { return m_folderPrompts; }

    // Print prompts answer with a PDF printer on this file; an empty path answers Cancel.
    void PrintToPdf(const QString& path) { m_pdfPath = path; }
    const std::vector<MessageBoxRequest>& Boxes() const { return m_boxes; }
    int PrintPrompts() const { return m_printPrompts; }
    // Whether each print prompt offered printing into a file, in order.
    const std::vector<bool>& PrintToFileOffered() const { return m_printToFileOffered; }

private:
    bool AnswerFilePrompt(const FilePrompt& prompt, QString& path)
    {
        m_filePrompts.push_back(prompt);
        if (m_filePath.isEmpty()) {
            return false;
        }
        path = m_filePath;
        return true;
    }

    int m_answer;
    std::deque<int> m_answers;
    std::function<void(const MessageBoxRequest&)> m_boxHook;
    IPromptSink* m_previous;
    QString m_pdfPath;
    QStringList m_printers{QStringLiteral("Test printer")};
    std::vector<MessageBoxRequest> m_boxes;
    int m_printPrompts = 0;
    std::vector<bool> m_printToFileOffered;
    std::deque<QColor> m_colors;
    std::vector<QColor> m_colorPrompts;
    QString m_filePath;
    std::vector<FilePrompt> m_filePrompts;
    QString m_folderAnswer;
    std::vector<FolderPrompt> m_folderPrompts;
};
