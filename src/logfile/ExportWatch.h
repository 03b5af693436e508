#pragma once
// The progress and the stop of the exports that one thread runs. While a scope of a watch lives on a
// thread, every data line an export on that thread writes is counted into the watch; once the watch is
// asked to stop, the export writing there ends with kExportCancelled and its file is discarded, so the
// target stays as it was. Any thread may read the count and ask for the stop.

#include <atomic>
#include <cstdint>

// E_ABORT: the export was stopped by its watch.
inline constexpr uint32_t kExportCancelled = 0x80004004;

class ExportWatch
{
public:
    void RequestStop() { m_stop.store(true); }
    bool StopRequested() const { return m_stop.load(); }
    uint64_t LinesWritten() const { return m_lines.load(std::memory_order_relaxed); }

    // Watches the exports of the calling thread while it lives.
    class Scope
    {
    public:
        explicit Scope(ExportWatch& watch);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ExportWatch* m_previous;
    };

    // An export wrote a data line on this thread: counted; false once the thread's watch asks to stop.
    static bool NoteDataLine();

private:
    std::atomic<bool> m_stop{false};
    std::atomic<uint64_t> m_lines{0};
};
