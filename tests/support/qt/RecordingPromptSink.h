#pragma once
// A prompt sink for tests, installed while it lives: boxes are recorded and answered with a set button;
// the print prompt answers with a PDF printer on the given file, or Cancel without one; the folder
// prompt answers with a set folder (Cancel while none is set) and records where it opened.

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

private:
    int m_answer;
    IPromptSink* m_previous;
    QString m_pdfPath;
    std::vector<MessageBoxRequest> m_boxes;
    int m_printPrompts = 0;
    QString m_folderAnswer;
    std::vector<FolderPrompt> m_folderPrompts;
};
