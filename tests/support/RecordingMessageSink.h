#pragma once
// A message-box sink for tests: records every request, answers from a queue of buttons and, once the
// queue is empty, with a set button; installed for the lifetime of the object.

#include "foundation/IMessageSink.h"

#include <deque>
#include <functional>
#include <initializer_list>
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
    // Answers for the next boxes, in order, before the set one.
    void QueueAnswers(std::initializer_list<int> answers);
    std::vector<MessageBoxRequest> Requests() const;
    // Called with each box from now on, on the thread that shows it (an empty function: none).
    void OnEachBox(std::function<void(const MessageBoxRequest&)> hook);

private:
    mutable std::mutex m_mutex;
    int m_answer;
    std::deque<int> m_queuedAnswers;
    std::vector<MessageBoxRequest> m_requests;
    std::function<void(const MessageBoxRequest&)> m_boxHook;
    IMessageSink* m_previous = nullptr;
};
