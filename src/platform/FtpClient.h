#pragma once
// A small FTP client over libcurl for the update check: one easy handle per operation on
// "ftp://" + server (":port" allowed) + folder + name, passive mode, FTPS where the server offers it
// (certificates verified) and plain FTP where it does not. The password goes to libcurl only; nothing
// here traces or shows it. Abort, from any thread, ends the running transfer within about a second.
//
// Results are the update check's FTP codes; an unexpected libcurl failure also leaves its text in
// GetErrorText.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

namespace platform {

inline constexpr uint32_t kFtpUnexpectedError = 0x81140001; // other libcurl failures
inline constexpr uint32_t kFtpConnectFailed = 0x81140002;   // no connection or login refused
inline constexpr uint32_t kFtpFolderFailed = 0x81140003;    // the remote folder cannot be entered
inline constexpr uint32_t kFtpFileNotFound = 0x81140004;    // the listing holds no such name
inline constexpr uint32_t kFtpDownloadFailed = 0x81140005;  // the transfer failed or was aborted
inline constexpr uint32_t kFtpSignatureFailed = 0x81140006; // a download failed its check
inline constexpr uint32_t kFtpNoFileName = 0x80004003;      // a size query without a name

struct FtpLogin
{
    std::string server; // host or host:port
    std::string user;
    std::string password;
};

class FtpClient
{
public:
    explicit FtpClient(FtpLogin login);
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    // The size of the file named name (ASCII case ignored) in the remote folder, from a listing; an
    // empty folder is the login folder. '\' in the folder counts as '/'.
    uint32_t GetFileSize(const std::string& folder, const std::string& name, uint64_t& size);
    // Downloads folder/path into the open file descriptor (written from its current position), at most
    // maxBytes: a longer file fails with kFtpDownloadFailed. '\' in folder and path counts as '/'.
    uint32_t Download(const std::string& folder, const std::string& path, int fd, uint64_t maxBytes);
    // The same into memory.
    uint32_t Download(const std::string& folder, const std::string& path, std::string& bytes,
                      uint64_t maxBytes);

    // Ends the running operation and every later one: they return kFtpDownloadFailed. Any thread.
    void Abort() { m_aborted.store(true); }
    bool IsAborted() const { return m_aborted.load(); }
    // libcurl's description of the last kFtpUnexpectedError.
    const std::string& GetErrorText() const { return m_errorText; }

private:
    struct Sink;
    uint32_t Transfer(const std::string& folder, const std::string& path, Sink& sink);
    std::string MakeUrl(const std::string& folder, const std::string& path) const;

    FtpLogin m_login;
    std::atomic<bool> m_aborted{false};
    std::string m_errorText;
};

} // namespace platform
