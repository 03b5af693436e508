#pragma once
// A test server written in Python as a separate process of Debian's interpreter: started with its
// script and arguments, it is ready once it prints a line beginning with "READY"; it ends when its
// standard input closes (Stop, or the test program's end).

#include <string>
#include <sys/types.h>
#include <vector>

class PythonServerProcess
{
public:
    PythonServerProcess() = default;
    ~PythonServerProcess();
    PythonServerProcess(const PythonServerProcess&) = delete;
    PythonServerProcess& operator=(const PythonServerProcess&) = delete;

    // Starts the script and waits (at most 60 s) for its READY line, which goes to readyLine without
    // its line feed; false with a reason.
    bool Start(const std::string& script, const std::vector<std::string>& arguments, std::string& readyLine,
               std::string& error);
    // Closes the server's input and waits for it to end.
    void Stop();

private:
    pid_t m_pid = -1;
    int m_toChild = -1;
};
