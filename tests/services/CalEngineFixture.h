#pragma once
// Calibration engines against the test instrument in process: the polling clock's fake (every wait
// blocks until the test lets the next cycle run), an owner that records the engine messages, the box
// sink, and helpers to look at the instrument's registers and the writes on the wire.

#include "services/FakeHomePollClock.h"
#include "services/ICalDataOwner.h"

#include "families/ISensor_Interface.h"
#include "support/RecordingMessageSink.h"
#include "support/SimDeviceFixture.h"

#include <algorithm>
#include <cstring>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

class RecordingCalOwner : public ICalDataOwner
{
public:
    void Post(uint32_t message) override
    {
        std::lock_guard guard(m_lock);
        m_messages.push_back(message);
        m_changed.notify_all();
    }
    std::vector<uint32_t> Messages() const
    {
        std::lock_guard guard(m_lock);
        return m_messages;
    }
    size_t Count(uint32_t message) const
    {
        std::lock_guard guard(m_lock);
        return static_cast<size_t>(std::count(m_messages.begin(), m_messages.end(), message));
    }
    // Blocks until the message came n times (false after a generous limit: a hang).
    bool WaitFor(uint32_t message, size_t n = 1)
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [&] {
            return static_cast<size_t>(std::count(m_messages.begin(), m_messages.end(), message)) >= n;
        });
    }

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<uint32_t> m_messages;
};

class CalEngineTest : public SimDeviceTest
{
protected:
    // One register write seen on the wire: its first register and its words.
    struct Write
    {
        uint16_t reg = 0;
        std::vector<uint16_t> words;
    };

    void Connect(const velsim::InstrumentDescription& desc)
    {
        Install(desc);
        device = SimDeviceTest::Connect();
        ASSERT_TRUE(device);
    }

    TWSystem::ISensor_Interface* SensorAt(uint32_t port)
    {
        TWSystem::ISensor_Interface* sensor = nullptr;
        EXPECT_EQ(device->GetSensorInterface(port, 0, sensor), 0u);
        return sensor;
    }

    // Lets the thread's current wait end and waits until the next cycle has run into its wait.
    void NextCycle()
    {
        const size_t waits = clock.Waits().size();
        clock.ReleaseWait();
        ASSERT_TRUE(clock.WaitForWaits(waits + 1)) << "messages " << owner.Messages().size() << " last " << (owner.Messages().empty() ? 0 : owner.Messages().back());
    }
    void Cycles(int n)
    {
        for (int i = 0; i < n; ++i) {
            NextCycle();
        }
    }

    uint16_t Register(uint16_t reg)
    {
        return host.With([&](velsim::Instrument& i) { return i.Bank().Get(reg); });
    }
    float FloatRegister(uint16_t reg)
    {
        return host.With([&](velsim::Instrument& i) { return i.Bank().GetF32(reg); });
    }
    void SetFloatRegister(uint16_t reg, float value)
    {
        host.With([&](velsim::Instrument& i) { i.Bank().SetF32(reg, value); });
    }
    size_t ActiveLogNotes()
    {
        return host.With([](velsim::Instrument& i) {
            velsim::SimLog* log = i.Logs().Find(i.Logs().ActiveLog());
            return log ? log->notes.size() : size_t{0};
        });
    }
    std::vector<std::pair<uint16_t, uint16_t>> PortCommands()
    {
        return host.With([](velsim::Instrument& i) { return i.Sensors().CommandsSeen(); });
    }

    // Register writes (functions 6 and 16) since the requests were last cleared, in order.
    std::vector<Write> Writes() const
    {
        std::vector<Write> out;
        for (const SimLine::Request& r : line->Requests()) {
            if (r.Function() == 6) {
                out.push_back({static_cast<uint16_t>(40001 + r.Word(1)), {r.Word(3)}});
            } else if (r.Function() == 16) {
                Write w{static_cast<uint16_t>(40001 + r.Word(1)), {}};
                for (uint16_t k = 0; k < r.Word(3); ++k) {
                    w.words.push_back(r.Word(6 + 2u * k));
                }
                out.push_back(w);
            }
        }
        return out;
    }
    std::vector<uint16_t> WrittenRegisters() const
    {
        std::vector<uint16_t> regs;
        for (const Write& w : Writes()) {
            regs.push_back(w.reg);
        }
        return regs;
    }
    static float FloatOf(const Write& w)
    {
        const uint32_t bits = static_cast<uint32_t>(w.words.at(0)) << 16 | w.words.at(1);
        float f = 0;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }

    FakeHomePollClock clock{1700000000};
    RecordingCalOwner owner;
    RecordingMessageSink boxes;
    std::shared_ptr<TWSystem::CDeviceComm> device;
};
