#pragma once
// A message-box sink for tests: records every request, answers with a set button, and is installed
// for the lifetime of the object.

#include "foundation/IMessageSink.h"

#include <mutex>
#include <vector>

class RecordingMessageSink : public IMessageSink
{
public:
    explicit RecordingMessageSink(int answer = kMessageBoxIdOk);
    ~RecordingMessageSink() override;
    RecordingMessageSink(const RecordingMessageSink&) = delete;
    RecordingMessageSink& operator=(const RecordingMessageSink&) = delete;

    int Show(const MessageBoxRequest& request) override;

    void SetAnswer(int answer);
    std::vector<MessageBoxRequest> Requests() const;

private:
    mutable std::mutex m_mutex;
    int m_answer;
    std::vector<MessageBoxRequest> m_requests;
    IMessageSink* m_previous = nullptr;
};
