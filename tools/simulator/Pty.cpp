/*
 * Opens a pseudo-terminal pair and owns both descriptors, with -1 meaning closed. The master must
 * be granted and unlocked before the slave can be opened; a failure on the way releases whatever
 * was opened.
 */
#include "Pty.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace velsim {

Pty::~Pty()
{
    Close();
}

bool Pty::Open(std::string& error)
{
    Close();
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
        // The error text is built before Close, which could overwrite errno.
        error = std::string("cannot open a pseudo-terminal: ") + std::strerror(errno);
        Close();
        return false;
    }
    char name[128] = {};
    if (ptsname_r(m_master, name, sizeof name) != 0) {
        error = std::string("ptsname: ") + std::strerror(errno);
        Close();
        return false;
    }
    m_slavePath = name;
    m_slave = ::open(name, O_RDWR | O_NOCTTY);
    if (m_slave < 0) {
        error = std::string("cannot open ") + name + ": " + std::strerror(errno);
        Close();
        return false;
    }
    termios tio{};
    if (tcgetattr(m_slave, &tio) == 0) {
        // Raw mode stops the terminal layer from echoing or translating bytes, which would corrupt
        // binary frames.
        cfmakeraw(&tio);
        tcsetattr(m_slave, TCSANOW, &tio);
    }
    int flags = fcntl(m_master, F_GETFL);
    // Non-blocking applies to the master alone.
    fcntl(m_master, F_SETFL, flags | O_NONBLOCK);
    fcntl(m_master, F_SETFD, FD_CLOEXEC);
    fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    return true;
}

void Pty::Close()
{
    if (m_slave >= 0) {
        ::close(m_slave);
        m_slave = -1;
    }
    if (m_master >= 0) {
        ::close(m_master);
        m_master = -1;
    }
    m_slavePath.clear();
}

} // namespace velsim
