// velmora-sim as a process: it prints where it listens once it is ready, and libmodbus reads it.

#include "SimProcess.h"
#include "SimTestSupport.h"

#include <modbus/modbus.h>

#include <cerrno>
#include <string>

TEST(ProgramTest, ReportsItsPortAndAnswersLibmodbus)
{
    velsim::SimProcess sim(VELMORA_SIM_PATH,
                           {"--description", simtest::FixturePath("pellix.desc"), "--tcp", "0"});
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
    velsim::SimProcess sim(VELMORA_SIM_PATH, {"--type", "12", "--serial", "--ascii"});
    std::string ready = sim.WaitForLine("READY pty ");
    ASSERT_FALSE(ready.empty());
    EXPECT_NE(ready.find("/dev/pts/"), std::string::npos);
    EXPECT_NE(ready.find(" ascii"), std::string::npos);
}

TEST(ProgramTest, ATelemetryLinkInFrontAnswersOnlyAfterTheLogin)
{
    velsim::SimProcess sim(VELMORA_SIM_PATH, {"--tcp", "0", "--link-password", "abc"});
    std::string ready = sim.WaitForLine("READY tcp 127.0.0.1:");
    ASSERT_FALSE(ready.empty());
    int port = std::stoi(ready.substr(ready.rfind(':') + 1));
    modbus_t* ctx = modbus_new_tcp("127.0.0.1", port);
    ASSERT_EQ(modbus_connect(ctx), 0) << modbus_strerror(errno);
    modbus_set_response_timeout(ctx, 0, 200000);
    uint16_t type = 0;
    modbus_set_slave(ctx, 1);
    EXPECT_EQ(modbus_read_registers(ctx, 49001 - 40001, 1, &type), -1); // nobody answers yet

    modbus_set_slave(ctx, 247);
    const uint16_t wrong[10] = {'x'};
    EXPECT_EQ(modbus_write_registers(ctx, 42072 - 40001, 10, wrong), -1);
    EXPECT_EQ(errno, EMBXILVAL);
    const uint16_t right[10] = {'a', 'b', 'c'};
    EXPECT_EQ(modbus_write_registers(ctx, 42072 - 40001, 10, right), 10) << modbus_strerror(errno);

    modbus_set_slave(ctx, 1);
    EXPECT_EQ(modbus_read_registers(ctx, 49001 - 40001, 1, &type), 1) << modbus_strerror(errno);
    EXPECT_EQ(type, 1);

    modbus_set_slave(ctx, 247);
    EXPECT_EQ(modbus_write_register(ctx, 42002 - 40001, 4), 1) << modbus_strerror(errno);
    modbus_set_slave(ctx, 1);
    EXPECT_EQ(modbus_read_registers(ctx, 49001 - 40001, 1, &type), -1);
    modbus_close(ctx);
    modbus_free(ctx);
}
