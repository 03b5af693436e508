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
    return m_answer;
}

void RecordingMessageSink::SetAnswer(int answer)
{
    std::lock_guard lock(m_mutex);
    m_answer = answer;
}

std::vector<MessageBoxRequest> RecordingMessageSink::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}
