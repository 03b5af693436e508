/*
 * Runs the pyftpdlib server as a child process and takes its port from the ready line.
 */
#include "peers/FtpServerPeer.h"

#include <cstdlib>

bool FtpServerPeer::Start(const std::filesystem::path& root, const std::string& password, std::string& error,
                          int bytesPerSecond, bool garbledListing)
{
    std::vector<std::string> arguments{root.string(), password};
    if (bytesPerSecond > 0) {
        arguments.push_back(std::to_string(bytesPerSecond));
    }
    if (garbledListing) {
        arguments.push_back("--garbled-listing");
    }
    std::string ready;
    if (!m_process.Start(VELMORA_FTP_SERVER, arguments, ready, error)) {
        return false;
    }
    // "READY <port>"
    m_port = std::atoi(ready.c_str() + 5);
    // atoi gives 0 for text without a number, so such a line ends here, and the started process is
    // stopped before the failure is returned.
    if (m_port <= 0) {
        error = "the pyftpdlib server named no port: " + ready;
        m_process.Stop();
        return false;
    }
    return true;
}
