#pragma once
// A look at a serial port that this program takes on its own (the modem probe) gives way to an open of
// that port the user asked for. The probe holds the port only under a SerialProbeLease; the open takes a
// SerialOpenClaim first, which wakes the probe of that port, waits until the probe has closed it and keeps
// further probes off it until the open is done. Any thread.

#include "platform/WakeEvent.h"

#include <stop_token>
#include <string>

namespace platform {

class SerialProbeLease
{
public:
    // Not held while an open claims the port or another probe holds it. A stop requested through stop
    // wakes the probe as an open does.
    SerialProbeLease(std::string path, std::stop_token stop);
    ~SerialProbeLease();
    SerialProbeLease(const SerialProbeLease&) = delete;
    SerialProbeLease& operator=(const SerialProbeLease&) = delete;

    bool Held() const { return m_held; }
    // Readable once the probe has to let go of the port (for the wake descriptor of SerialPort's calls).
    int WakeFd() const { return m_wake.Fd(); }

private:
    struct Waker
    {
        WakeEvent* event;
        void operator()() const { event->Signal(); }
    };

    std::string m_path;
    bool m_held = false;
    WakeEvent m_wake;
    std::stop_callback<Waker> m_onStop;
};

class SerialOpenClaim
{
public:
    // Returns once no probe holds the port (a probe that held it was woken and has closed it).
    explicit SerialOpenClaim(std::string path);
    ~SerialOpenClaim();
    SerialOpenClaim(const SerialOpenClaim&) = delete;
    SerialOpenClaim& operator=(const SerialOpenClaim&) = delete;

private:
    std::string m_path;
};

} // namespace platform
