// velmora-sim as a process: it prints where it listens once it is ready, and libmodbus reads it.

#include "SimTestSupport.h"

#include <modbus/modbus.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Runs the simulator program as a child process and talks to it as a user would. SimProcess starts
// it with this process's environment and its standard output on a pipe; WaitForLine reads that
// pipe until the READY line comes, which tells a test where to connect. A test has to wait for
// this line first, because the port is chosen at run time. The child is ended when the SimProcess
// goes out of scope.
extern char** environ;

namespace {

// Owns the child and the read end of the pipe. Either is -1 when it could not be had, and a wait
// then ends with an empty string.
class SimProcess
{
public:
    explicit SimProcess(std::vector<std::string> args)
    {
        int out[2];
        if (pipe(out) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        // The program path goes in before the pointers are taken: argv points into the strings of
        // args, so args must not change until the spawn is done.
        args.insert(args.begin(), VELMORA_SIM_PATH);
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, VELMORA_SIM_PATH, &actions, nullptr, argv.data(), environ) != 0) {
            // Keeps the destructor from signalling a process that was never started; kill with -1
            // would reach far more than one child.
            m_pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        // The child has its own copy of the write end. If this one stayed open, the pipe would
        // never report its end after the child exits, and a wait would run to the deadline.
        close(out[1]);
        m_out = out[0];
    }
    ~SimProcess()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            // Waiting reaps the child, so no zombie is left and the next test starts without it.
            // The pipe is closed after that, so output written during shutdown still has a reader.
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
                // Finds the start of the line that ends at pos. In "a\nREADY x\n" the newline at 9
                // has the one at 1 before it, so the line starts at 2 and is 7 characters long.
                size_t start = m_text.rfind('\n', pos - 1);
                start = start == std::string::npos ? 0 : start + 1;
                if (m_text.compare(start, prefix.size(), prefix) == 0) {
                    return m_text.substr(start, pos - start);
                }
                ++pos;
            }
            pollfd p{m_out, POLLIN, 0};
            // Waits at most a second at a time, so the deadline is checked again even if the child
            // prints nothing.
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

} // namespace

TEST(ProgramTest, ReportsItsPortAndAnswersLibmodbus)
{
    // Port 0 lets the system pick a free port, so runs side by side do not collide; the real
    // number is read from behind the last colon.
    SimProcess sim({"--description", simtest::FixturePath("pellix.desc"), "--tcp", "0"});
    std::string ready = sim.WaitForLine("READY tcp 127.0.0.1:");
    ASSERT_FALSE(ready.empty());
    int port = std::stoi(ready.substr(ready.rfind(':') + 1));
    modbus_t* ctx = modbus_new_tcp("127.0.0.1", port);
    ASSERT_EQ(modbus_connect(ctx), 0) << modbus_strerror(errno);
    modbus_set_slave(ctx, 7);
    uint16_t serial[2] = {};
    EXPECT_EQ(modbus_read_registers(ctx, 49002 - 40001, 2, serial), 2) << modbus_strerror(errno);
    EXPECT_EQ(uint32_t(serial[0]) << 16 | serial[1], 4242001u);
    modbus_close(ctx);
    modbus_free(ctx);
}

TEST(ProgramTest, PrintsThePseudoTerminalOfTheSerialLine)
{
    SimProcess sim({"--type", "12", "--serial", "--ascii"});
    std::string ready = sim.WaitForLine("READY pty ");
    ASSERT_FALSE(ready.empty());
    EXPECT_NE(ready.find("/dev/pts/"), std::string::npos);
    EXPECT_NE(ready.find(" ascii"), std::string::npos);
}

TEST(ProgramTest, ATelemetryLinkInFrontAnswersOnlyAfterTheLogin)
{
    SimProcess sim({"--tcp", "0", "--link-password", "abc"});
    std::string ready = sim.WaitForLine("READY tcp 127.0.0.1:");
    ASSERT_FALSE(ready.empty());
    int port = std::stoi(ready.substr(ready.rfind(':') + 1));
    modbus_t* ctx = modbus_new_tcp("127.0.0.1", port);
    ASSERT_EQ(modbus_connect(ctx), 0) << modbus_strerror(errno);
    // Keeps the reads that get no answer short.
    modbus_set_response_timeout(ctx, 0, 200000);
    uint16_t type = 0;
    modbus_set_slave(ctx, 1);
    EXPECT_EQ(modbus_read_registers(ctx, 49001 - 40001, 1, &type), -1); // nobody answers yet

    // Two unit addresses share this connection: the link takes its login at 247, and the
    // instrument behind it answers at 1.
    modbus_set_slave(ctx, 247);
    const uint16_t wrong[10] = {'x'};
    EXPECT_EQ(modbus_write_registers(ctx, 42072 - 40001, 10, wrong), -1);
    EXPECT_EQ(errno, EMBXILVAL);
    // The password takes one character per register, and the rest of the ten registers is zero.
    const uint16_t right[10] = {'a', 'b', 'c'};
    EXPECT_EQ(modbus_write_registers(ctx, 42072 - 40001, 10, right), 10) << modbus_strerror(errno);

    modbus_set_slave(ctx, 1);
    EXPECT_EQ(modbus_read_registers(ctx, 49001 - 40001, 1, &type), 1) << modbus_strerror(errno);
    EXPECT_EQ(type, 1);

    modbus_set_slave(ctx, 247);
    // Writing 4 to this register undoes the login: the read at address 1, which worked just
    // before, fails again on the same connection.
    EXPECT_EQ(modbus_write_register(ctx, 42002 - 40001, 4), 1) << modbus_strerror(errno);
    modbus_set_slave(ctx, 1);
    EXPECT_EQ(modbus_read_registers(ctx, 49001 - 40001, 1, &type), -1);
    modbus_close(ctx);
    modbus_free(ctx);
}
