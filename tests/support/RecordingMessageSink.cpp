/*
 * Takes the place of the current message sink and puts that one back on destruction, so nested
 * sinks must go in reverse order. One mutex guards the recorded requests, the answers and the
 * hook.
 */
#include "support/RecordingMessageSink.h"

RecordingMessageSink::RecordingMessageSink(int answer) : m_answer(answer)
{
    m_previous = SetMessageSink(this);
}

RecordingMessageSink::~RecordingMessageSink()
{
    SetMessageSink(m_previous);
}

int RecordingMessageSink::Show(const MessageBoxRequest& request)
{
    std::lock_guard lock(m_mutex);
    m_requests.push_back(request);
    // The hook runs with the mutex held, so it must not call this sink's own methods, which would
    // lock it again.
    if (m_boxHook) {
        m_boxHook(request);
    }
    // With answer 1 and 6, 7 queued, three boxes return 6, 7 and 1.
    if (m_queuedAnswers.empty()) {
        return m_answer;
    }
    const int answer = m_queuedAnswers.front();
    m_queuedAnswers.pop_front();
    return answer;
}

void RecordingMessageSink::SetAnswer(int answer)
{
    std::lock_guard lock(m_mutex);
    m_answer = answer;
}

void RecordingMessageSink::QueueAnswers(std::initializer_list<int> answers)
{
    std::lock_guard lock(m_mutex);
    m_queuedAnswers.insert(m_queuedAnswers.end(), answers);
}

std::vector<MessageBoxRequest> RecordingMessageSink::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void RecordingMessageSink::OnEachBox(std::function<void(const MessageBoxRequest&)> hook)
{
    std::lock_guard lock(m_mutex);
    m_boxHook = std::move(hook);
}
