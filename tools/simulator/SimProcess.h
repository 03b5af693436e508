#pragma once
// velmora-sim as a child process, for tests and benchmarks that want the instrument as a program of its
// own: started with its arguments, its READY lines read from its standard output, ended with SIGTERM
// (by its process id) when the object goes.

#include <chrono>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace velsim {

class SimProcess
{
public:
    // The program at `program` with the arguments; its standard output is read by WaitForLine.
    SimProcess(const std::string& program, std::vector<std::string> args)
    {
        int out[2];
        if (pipe(out) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        args.insert(args.begin(), program);
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
            m_pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        m_out = out[0];
    }
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;
    ~SimProcess()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            int status = 0;
            waitpid(m_pid, &status, 0);
        }
        if (m_out >= 0) {
            close(m_out);
        }
    }

    // Output up to and including a line that starts with `prefix`; empty on time-out.
    std::string WaitForLine(const std::string& prefix)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            size_t pos = 0;
            while ((pos = m_text.find('\n', pos)) != std::string::npos) {
                size_t start = m_text.rfind('\n', pos - 1);
                start = start == std::string::npos ? 0 : start + 1;
                if (m_text.compare(start, prefix.size(), prefix) == 0) {
                    return m_text.substr(start, pos - start);
                }
                ++pos;
            }
            pollfd p{m_out, POLLIN, 0};
            if (poll(&p, 1, 1000) > 0) {
                char buf[256];
                ssize_t n = read(m_out, buf, sizeof buf);
                if (n <= 0) {
                    break;
                }
                m_text.append(buf, static_cast<size_t>(n));
            }
        }
        return "";
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_text;
};

} // namespace velsim
