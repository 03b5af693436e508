// The sensor, parameter and unit lists of the facade against the test instrument: built after a
// connect in the instrument's order, only the units it reports, emptied on disconnect, a failed
// parameter read reported to the caller, and safe to read while another thread rebuilds them.

#include "FacadeTestSupport.h"

#include "FaultPlan.h"
#include "device/Catalogue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

class FacadeSensorLists : public FacadeTest
{
protected:
    // One sensor of three parameters, each reporting two units: bits 0 and 2, 1 and 2, 0 and 1.
    velsim::InstrumentDescription ThreeParameterInstrument()
    {
        // The sensors are cut to one so that port 2 is known to be empty and the unit records can
        // be counted: three parameters with two units each make six.
        velsim::InstrumentDescription desc = Instrument(1);
        desc.sensors.resize(1);
        // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value.
        // The loop below therefore checks both the real size and the three masks.
        EXPECT_EQ(desc.sensors[0].parameters.size(), 3u);
        const uint16_t masks[] = {0b101, 0b110, 0b011};
        for (size_t i = 0; i < desc.sensors[0].parameters.size() && i < 3; ++i) {
            desc.sensors[0].parameters[i].unitsMask = masks[i];
        }
        return desc;
    }
    void ConnectQuietly(const velsim::InstrumentDescription& desc)
    {
        SetDashboardInterval(60000);
        Serve(desc);
        ASSERT_EQ(facade.Connect(TcpConnection()), 0u);
        // Unlike the log fixture, this one does not wait for a first heartbeat: the lists are
        // already filled when Connect returns.
        facade.EnableHeartbeatPolling(false);
    }
};

TEST_F(FacadeSensorLists, ConnectBuildsParameterAndUnitRecordsInTheInstrumentsOrder)
{
    // Kept in a variable because the expected parameter and unit numbers are computed from it
    // further down.
    velsim::InstrumentDescription desc = ThreeParameterInstrument();
    ConnectQuietly(desc);

    std::vector<CSensor_s> sensors;
    EXPECT_EQ(facade.CopySensorList(sensors), 0u);
    ASSERT_EQ(sensors.size(), 1u);
    EXPECT_EQ(sensors[0].sensorPort, 1);
    EXPECT_FALSE(facade.GetSensorTextById(1).IsEmpty());
    EXPECT_TRUE(facade.GetSensorTextById(2).IsEmpty());

    std::vector<CSensorPortParameter_s> parameters;
    EXPECT_EQ(facade.RefreshSensorParameters(parameters, false), 0u);
    ASSERT_EQ(parameters.size(), 3u);

    std::vector<CDeviceParameterUnit_s> units;
    EXPECT_EQ(facade.CopyDeviceParameterUnits(units), 0u);
    ASSERT_EQ(units.size(), 6u);
    // The set bits of the three masks, lowest first. The unit id is the parameter's first unit id
    // plus the bit number. For i = 3 the row is 3 / 2 = 1 and the column 3 % 2 = 1, so parameter 2
    // is expected with its first unit id plus 2.
    const int bits[3][2] = {{0, 2}, {1, 2}, {0, 1}};
    for (size_t i = 0; i < units.size(); ++i) {
        const uint16_t parameterNumber = static_cast<uint16_t>(i / 2 + 1);
        const uint16_t parameterId = desc.sensors[0].parameters[i / 2].parameterId;
        const uint16_t unitId =
            static_cast<uint16_t>(GetParameterFirstUnitId(parameterId) + bits[i / 2][i % 2]);
        EXPECT_EQ(units[i].deviceTypeId, 1) << i;
        EXPECT_EQ(units[i].sensorPort, 1) << i;
        EXPECT_EQ(units[i].parameterNumber, parameterNumber) << i;
        EXPECT_EQ(units[i].parameterId, parameterId) << i;
        EXPECT_EQ(units[i].unitId, unitId) << i;
        EXPECT_EQ(units[i].unitName, GetUnitName(unitId)) << i;
        EXPECT_EQ(units[i].unitAbbreviation, GetUnitAbbreviation(unitId)) << i;
    }

    // The catalogue knows the unit of bit 1 for the first parameter, but the instrument does not offer it.
    const uint16_t first = GetParameterFirstUnitId(desc.sensors[0].parameters[0].parameterId);
    EXPECT_TRUE(facade.HasDeviceParameterUnit(1, 1, first));
    EXPECT_FALSE(facade.HasDeviceParameterUnit(1, 1, static_cast<uint16_t>(first + 1)));
    // The sensor has parameters 1 to 3, so 3 is the last number found and 4 the first one refused.
    EXPECT_TRUE(facade.GetSensorParameterList(1, 3));
    EXPECT_FALSE(facade.GetSensorParameterList(1, 4));
    EXPECT_TRUE(sink.Requests().empty());
}

