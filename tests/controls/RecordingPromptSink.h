#pragma once
// A prompt sink for tests, installed while it lives: boxes are recorded and answered with a set button;
// the print prompt answers with a PDF printer on the given file, or Cancel without one.

#include "controls/IPromptSink.h"

#include <QPrinter>
#include <QString>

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
        return m_answer;
    }

    bool ShowPrintDialog(QWidget* /*owner*/, QPrinter& printer) override
    {
        ++m_printPrompts;
        if (m_pdfPath.isEmpty()) {
            return false;
        }
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_pdfPath);
        return true;
    }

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

    // Print prompts answer with a PDF printer on this file; an empty path answers Cancel.
    void PrintToPdf(const QString& path) { m_pdfPath = path; }
    const std::vector<MessageBoxRequest>& Boxes() const { return m_boxes; }
    int PrintPrompts() const { return m_printPrompts; }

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
    IPromptSink* m_previous;
    QString m_pdfPath;
    std::vector<MessageBoxRequest> m_boxes;
    int m_printPrompts = 0;
    QString m_filePath;
    std::vector<FilePrompt> m_filePrompts;
};
