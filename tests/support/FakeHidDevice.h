#pragma once
// A HID feature-report device for the USB-HID tests. It records every report it is sent, answers the
// read polls from a queue of 8-byte answers (zeros when the queue is empty, as an idle device does) and
// can fail a chosen call. Its clock advances 10 ms per poll, so time-outs pass in zero real time.

#include "platform/HidFeatureDevice.h"
#include "transport/CHidComm.h"

#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

struct FakeHidState
{
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::vector<uint8_t>> sent;    // SetFeature reports, in order
    std::vector<std::vector<uint8_t>> fetched; // GetFeature buffers as handed in
    std::deque<std::array<uint8_t, 8>> answers;
    int failSetAt = -1; // index among the SetFeature calls that fails with EIO
    int failGetAt = -1;
    uint32_t polls = 0;
    uint32_t now = 0;
    bool destroyed = false;
    bool usedAfterDestroy = false;

    void Answer(const std::string& bytes)
    {
        std::array<uint8_t, 8> answer{};
        std::memcpy(answer.data(), bytes.data(), std::min<size_t>(bytes.size(), 8));
        std::lock_guard guard(lock);
        answers.push_back(answer);
    }
};

class FakeHidDevice final : public platform::IHidFeatureDevice
{
public:
    explicit FakeHidDevice(std::shared_ptr<FakeHidState> state) : m_state(std::move(state)) {}
    ~FakeHidDevice() override
    {
        std::lock_guard guard(m_state->lock);
        m_state->destroyed = true;
    }

    int SetFeature(const uint8_t* report, size_t n) override
    {
        std::lock_guard guard(m_state->lock);
        m_state->usedAfterDestroy |= m_state->destroyed;
        const int index = static_cast<int>(m_state->sent.size());
        m_state->sent.emplace_back(report, report + n);
        return index == m_state->failSetAt ? EIO : 0;
    }

    int GetFeature(uint8_t* report, size_t n) override
    {
        int result = 0;
        {
            std::lock_guard guard(m_state->lock);
            m_state->usedAfterDestroy |= m_state->destroyed;
            const int index = static_cast<int>(m_state->fetched.size());
            m_state->fetched.emplace_back(report, report + n);
            ++m_state->polls;
            m_state->now += 10;
            if (index == m_state->failGetAt) {
                result = EIO;
            } else {
                std::array<uint8_t, 8> answer{};
                if (!m_state->answers.empty()) {
                    answer = m_state->answers.front();
                    m_state->answers.pop_front();
                }
                std::memcpy(report, answer.data(), std::min<size_t>(n, 8));
            }
        }
        m_state->changed.notify_all();
        return result;
    }

private:
    std::shared_ptr<FakeHidState> m_state;
};

inline TWTools::HidTiming FakeHidTiming(const std::shared_ptr<FakeHidState>& state)
{
    TWTools::HidTiming timing;
    timing.ticks = [state] {
        std::lock_guard guard(state->lock);
        return state->now;
    };
    timing.sleep = [](uint32_t) {};
    return timing;
}
