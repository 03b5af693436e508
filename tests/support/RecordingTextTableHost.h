#pragma once
// A text-table host for tests: a chosen Translate folder, and, while it lives, the message sink that
// records every box and answers questions with a preset answer.

#include "foundation/IMessageSink.h"
#include "foundation/TextTableHost.h"

#include <filesystem>
#include <string>
#include <vector>

class RecordingTextTableHost : public ITextTableHost, public IMessageSink
{
public:
    struct Box
    {
        std::u16string text;
        std::u16string caption;
        bool question = false;
        bool warning = false;
    };

    explicit RecordingTextTableHost(std::filesystem::path folder)
        : folder(std::move(folder)), m_previousSink(SetMessageSink(this))
    {
    }
    ~RecordingTextTableHost() override { SetMessageSink(m_previousSink); }

    std::filesystem::path GetTranslateFolder() override { return folder; }
    int Show(const MessageBoxRequest& request) override
    {
        const bool question = (request.style & kMessageBoxButtonMask) == kMessageBoxYesNo;
        const bool warning = (request.style & kMessageBoxIconMask) == kMessageBoxIconWarning;
        boxes.push_back({std::u16string(request.text.View()), std::u16string(request.caption.View()), question,
                         warning});
        return question ? (answerYes ? kMessageBoxIdYes : kMessageBoxIdNo) : kMessageBoxIdOk;
    }

    std::filesystem::path folder;
    bool answerYes = false;
    std::vector<Box> boxes;

private:
    IMessageSink* m_previousSink;
};
