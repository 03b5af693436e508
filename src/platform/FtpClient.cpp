/*
 * Builds an escaped ftp URL, runs one blocking libcurl transfer for it and turns the outcome into
 * the update check's codes. Both Download overloads and GetFileSize fill a Sink and hand it to
 * Transfer, which sets up a fresh handle whose callbacks report into that Sink. The abort flag is
 * the one member meant to be changed from another thread during a transfer; it is never reset, so
 * an aborted client stays aborted.
 */
#include "platform/FtpClient.h"

#include <curl/curl.h>

#include <cerrno>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace platform {

namespace {

struct CurlCleanup
{
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlHandle = std::unique_ptr<CURL, CurlCleanup>;

CurlHandle NewHandle()
{
    // Global initialisation has to come before the first handle, and call_once keeps two threads
    // from running it together.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    return CurlHandle(curl_easy_init());
}

// Each path segment percent-encoded; '\' counts as '/'; empty segments dropped.
std::string EscapePath(CURL* handle, std::string path)
{
    // "\pub//new files\" becomes "pub/new%20files": the leading, doubled and trailing separators
    // only produce empty segments.
    for (char& c : path) {
        if (c == '\\') {
            c = '/';
        }
    }
    std::string escaped;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        // A length of 0 would make curl_easy_escape measure the text with strlen, so an empty
        // segment must not reach it.
        if (end > start) {
            char* segment = curl_easy_escape(handle, path.data() + start, static_cast<int>(end - start));
            if (segment) {
                if (!escaped.empty()) {
                    escaped += '/';
                }
                escaped += segment;
                curl_free(segment);
            }
        }
        start = end + 1;
    }
    return escaped;
}

bool EqualsIgnoringCase(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        const auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; };
        if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    // Both texts must end together, so "setup" does not match "setup.exe".
    return i == a.size() && !b[i];
}

uint32_t MapCurlResult(CURLcode code)
{
    switch (code) {
    case CURLE_OK:
        return 0;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_LOGIN_DENIED:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_WEIRD_PASS_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_URL_MALFORMAT:
        return kFtpConnectFailed;
    case CURLE_REMOTE_ACCESS_DENIED:
        return kFtpFolderFailed;
    // Stops made by Transfer's own callbacks land in this group: a refused write comes back as
    // CURLE_WRITE_ERROR, a raised abort flag as CURLE_ABORTED_BY_CALLBACK.
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_FTP_COULDNT_RETR_FILE:
    case CURLE_PARTIAL_FILE:
    case CURLE_WRITE_ERROR:
    case CURLE_FILESIZE_EXCEEDED:
    case CURLE_ABORTED_BY_CALLBACK:
    case CURLE_RECV_ERROR:
    case CURLE_OPERATION_TIMEDOUT:
        return kFtpDownloadFailed;
    default:
        return kFtpUnexpectedError;
    }
}

} // namespace

// Where a transfer's bytes go, and the listing's answer of a size query.
struct FtpClient::Sink
{
    // Either memory or fd takes the bytes; with neither, as in the size query, they are counted
    // and dropped. The Sink owns nothing it points to.
    int fd = -1;
    std::string* memory = nullptr;
    // 0 means no limit.
    uint64_t maxBytes = 0;
    uint64_t written = 0;
    bool failed = false;
    // Size query: the wanted name and what the listing said.
    const std::string* wantedName = nullptr;
    bool found = false;
    uint64_t foundSize = 0;
    const std::atomic<bool>* aborted = nullptr;
};

FtpClient::FtpClient(FtpLogin login) : m_login(std::move(login)) {}

std::string FtpClient::MakeUrl(const std::string& folder, const std::string& path) const
{
    std::string url = "ftp://" + m_login.server + "/";
    CurlHandle handle = NewHandle();
    if (!handle) {
        return url;
    }
    const std::string escapedFolder = EscapePath(handle.get(), folder);
    const std::string escapedPath = EscapePath(handle.get(), path);
    url += escapedFolder;
    if (!escapedFolder.empty() && !escapedPath.empty()) {
        url += '/';
    }
    url += path == "*" ? path : escapedPath; // the listing's wildcard stays a wildcard
    return url;
}

uint32_t FtpClient::GetFileSize(const std::string& folder, const std::string& name, uint64_t& size)
{
    size = 0;
    if (name.empty()) {
        return kFtpNoFileName;
    }
    Sink sink;
    sink.wantedName = &name;
    const uint32_t result = Transfer(folder, "*", sink);
    // A match counts even if the transfer then ended with an error, since the listing has already
    // given the size.
    if (sink.found) {
        size = sink.foundSize;
        return 0;
    }
    // An empty or unmatched listing is "no match", whatever libcurl made of it.
    return result == 0 || result == kFtpDownloadFailed ? (IsAborted() ? kFtpDownloadFailed : kFtpFileNotFound)
                                                       : result;
}