TEST_F(FacadeSensorLists, AParameterWithoutUnitsAddsNoRecordAndDoesNotStopTheList)
{
    velsim::InstrumentDescription desc = ThreeParameterInstrument();
    // The middle parameter is the one without units, so a list that ended at it would hold two
    // records and not four.
    desc.sensors[0].parameters[1].unitsMask = 0;
    ConnectQuietly(desc);

    std::vector<CDeviceParameterUnit_s> units;
    facade.CopyDeviceParameterUnits(units);
    ASSERT_EQ(units.size(), 4u);
    // The records belong to parameters 1, 1, 3, 3. Index 1 and index 2 lie on either side of the
    // gap and show that parameter 3 keeps its number.
    EXPECT_EQ(units[1].parameterNumber, 1);
    EXPECT_EQ(units[2].parameterNumber, 3);
}

TEST_F(FacadeSensorLists, AfterDisconnectEveryQueryIsEmpty)
{
    ConnectQuietly(ThreeParameterInstrument());
    // The lists were filled by the connect, so the empty answers below come from the disconnect
    // and not from a facade that never had data.
    ASSERT_EQ(facade.Disconnect(), 0u);

    EXPECT_FALSE(facade.GetSensorParameterList(1, 1));
    std::vector<CSensor_s> sensors;
    facade.CopySensorList(sensors);
    EXPECT_TRUE(sensors.empty());
    std::vector<CDeviceParameterUnit_s> units;
    facade.CopyDeviceParameterUnits(units);
    EXPECT_TRUE(units.empty());
    EXPECT_TRUE(facade.GetSensorTextById(1).IsEmpty());
    EXPECT_FALSE(facade.HasDeviceParameterUnit(1, 1, 1));
}

// Services whose parameter read fails on request (the instrument's parameter records come from the
// device's cache, which a line fault does not reach); the rest talk to the test instrument.
class FailingParameterServices : public CMVeskServices
{
public:
    explicit FailingParameterServices(CSlaveIdDiscovery& discovery)
        : CMVeskServices(ModbusClock{{}, [](uint32_t) {}}, discovery)
    {
    }
    uint32_t GetSensorParameters(std::vector<CSensorPortParameter_s>& parameters, bool readValues) override
    {
        // Returns without touching the caller's vector, so the emptying of the lists on failure
        // has to be done by the facade.
        if (fail) {
            return 0x81010002;
        }
        return CMVeskServices::GetSensorParameters(parameters, readValues);
    }
    // Static because the factory creates the object inside the facade and the test holds no
    // pointer to it. The value outlives a test, so whoever sets it must also clear it.
    static inline std::atomic<bool> fail{false};
};

