/*
 * Runs a Python script as a child process with pipes on its standard input and output. Start
 * spawns it and collects its output until the ready line is complete, the child closes its output,
 * or the time is up. The input pipe stays open for the child's whole life, because closing it is
 * how Stop asks the child to end.
 */
#include "peers/PythonServerProcess.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

PythonServerProcess::~PythonServerProcess()
{
    Stop();
}

bool PythonServerProcess::Start(const std::string& script, const std::vector<std::string>& arguments,
                                std::string& readyLine, std::string& error)
{
    int toChild[2];
    int fromChild[2];
    // O_CLOEXEC keeps the pipe ends out of spawned programs; only the dup2 copies on 0 and 1
    // survive the exec. A child that inherited the write end of its own input would never see it
    // close.
    if (pipe2(toChild, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        close(toChild[0]);
        close(toChild[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    std::vector<char*> argv{const_cast<char*>(VELMORA_PYTHON3), const_cast<char*>(script.c_str())};
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&m_pid, VELMORA_PYTHON3, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(toChild[0]);
    // With the parent's copy of the write end closed, read returns 0 if the child exits early,
    // instead of waiting for the deadline.
    close(fromChild[1]);
    m_toChild = toChild[1];
    if (spawned != 0) {
        m_pid = -1;
        close(fromChild[0]);
        error = std::string("cannot start ") + VELMORA_PYTHON3 + ": " + std::strerror(spawned);
        return false;
    }

    std::string said;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    size_t ready = std::string::npos;
    // A read may end in the middle of the line: "REA" followed by "DY 5020\n" takes two rounds.
    // Text before "READY" is skipped.
    while ((ready = said.find("READY")) == std::string::npos || said.find('\n', ready) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{fromChild[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        char buffer[256];
        const ssize_t n = read(fromChild[0], buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        said.append(buffer, static_cast<size_t>(n));
    }
    close(fromChild[0]);
    // On this failure m_pid and m_toChild stay set, so Stop still ends and reaps the child.
    if (ready == std::string::npos || said.find('\n', ready) == std::string::npos) {
        error = "the server " + script + " did not start (are its Python packages installed?): " + said;
        return false;
    }
    readyLine = said.substr(ready, said.find('\n', ready) - ready);
    return true;
}

void PythonServerProcess::Stop()
{
    if (m_toChild >= 0) {
        close(m_toChild);
        m_toChild = -1;
    }
    if (m_pid > 0) {
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
    }
}
