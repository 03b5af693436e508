#pragma once
// One writer's running diagnostic trace. Values are collected into a line of the calling thread and the
// finished line is written to the attached CTraceFile:
//
//     trace << TraceLevel{1} << u"Port: " << port << u" Purging input buffer" << kTraceEnd;
//
// TraceLevel{n} starts a line at level n (pending text discarded), kTraceHex writes the next value in hex,
// kTraceEnd writes the line when its level is at most the threshold (3). Each thread builds its own line,
// so lines of different threads never interleave and an unfinished line blocks nobody. A stream without a
// file costs one test per value.
//
// On disk: ["Module: <name> "]"Time: yyyy/mm/dd hh:mm:ss:ms Thread: <id>", CR LF, three blanks and the
// text (continuation lines indented by three blanks), then an empty line.

#include "foundation/CTraceFile.h"
#include "foundation/CWideString.h"
#include "foundation/SystemTypes.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

struct TraceLevel
{
    uint32_t value;
};
// Types of their own, so that no level can be taken for the hex switch or the end of a line.
struct TraceHexSwitch
{
};
struct TraceLineEnd
{
};
inline constexpr TraceHexSwitch kTraceHex{};
inline constexpr TraceLineEnd kTraceEnd{};

class CTraceStream
{
public:
    CTraceStream() = default;
    CTraceStream(const CTraceStream& other);
    // Drops this stream's lines and file, then shares the other's file, module name and threshold.
    CTraceStream& operator=(const CTraceStream& other);
    ~CTraceStream() = default;

    // 0, or 0x80004005 when a file is already attached or none could be had (an unopenable file still
    // attaches: IsFileOpen tells).
    uint32_t OpenFile(const CWideString& fileName, const CWideString& moduleName);
    // Shares the listed trace file with this id. 0, or 0x80004005 when attached already or no such file.
    uint32_t AttachFile(uint32_t fileId, const CWideString& moduleName);
    uint32_t DetachFile();
    bool IsFileOpen() const;
    // The attached file's id, or 0xFFFFFFFF.
    uint32_t GetFileId() const;
    void SetThreshold(uint32_t threshold);

    CTraceStream& operator<<(const char* text);
    CTraceStream& operator<<(const char16_t* text);
    CTraceStream& operator<<(const CWideString& text);
    CTraceStream& operator<<(uint16_t value);
    CTraceStream& operator<<(int32_t value);
    CTraceStream& operator<<(uint32_t value);
    CTraceStream& operator<<(float value);
    CTraceStream& operator<<(double value);
    CTraceStream& operator<<(const SYSTEMTIME& time);
    CTraceStream& operator<<(TraceLevel level);
    CTraceStream& operator<<(TraceHexSwitch);
    CTraceStream& operator<<(TraceLineEnd);
    CTraceStream& WriteHex4(uint32_t value);

    void StartLine(uint32_t level);
    void EndLine();
    void ClearLine();

private:
    struct Line
    {
        std::u16string text;
        uint32_t level = 0;
        bool hex = false;
    };

    // Appends the normal or, after kTraceHex, the hex form of a value to the caller's line.
    CTraceStream& Append(const std::u16string& normal, const std::u16string& hex);
    std::u16string BuildLine(const Line& line) const;

    mutable std::mutex m_mutex;
    std::atomic<bool> m_attached{false};
    std::shared_ptr<CTraceFile> m_file;
    CWideString m_module;
    uint32_t m_threshold = 3;
    std::unordered_map<std::thread::id, Line> m_lines;
};
