#pragma once
// A trace text file shared by name across the process. Every owner holds a std::shared_ptr; the last
// one closes the file. The file starts empty when its object is created and starts over, empty, when it
// would pass its size limit, so it keeps about the last 10 MiB.

#include "foundation/CWideString.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>

class CTraceFile
{
public:
    static constexpr uint32_t kDefaultSizeLimit = 0xA00000;

    // The listed file of this name (compared without regard to case) or a new one, opened for writing.
    // Null only for an empty name; a file that could not be opened is returned with IsOpen() false.
    static std::shared_ptr<CTraceFile> OpenShared(const CWideString& name);
    // The listed file with this id, or null.
    static std::shared_ptr<CTraceFile> AddRefExisting(uint32_t id);

    ~CTraceFile();
    CTraceFile(const CTraceFile&) = delete;
    CTraceFile& operator=(const CTraceFile&) = delete;

    // Writes text plus an empty line, with CR LF line ends, as UTF-8. 0, or 0x80004005 when not open or
    // the write failed. An empty text writes nothing.
    uint32_t WriteLine(const CWideString& text);

    bool IsOpen() const;
    uint32_t GetId() const { return m_id; }
    const CWideString& GetName() const { return m_name; }
    void SetSizeLimit(uint32_t bytes);

private:
    CTraceFile(const CWideString& name, uint32_t id);
    void Create();

    mutable std::mutex m_mutex;
    CWideString m_name;
    uint32_t m_id;
    uint32_t m_sizeLimit = kDefaultSizeLimit;
    uint64_t m_bytesWritten = 0;
    int m_fd = -1;
};

// Where trace files live: platform::StateFolder() (created on demand).
// DeviceTraceFilePath() is "DeviceControlTraceLog.txt"; ConnectionTraceFilePath(name) is
// "<name>_TraceLog.txt" with the name reduced to a safe file name (it may be a user-typed phone number).
CWideString DeviceTraceFilePath();
CWideString ConnectionTraceFilePath(const CWideString& connectionName);
