#pragma once
// A text-table host for tests: a chosen Translate folder, every message box recorded, questions answered
// with a preset answer.

#include "foundation/TextTableHost.h"

#include <filesystem>
#include <string>
#include <vector>

class RecordingTextTableHost : public ITextTableHost
{
public:
    struct Box
    {
        std::u16string text;
        std::u16string caption;
        bool question = false;
        bool warning = false;
    };

    explicit RecordingTextTableHost(std::filesystem::path folder) : folder(std::move(folder)) {}

    std::filesystem::path GetTranslateFolder() override { return folder; }
    void ShowMessage(const CWideString& text, const CWideString& caption, bool warning) override
    {
        boxes.push_back({std::u16string(text.View()), std::u16string(caption.View()), false, warning});
    }
    bool AskYesNo(const CWideString& text, const CWideString& caption) override
    {
        boxes.push_back({std::u16string(text.View()), std::u16string(caption.View()), true, true});
        return answerYes;
    }

    std::filesystem::path folder;
    bool answerYes = false;
    std::vector<Box> boxes;
};
