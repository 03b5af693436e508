#include "platform/RegistryStore.h"

#include "platform/DamagedCopies.h"
#include "platform/RegistryDamage.h"
#include "platform/RegistryFile.h"
#include "platform/StagedFile.h"
#include "platform/XdgFolders.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <tuple>
#include <unistd.h>

namespace platform {

namespace {

struct FileStamp
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileStamp& o) const
    {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

FileStamp StampOf(const struct stat& st)
{
    FileStamp stamp;
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.modified = st.st_mtim;
    stamp.changed = st.st_ctim;
    return stamp;
}

using FilePtr = std::shared_ptr<const RegistryFile>;

struct CachedFile
{
    FileStamp stamp;
    FilePtr file;
    std::shared_ptr<const std::string> text;
    // File times tick coarsely and a freed inode number comes back at once, so two quick rewrites of
    // the same size can carry the same stamp. A stamp is trusted alone only once the file has been
    // unchanged for a while; until then the content is compared too.
    bool settled = false;
};

constexpr time_t kSettleSeconds = 2;

bool IsSettled(const FileStamp& stamp)
{
    if (!stamp.exists) {
        return true;
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const timespec& newest = stamp.changed.tv_sec > stamp.modified.tv_sec ? stamp.changed : stamp.modified;
    return now.tv_sec - newest.tv_sec >= kSettleSeconds;
}

// Parsed files by path; a file is parsed again when its stamp or its content changes.
std::mutex g_cacheMutex;
std::map<std::string, CachedFile> g_cache;

// Writers of this process queue here before they queue on the file lock.
std::mutex g_writeMutex;
// Hive files this process wrote.
std::atomic<uint64_t> g_writes{0};

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }
    int Release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

// Reads and parses the hive file. A missing file is an empty hive. With useCache the parsed file is
// reused while the file on disk is unchanged.
uint32_t LoadFile(const std::filesystem::path& path, RegistryHive hive, bool useCache, FilePtr& out,
                  std::shared_ptr<const std::string>* textOut = nullptr)
{
    const std::string key = path.string();
    FileDescriptor fd(::open(key.c_str(), O_RDONLY | O_CLOEXEC));
    FileStamp stamp;
    struct stat st = {};
    if (fd.Get() < 0) {
        if (errno != ENOENT && errno != ENOTDIR) {
            return Win32ErrorFromErrno(errno);
        }
    } else {
        if (::fstat(fd.Get(), &st) != 0) {
            return Win32ErrorFromErrno(errno);
        }
        if (!S_ISREG(st.st_mode)) {
            return ERROR_ACCESS_DENIED;
        }
        if (static_cast<uint64_t>(st.st_size) > kRegistryMaxFileBytes) {
            return ERROR_REGISTRY_CORRUPT;
        }
        stamp = StampOf(st);
    }
    CachedFile cached;
    if (useCache) {
        std::lock_guard lock(g_cacheMutex);
        const auto it = g_cache.find(key);
        if (it != g_cache.end() && it->second.stamp == stamp) {
            if (it->second.settled) {
                out = it->second.file;
                return ERROR_SUCCESS;
            }
            cached = it->second;
        }
    }
    try {
        auto text = std::make_shared<std::string>();
        if (stamp.exists) {
            // Bounded: never more than the limit, even when the file grows while we read.
            text->resize(static_cast<size_t>(st.st_size) + 1);
            size_t used = 0;
            while (true) {
                if (used == text->size()) {
                    if (text->size() > kRegistryMaxFileBytes) {
                        return ERROR_REGISTRY_CORRUPT;
                    }
                    text->resize(std::min<size_t>(text->size() * 2, kRegistryMaxFileBytes + 1));
                }
                const ssize_t n = ::read(fd.Get(), text->data() + used, text->size() - used);
                if (n < 0) {
                    if (errno == EINTR) {
                        continue;
                    }
                    return Win32ErrorFromErrno(errno);
                }
                if (n == 0) {
                    break;
                }
                used += static_cast<size_t>(n);
            }
            text->resize(used);
        }
        FilePtr file = cached.file;
        if (!file || !cached.text || *cached.text != *text) {
            auto parsed = std::make_shared<RegistryFile>();
            if (!RegistryFile::Parse(*text, hive, *parsed)) {
                return ERROR_REGISTRY_CORRUPT;
            }
            file = std::move(parsed);
        }
        if (textOut) {
            *textOut = text;
        }
        {
            std::lock_guard lock(g_cacheMutex);
            g_cache[key] = CachedFile{stamp, file, std::move(text), IsSettled(stamp)};
        }
        out = std::move(file);
        return ERROR_SUCCESS;
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

// The read-only machine defaults, or null when there are none or they cannot be read.
FilePtr LoadMachineDefaults()
{
    const std::filesystem::path path = RegistryStore::MachineDefaultsFile();
    FilePtr file;
    if (path.empty() || LoadFile(path, RegistryHive::LocalMachine, true, file) != ERROR_SUCCESS) {
        return nullptr;
    }
    return file;
}

// The files a read consults, most important first.
struct HiveFiles
{
    FilePtr writable;
    FilePtr defaults;

    bool KeyExists(std::string_view fold) const
    {
        return writable->KeyExists(fold) || (defaults && defaults->KeyExists(fold));
    }
};

std::mutex g_damageMutex;

// A function's own static, as the damage reporter's.
RegistryUnreadableReporter& UnreadableReporterSlot()
{
    static RegistryUnreadableReporter reporter;
    return reporter;
}

// Tells the reporter of a hive file that is not read, once for each state of the file (its size and
// modification time): every read and write would find it again. Called with no lock held.
void ReportUnreadableHive(const std::filesystem::path& path)
{
    static std::mutex reportedMutex;
    static std::set<std::tuple<std::string, off_t, int64_t, long>> reported;
    struct stat st = {};
    if (::stat(path.c_str(), &st) != 0) {
        return;
    }
    RegistryUnreadableReporter reporter;
    {
        std::lock_guard lock(reportedMutex);
        if (!reported.emplace(path.string(), st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec).second) {
            return;
        }
        std::lock_guard slot(g_damageMutex);
        reporter = UnreadableReporterSlot();
    }
    if (!reporter) {
        return;
    }
    const bool tooLarge = static_cast<uint64_t>(st.st_size) > kRegistryMaxFileBytes;
    reporter(path, tooLarge ? std::to_string(st.st_size) + " bytes, more than the " +
                                  std::to_string(kRegistryMaxFileBytes) + " read"
                            : "more than " + std::to_string(kRegistryMaxFileItems) + " lines");
}

uint32_t LoadHive(RegistryHive hive, HiveFiles& files)
{
    const uint32_t result = LoadFile(RegistryStore::HiveFile(hive), hive, true, files.writable);
    if (result == ERROR_REGISTRY_CORRUPT) {
        ReportUnreadableHive(RegistryStore::HiveFile(hive));
    }
    if (result != ERROR_SUCCESS) {
        return result;
    }
    if (hive == RegistryHive::LocalMachine) {
        files.defaults = LoadMachineDefaults();
    }
    return ERROR_SUCCESS;
}

// Replaces the hive file with text; a new current-user hive is private to the user.
uint32_t ReplaceFile(const std::filesystem::path& path, RegistryHive hive, const std::string& text)
{
    const mode_t mode = hive == RegistryHive::CurrentUser ? 0600 : 0644;
    return platform::WriteFileAtomically(path, text, mode) ? ERROR_SUCCESS : Win32ErrorFromErrno(errno);
}

// A function's own static, so that a reporter installed while other files are initialised stays.
RegistryDamageReporter& DamageReporterSlot()
{
    static RegistryDamageReporter reporter;
    return reporter;
}

// A hive file with unreadable lines is about to be rewritten: keeps its text whole beside it, unless
// the copy kept last has the same damage already; an earlier copy is never replaced. True and the
// copy's name when a new copy was kept.
bool KeepDamagedFile(const std::filesystem::path& path, RegistryHive hive, const RegistryFile& file,
                     const std::string& text, std::filesystem::path& kept)
{
    const std::filesystem::path latest = LatestDamagedCopyOf(path);
    FilePtr earlier;
    if (!latest.empty() && LoadFile(latest, hive, false, earlier) == ERROR_SUCCESS &&
        earlier->HasUnreadableLines() && earlier->FirstUnreadableLine() == file.FirstUnreadableLine()) {
        return false;
    }
    return WriteDamagedCopy(path, text, 0600, kept);
}

struct DamageReport
{
    std::filesystem::path kept;
    std::string firstUnreadableLine;
};

// Runs change on the current content of the hive file under the hive's file lock and writes the file
// when change reports a change. change returns a Win32 code; a failure writes nothing. A file with
// unreadable lines is kept as a damaged copy before it is rewritten (see KeepDamagedFile), and also
// when nothing changes if keepUnchanged says so.
uint32_t ModifyHiveLocked(RegistryHive hive, const std::function<uint32_t(RegistryFile&, bool&)>& change,
                          std::optional<DamageReport>& damage, bool keepUnchanged)
{
    const std::filesystem::path path = RegistryStore::HiveFile(hive);
    std::lock_guard inProcess(g_writeMutex);
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
        return Win32ErrorFromErrno(ec.value());
    }
    const std::string lockPath = path.string() + ".lock";
    FileDescriptor lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (lock.Get() < 0) {
        return Win32ErrorFromErrno(errno);
    }
    while (::flock(lock.Get(), LOCK_EX) != 0) {
        if (errno != EINTR) {
            return Win32ErrorFromErrno(errno);
        }
    }
    // Another process may have written since our last read: start from what is on disk now.
    FilePtr current;
    std::shared_ptr<const std::string> currentText;
    uint32_t result = LoadFile(path, hive, false, current, &currentText);
    if (result != ERROR_SUCCESS) {
        return result;
    }
    try {
        auto edited = std::make_shared<RegistryFile>(*current);
        bool changed = false;
        result = change(*edited, changed);
        if (result != ERROR_SUCCESS || (!changed && !keepUnchanged)) {
            return result;
        }
        std::filesystem::path kept;
        if (current->HasUnreadableLines() && currentText &&
            KeepDamagedFile(path, hive, *current, *currentText, kept)) {
            damage = DamageReport{kept, current->FirstUnreadableLine()};
        }
        if (!changed) {
            return ERROR_SUCCESS;
        }
        auto text = std::make_shared<const std::string>(edited->Serialise(hive));
        result = ReplaceFile(path, hive, *text);
        if (result != ERROR_SUCCESS) {
            return result;
        }
        g_writes.fetch_add(1);
        struct stat st = {};
        std::lock_guard cacheLock(g_cacheMutex);
        if (::stat(path.c_str(), &st) == 0) {
            g_cache[path.string()] = CachedFile{StampOf(st), std::move(edited), std::move(text), false};
        } else {
            g_cache.erase(path.string());
        }
        return ERROR_SUCCESS;
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

uint32_t ModifyHive(RegistryHive hive, const std::function<uint32_t(RegistryFile&, bool&)>& change,
                    bool keepUnchanged = false)
{
    std::optional<DamageReport> damage;
    const uint32_t result = ModifyHiveLocked(hive, change, damage, keepUnchanged);
    if (result == ERROR_REGISTRY_CORRUPT) {
        ReportUnreadableHive(RegistryStore::HiveFile(hive));
    }
    // Reported with no lock held: the reporter may itself use the registry.
    if (damage) {
        RegistryDamageReporter reporter;
        {
            std::lock_guard lock(g_damageMutex);
            reporter = DamageReporterSlot();
        }
        if (reporter) {
            reporter(damage->kept, damage->firstUnreadableLine);
        }
    }
    return result;
}

// A valid key path, normalised and folded.
struct KeyPath
{
    std::string path;
    std::string fold;
};

uint32_t PrepareKey(std::string_view path, KeyPath& key)
{
    const uint32_t result = NormaliseKeyPath(path, key.path);
    if (result == ERROR_SUCCESS) {
        key.fold = FoldName(key.path);
    }
    return result;
}

// True when the hive's own file (not its read-only defaults) holds the value as it would be written: a
// write would change nothing, so it needs neither the file's lock nor a read under it.
bool WritableFileHolds(RegistryHive hive, const KeyPath& key, std::string_view name, const RegistryValue& value)
{
    HiveFiles files;
    if (LoadHive(hive, files) != ERROR_SUCCESS) {
        return false;
    }
    const RegistryValue* held = files.writable->FindValue(key.fold, FoldName(name));
    return held && held->type == value.type && held->data == value.data;
}

} // namespace

std::filesystem::path RegistryStore::HiveFile(RegistryHive hive)
{
    return ConfigFolder() / (hive == RegistryHive::CurrentUser ? "user.reg" : "machine.reg");
}

void SetRegistryDamageReporter(RegistryDamageReporter reporter)
{
    std::lock_guard lock(g_damageMutex);
    DamageReporterSlot() = std::move(reporter);
}

void SetRegistryUnreadableReporter(RegistryUnreadableReporter reporter)
{
    std::lock_guard lock(g_damageMutex);
    UnreadableReporterSlot() = std::move(reporter);
}

std::filesystem::path RegistryStore::MachineDefaultsFile()
{
    if (const char* file = std::getenv("VELMORA_MACHINE_DEFAULTS")) {
        return file;
    }
    if (const char* over = std::getenv("VELMORA_CONFIG_DIR"); over && *over) {
        return {};
    }
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    const std::string list = dirs && *dirs ? dirs : "/etc/xdg";
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) {
            end = list.size();
        }
        const std::string folder = list.substr(start, end - start);
        // XDG: relative entries are invalid and ignored.
        if (!folder.empty() && folder.front() == '/') {
            std::filesystem::path candidate = std::filesystem::path(folder) / "Tarnix" / "machine.reg";
            std::error_code ec;
            if (std::filesystem::is_regular_file(candidate, ec)) {
                return candidate;
            }
        }
        start = end + 1;
    }
    return {};
}

uint32_t RegistryStore::KeepDamage(RegistryHive hive)
{
    std::error_code ec;
    if (!std::filesystem::exists(HiveFile(hive), ec)) {
        return ERROR_SUCCESS;
    }
    return ModifyHive(
        hive, [](RegistryFile&, bool&) { return ERROR_SUCCESS; }, true);
}

uint64_t RegistryStore::WriteCount()
{
    return g_writes.load();
}

uint32_t RegistryStore::OpenKey(RegistryHive hive, std::string_view path)
{
    KeyPath key;
    uint32_t result = PrepareKey(path, key);
    HiveFiles files;
    if (result != ERROR_SUCCESS || (result = LoadHive(hive, files)) != ERROR_SUCCESS) {
        return result;
    }
    return files.KeyExists(key.fold) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

uint32_t RegistryStore::CreateKey(RegistryHive hive, std::string_view path, bool* created)
{
    if (created) {
        *created = false;
    }
    KeyPath key;
    uint32_t result = PrepareKey(path, key);
    if (result != ERROR_SUCCESS) {
        return result;
    }
    // A key the file holds already needs no write, and so no read of the file under its lock.
    if (OpenKey(hive, path) == ERROR_SUCCESS) {
        return ERROR_SUCCESS;
    }
    const FilePtr defaults = hive == RegistryHive::LocalMachine ? LoadMachineDefaults() : nullptr;
    bool added = false;
    result = ModifyHive(hive, [&](RegistryFile& file, bool& changed) {
        if (defaults && defaults->KeyExists(key.fold)) {
            return ERROR_SUCCESS;
        }
        changed = added = file.AddKey(key.path);
        return ERROR_SUCCESS;
    });
    if (created) {
        *created = result == ERROR_SUCCESS && added;
    }
    return result;
}

uint32_t RegistryStore::QueryValue(RegistryHive hive, std::string_view path, std::string_view name,
                                   RegistryValue& value)
{
    KeyPath key;
    uint32_t result = PrepareKey(path, key);
    if (result == ERROR_SUCCESS) {
        result = CheckValueName(name);
    }
    HiveFiles files;
    if (result != ERROR_SUCCESS || (result = LoadHive(hive, files)) != ERROR_SUCCESS) {
        return result;
    }
    const std::string fold = FoldName(name);
    const RegistryValue* found = files.writable->FindValue(key.fold, fold);
    if (!found && files.defaults) {
        found = files.defaults->FindValue(key.fold, fold);
    }
    if (!found) {
        return ERROR_FILE_NOT_FOUND;
    }
    try {
        value = *found;
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    return ERROR_SUCCESS;
}

uint32_t RegistryStore::SetValue(RegistryHive hive, std::string_view path, std::string_view name,
                                 uint32_t type, std::span<const uint8_t> data)
{
    KeyPath key;
    uint32_t result = PrepareKey(path, key);
    if (result == ERROR_SUCCESS) {
        result = CheckValueName(name);
    }
    if (result != ERROR_SUCCESS) {
        return result;
    }
    if (data.size() > kRegistryMaxValueBytes) {
        return ERROR_INVALID_PARAMETER;
    }
    RegistryValue value;
    value.type = type;
    value.data.assign(data.begin(), data.end());
    if (WritableFileHolds(hive, key, name, value)) {
        return ERROR_SUCCESS;
    }
    return ModifyHive(hive, [&](RegistryFile& file, bool& changed) {
        changed = file.SetValue(key.path, name, value);
        return ERROR_SUCCESS;
    });
}

uint32_t RegistryStore::DeleteValue(RegistryHive hive, std::string_view path, std::string_view name)
{
    KeyPath key;
    uint32_t result = PrepareKey(path, key);
    if (result == ERROR_SUCCESS) {
        result = CheckValueName(name);
    }
    if (result != ERROR_SUCCESS) {
        return result;
    }
    const std::string fold = FoldName(name);
    const FilePtr defaults = hive == RegistryHive::LocalMachine ? LoadMachineDefaults() : nullptr;
    return ModifyHive(hive, [&](RegistryFile& file, bool& changed) {
        changed = file.DeleteValue(key.fold, fold);
        if (changed) {
            return ERROR_SUCCESS;
        }
        return defaults && defaults->FindValue(key.fold, fold) ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
    });
}

uint32_t RegistryStore::GetSubKeyNames(RegistryHive hive, std::string_view path,
                                       std::vector<std::string>& names)
{
    KeyPath key;
    uint32_t result = PrepareKey(path, key);
    HiveFiles files;
    if (result != ERROR_SUCCESS || (result = LoadHive(hive, files)) != ERROR_SUCCESS) {
        return result;
    }
    if (!files.KeyExists(key.fold)) {
        return ERROR_FILE_NOT_FOUND;
    }
    std::vector<std::string> found;
    files.writable->CollectSubKeyNames(key.fold, found);
    if (files.defaults) {
        files.defaults->CollectSubKeyNames(key.fold, found);
    }
    std::sort(found.begin(), found.end(),
              [](const std::string& a, const std::string& b) { return FoldName(a) < FoldName(b); });
    names = std::move(found);
    return ERROR_SUCCESS;
}

uint32_t RegistryStore::GetValueNames(RegistryHive hive, std::string_view path,
                                      std::vector<std::string>& names)
{
    KeyPath key;
    uint32_t result = PrepareKey(path, key);
    HiveFiles files;
    if (result != ERROR_SUCCESS || (result = LoadHive(hive, files)) != ERROR_SUCCESS) {
        return result;
    }
    if (!files.KeyExists(key.fold)) {
        return ERROR_FILE_NOT_FOUND;
    }
    std::vector<std::string> found;
    files.writable->CollectValueNames(key.fold, found);
    if (files.defaults) {
        files.defaults->CollectValueNames(key.fold, found);
    }
    names = std::move(found);
    return ERROR_SUCCESS;
}

} // namespace platform