TEST_F(FacadeSensorLists, AFailedParameterReadIsReturnedWithEmptyListsAndNoBox)
{
    // This facade is separate from the fixture's, which stays unconnected throughout the test.
    CMVesk failing([this] { return std::make_unique<FailingParameterServices>(discovery); });
    ASSERT_EQ(failing.Initialize(), 0u);
    SetDashboardInterval(60000);
    Serve(ThreeParameterInstrument());
    // The connect runs while the reads still succeed, so the lists are full before the failure and
    // their emptying can be seen.
    ASSERT_EQ(failing.Connect(TcpConnection()), 0u);
    failing.EnableHeartbeatPolling(false);
    const size_t boxes = sink.Requests().size();

    FailingParameterServices::fail = true;
    // The services' code reaches the caller unchanged, and the unit list, which held six records,
    // is empty afterwards. The failure is told by the result alone, without a box.
    EXPECT_EQ(failing.GetSensorParameters(false), 0x81010002u);
    std::vector<CDeviceParameterUnit_s> units;
    failing.CopyDeviceParameterUnits(units);
    EXPECT_TRUE(units.empty());
    std::vector<CSensorPortParameter_s> parameters;
    EXPECT_EQ(failing.RefreshSensorParameters(parameters, false), 0x81010002u);
    EXPECT_TRUE(parameters.empty());
    EXPECT_FALSE(failing.GetSensorParameterList(1, 1));
    EXPECT_EQ(sink.Requests().size(), boxes);

    // The sensor list is untouched and the next refresh fills the others again.
    FailingParameterServices::fail = false;
    std::vector<CSensor_s> sensors;
    failing.CopySensorList(sensors);
    EXPECT_EQ(sensors.size(), 1u);
    EXPECT_EQ(failing.RefreshSensorParameters(parameters, false), 0u);
    EXPECT_EQ(parameters.size(), 3u);
    // TearDown disconnects only the fixture's facade, so this one is disconnected here, while the
    // server still runs.
    failing.Disconnect();
}

TEST_F(FacadeSensorLists, FactoryRestoreRebuildsTheLists)
{
    ConnectQuietly(ThreeParameterInstrument());
    EXPECT_EQ(facade.RestoreFactoryDefaults(), 0u);
    std::vector<CDeviceParameterUnit_s> units;
    facade.CopyDeviceParameterUnits(units);
    // Six again, as after a connect: the rebuilt list is neither left empty nor added to the old
    // one.
    EXPECT_EQ(units.size(), 6u);
}

TEST_F(FacadeSensorLists, ReadersAndARefreshingThreadShareTheListsSafely)
{
    ConnectQuietly(ThreeParameterInstrument());
    std::atomic<bool> stop{false};
    std::atomic<int> refreshes{0};
    std::thread poller([&] {
        // The thread's own vector; what both threads share is the facade's lists.
        std::vector<CSensorPortParameter_s> parameters;
        while (!stop) {
            facade.RefreshSensorParameters(parameters, true);
            ++refreshes;
        }
    });
    // Runs at least 200 rounds and goes on until three refreshes have finished, so a thread that
    // starts late still overlaps with the reads.
    for (int i = 0; i < 200 || refreshes < 3; ++i) {
        std::vector<CDeviceParameterUnit_s> units;
        facade.CopyDeviceParameterUnits(units);
        // A reader may meet the list empty or complete, but not half built: a size between 1 and 5
        // would mean that it saw a rebuild in progress.
        EXPECT_TRUE(units.empty() || units.size() == 6u);
        facade.HasDeviceParameterUnit(1, 1, 1);
        facade.GetSensorTextById(1);
        std::vector<CSensor_s> sensors;
        facade.CopySensorList(sensors);
        // A parameter refresh leaves the sensor list alone, so one sensor is expected in each
        // round, even while the units are being rebuilt.
        EXPECT_EQ(sensors.size(), 1u);
    }
    // The checks in the loop are EXPECTs, which do not leave the function, so a failed one still
    // gets here. Destroying a thread that has not been joined would end the whole program.
    stop = true;
    poller.join();
    EXPECT_TRUE(sink.Requests().empty());
}

} // namespace