uint32_t FtpClient::Download(const std::string& folder, const std::string& path, int fd, uint64_t maxBytes)
{
    Sink sink;
    sink.fd = fd;
    sink.maxBytes = maxBytes;
    return Transfer(folder, path, sink);
}

uint32_t FtpClient::Download(const std::string& folder, const std::string& path, std::string& bytes,
                             uint64_t maxBytes)
{
    bytes.clear();
    Sink sink;
    sink.memory = &bytes;
    sink.maxBytes = maxBytes;
    return Transfer(folder, path, sink);
}

uint32_t FtpClient::Transfer(const std::string& folder, const std::string& path, Sink& sink)
{
    m_errorText.clear();
    if (IsAborted()) {
        return kFtpDownloadFailed;
    }
    CurlHandle handle = NewHandle();
    if (!handle) {
        m_errorText = "libcurl could not start";
        return kFtpUnexpectedError;
    }
    CURL* curl = handle.get();
    sink.aborted = &m_aborted;
    const std::string url = MakeUrl(folder, path);
    char errorBuffer[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl, CURLOPT_USERNAME, m_login.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, m_login.password.c_str());
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_FTP_USE_EPSV, 1L);
    curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    // Total time is not limited; a transfer is given up once it stays below 1 byte per second for
    // 60 seconds.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    // Refuses a file up front when its size is known before the transfer; the write callback
    // enforces the limit when it is not.
    if (sink.maxBytes > 0) {
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(sink.maxBytes));
    }
    // libcurl calls the progress function only with NOPROGRESS at 0; through it an abort is
    // noticed even while no data arrives.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &sink);
    // The unary plus turns the lambda into a plain function pointer, which a variadic call such as
    // curl_easy_setopt needs.
    curl_easy_setopt(
        curl, CURLOPT_XFERINFOFUNCTION,
        +[](void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t) -> int {
            return static_cast<Sink*>(data)->aborted->load() ? 1 : 0;
        });
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(
        curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t, size_t count, void* user) -> size_t {
            Sink& out = *static_cast<Sink*>(user);
            // A block that would pass the limit is refused whole: with maxBytes 1000 and 900
            // written, a block of 200 would make 1100, so none of it is stored and the 900 stay in
            // the target.
            if (out.aborted->load() || (out.maxBytes > 0 && out.written + count > out.maxBytes)) {
                out.failed = true;
                return 0;
            }
            if (out.memory) {
                out.memory->append(data, count);
            } else if (out.fd >= 0) {
                for (size_t done = 0; done < count;) {
                    const ssize_t n = ::write(out.fd, data + done, count - done);
                    if (n < 0 && errno == EINTR) {
                        continue;
                    }
                    if (n <= 0) {
                        out.failed = true;
                        return 0;
                    }
                    done += static_cast<size_t>(n);
                }
            }
            out.written += count;
            return count;
        });
    if (sink.wantedName) {
        curl_easy_setopt(curl, CURLOPT_WILDCARDMATCH, 1L);
        curl_easy_setopt(curl, CURLOPT_CHUNK_DATA, &sink);
        curl_easy_setopt(
            curl, CURLOPT_CHUNK_BGN_FUNCTION, +[](const void* info, void* data, int) -> long {
                Sink& query = *static_cast<Sink*>(data);
                const auto* file = static_cast<const curl_fileinfo*>(info);
                // An entry whose size the listing does not tell is passed over, and the first
                // match stands.
                if (!query.found && file->filename && EqualsIgnoringCase(*query.wantedName, file->filename) &&
                    (file->flags & CURLFINFOFLAG_KNOWN_SIZE)) {
                    query.found = true;
                    query.foundSize = static_cast<uint64_t>(file->size);
                }
                // Skipping each entry turns the wildcard transfer into a mere listing.
                return CURL_CHUNK_BGN_FUNC_SKIP;
            });
    }

    const CURLcode code = curl_easy_perform(curl);
    // Refusing a block of 0 bytes returns just the count libcurl expects, so a failure can come
    // with CURLE_OK.
    if (code == CURLE_OK && sink.failed) {
        return kFtpDownloadFailed;
    }
    const uint32_t result = MapCurlResult(code);
    if (result == kFtpUnexpectedError) {
        // libcurl may leave the buffer empty; the general text for the code then serves instead.
        m_errorText = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
    }
    return result;
}

} // namespace platform
