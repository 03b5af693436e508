/*
 * Keeps a process-wide list of trace files so that callers asking for the same name share one
 * object, and writes lines to it under a size limit. The list holds weak pointers, so it keeps no
 * file alive by itself; expired entries are swept on the next OpenShared. OpenShared takes the
 * list mutex and then, through Create, the file's own. The destructor takes neither, so a file may
 * be destroyed while the list is locked.
 */
#include "foundation/CTraceFile.h"

#include "foundation/ResultCodes.h"
#include "foundation/SafeFileName.h"
#include "platform/FileWrites.h"
#include "platform/XdgFolders.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

struct FileList
{
    std::mutex mutex;
    std::vector<std::weak_ptr<CTraceFile>> files;
    uint32_t nextId = 1;
};

FileList& List()
{
    static FileList list;
    return list;
}

} // namespace

std::shared_ptr<CTraceFile> CTraceFile::OpenShared(const CWideString& name)
{
    if (name.IsEmpty()) {
        return nullptr;
    }
    FileList& list = List();
    // Held through the creation, so two threads asking for one new name cannot both create and
    // truncate it.
    std::lock_guard lock(list.mutex);
    std::erase_if(list.files, [](const std::weak_ptr<CTraceFile>& f) { return f.expired(); });
    for (const auto& weak : list.files) {
        if (auto file = weak.lock(); file && file->m_name.CompareNoCase(name) == 0) {
            return file;
        }
    }
    // The constructor is private, so std::make_shared cannot be used here.
    std::shared_ptr<CTraceFile> file(new CTraceFile(name, list.nextId++));
    list.files.push_back(file);
    file->Create();
    return file;
}

std::shared_ptr<CTraceFile> CTraceFile::AddRefExisting(uint32_t id)
{
    FileList& list = List();
    std::lock_guard lock(list.mutex);
    for (const auto& weak : list.files) {
        if (auto file = weak.lock(); file && file->m_id == id) {
            return file;
        }
    }
    return nullptr;
}

CTraceFile::CTraceFile(const CWideString& name, uint32_t id) : m_name(name), m_id(id) {}

CTraceFile::~CTraceFile()
{
    platform::CloseFile(m_fd, true);
}

void CTraceFile::Create()
{
    std::lock_guard lock(m_mutex);
    platform::CloseFile(m_fd, false);
    m_fd = platform::OpenTruncated(m_name.ToUtf8());
    m_bytesWritten = 0;
}

bool CTraceFile::IsOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_fd >= 0;
}

void CTraceFile::SetSizeLimit(uint32_t bytes)
{
    std::lock_guard lock(m_mutex);
    m_sizeLimit = bytes;
}

uint32_t CTraceFile::WriteLine(const CWideString& text)
{
    if (text.IsEmpty()) {
        return 0;
    }
    std::u16string lines(text.View());
    lines += u"\n\n";
    std::u16string crlf;
    crlf.reserve(lines.size() + 8);
    // Each CR is dropped and each LF becomes CR LF, so text that already has CR LF line ends does
    // not gain a second CR.
    for (char16_t c : lines) {
        if (c == u'\n') {
            crlf += u"\r\n";
        } else if (c != u'\r') {
            crlf.push_back(c);
        }
    }
    const std::string bytes = CWideString(std::u16string_view(crlf)).ToUtf8();

    std::lock_guard lock(m_mutex);
    if (m_fd < 0) {
        return kFailure;
    }
    // The line is counted before it is written. With a limit of 100 and 90 bytes counted, a
    // 20-byte line gives 110, so the file is truncated and the count restarts at 20. A line longer
    // than the whole limit is still written, alone.
    m_bytesWritten += bytes.size();
    if (m_bytesWritten > m_sizeLimit) {
        platform::CloseFile(m_fd, false);
        m_fd = platform::OpenTruncated(m_name.ToUtf8());
        m_bytesWritten = bytes.size();
        if (m_fd < 0) {
            return kFailure;
        }
    }
    return platform::WriteAll(m_fd, bytes) ? 0 : kFailure;
}

namespace {

CWideString InStateFolder(const std::string& fileName)
{
    const std::filesystem::path folder = platform::StateFolder();
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return CWideString::FromUtf8((folder / fileName).string());
}

} // namespace

CWideString DeviceTraceFilePath()
{
    return InStateFolder("DeviceControlTraceLog.txt");
}

CWideString ConnectionTraceFilePath(const CWideString& connectionName)
{
    static constexpr std::string_view kSuffix = "_TraceLog.txt";
    return InStateFolder(MakeSafeFileName(connectionName, kSuffix.size()).ToUtf8() + std::string(kSuffix));
}
