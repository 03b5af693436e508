// The multi-sensor sonde and its four sensor objects, and the sensor view every family hands out
// through GetSensorInterface.

#include "support/SimDeviceFixture.h"

#include "device/DeviceResultCodes.h"
#include "device/SensorResultCodes.h"
#include "families/CFamilyDeviceComm.h"
#include "families/CGravlockComm.h"
#include "foundation/ResultCodes.h"

#include <gtest/gtest.h>

namespace {

using namespace TWSystem;

// A sonde whose class tag can be cleared, as after its destructor began.
class ClearableSonde : public CGravlockComm
{
public:
    using CGravlockComm::CGravlockComm;
    // Clearing the tag imitates that state on a live object. Calling into an object that was
    // really destroyed would be undefined behaviour.
    void ClearClassTag() { m_familyTag = 0; }
};

class Sonde : public SimDeviceTest
{
};

TEST_F(Sonde, FourSensorObjectsOnPortsOneToFour)
{
    Install(Instrument(18));
    auto device = Connect();
    ASSERT_TRUE(device);
    auto sonde = device->AsGravlockComm();
    ASSERT_TRUE(sonde);
    EXPECT_TRUE(CGravlockComm::IsGravlockComm(device.get()));
    EXPECT_EQ(device->GetRegisterNumber(RegisterEntry::ProbeRegisterMapVersion), 47000);
    EXPECT_EQ(device->GetRegisterNumber(RegisterEntry::ExternalVoltage), 47004);

    struct Expected
    {
        const CSondeSensor* object;
        uint32_t tag;
        uint32_t kind;
    };
    // The order of the rows is the port order, since the loop below takes port p from index p - 1.
    const Expected expected[] = {{sonde->GetOlvarSensor(), FamilyTag("OLVS"), kSensorKindZephal},
                                 {sonde->GetOvr1Sensor(), FamilyTag("OVR1"), kSensorKindConductivityPTL},
                                 {sonde->GetLevelSensor(), FamilyTag("LVLS"), kSensorKindPressureTempLevel},
                                 {sonde->GetPhOrpSensor(), FamilyTag("PHOR"), kSensorKindPHORP}};
    for (uint32_t port = 1; port <= 4; ++port) {
        const Expected& e = expected[port - 1];
        ASSERT_NE(e.object, nullptr);
        EXPECT_EQ(e.object->GetPortNumber(), port);
        EXPECT_EQ(e.object->GetObjectTag(), e.tag);
        // Each sensor points back to the sonde that holds it, so the sensor pointers are of use
        // only while the sonde lives.
        EXPECT_EQ(e.object->GetDevice(), sonde.get());
        ISensor_Interface* sensor = nullptr;
        ASSERT_EQ(device->GetSensorInterface(port, 0, sensor), 0u) << port;
        ASSERT_NE(sensor, nullptr);
        EXPECT_EQ(sensor->GetInterfaceKind(), e.kind) << port;
    }
    // The pH/ORP sensor is linked to the level sensor of the same sonde, not to one of its own.
    EXPECT_EQ(sonde->GetPhOrpSensor()->GetLevelSensor(), sonde->GetLevelSensor());

    // The views by kind are the same objects; there is no pressure-and-temperature one.
    EXPECT_EQ(device->GetZephalInterface(), sonde->GetOlvarSensor());
    EXPECT_EQ(device->GetConductivityPTLInterface(), sonde->GetOvr1Sensor());
    EXPECT_EQ(device->GetPressureTempLevelInterface(), sonde->GetLevelSensor());
    EXPECT_EQ(device->GetPHORPInterface(), sonde->GetPhOrpSensor());
    EXPECT_EQ(device->GetPressureTempInterface(), nullptr);
    // Casts between the views of one object.
    ISensor_Interface* level = nullptr;
    ASSERT_EQ(device->GetSensorInterface(3, 0, level), 0u);
    // The level view does answer as a pressure-and-temperature view when cast, although the device
    // offers none by kind: the cast follows inheritance, the device's getter does not.
    EXPECT_EQ(level->AsPressureTemp(), static_cast<ISensor_PressureTemp*>(sonde->GetLevelSensor()));
    EXPECT_EQ(level->AsConductivityPTL(), nullptr);
    EXPECT_NE(level->AsTemperature(), nullptr);

    // The nearest numbers outside the valid ports 1 to 4, one on each side.
    for (const uint32_t port : {0u, 5u}) {
        ISensor_Interface* unchanged = level;
        EXPECT_EQ(device->GetSensorInterface(port, 0, unchanged), kFailure) << port;
        // On a bad port the caller's pointer keeps its old value. It is not set to null, so
        // callers must go by the result code.
        EXPECT_EQ(unchanged, level);
    }
}

TEST_F(Sonde, WithoutItsClassTagItIsNoSonde)
{
    Install(Instrument(21));
    TWSlaveIdRecord_s record;
    ASSERT_EQ(channel->ReportSlaveId(1, record, 500, 1), 0u);
    // Created by hand, since Connect would return the ordinary sonde class, whose tag cannot be
    // cleared.
    auto sonde = std::make_shared<ClearableSonde>(record);
    ASSERT_EQ(sonde->Attach(1, record, channel), 0u);
    EXPECT_TRUE(sonde->AsGravlockComm());
    sonde->ClearClassTag();
    // The cast and the static test both depend on the class tag, so clearing it disables the two
    // together, even though the object is still attached.
    EXPECT_FALSE(sonde->AsGravlockComm());
    EXPECT_FALSE(CGravlockComm::IsGravlockComm(sonde.get()));
}

TEST_F(Sonde, EveryFamilyHandsOutItsOwnSensorView)
{
    struct Case
    {
        uint16_t type;
        uint32_t result;
        uint32_t kind; // 0: none
    };
    // The families with a single view ignore the port number, so one row holds for ports 1 and 2.
    // Types 7, 13 and 14 have no view and answer with an error code. Type 21 is a sonde, and its
    // row describes port 1 alone.
    const Case cases[] = {
        {1, 0, kSensorKindPressureTempLevel}, {3, 0, kSensorKindPressureTemp},
        {5, 0, kSensorKindConductivityPTL},   {11, 0, kSensorKindFlowHeadTemp},
        {12, 0, kSensorKindZephal},           {0x8000, 0, kSensorKindPressureTemp},
        {7, kDevSensorTypeUnknown, 0},        {13, kDevSensorTypeUnknown, 0},
        {14, kDevSensorTypeUnknown, 0},       {21, 0, kSensorKindZephal},
    };
    for (const Case& c : cases) {
        Install(Instrument(c.type));
        auto device = Connect();
        ASSERT_TRUE(device) << c.type;
        for (const uint32_t port : {1u, 2u}) {
            ISensor_Interface* sensor = nullptr;
            const uint32_t result = device->GetSensorInterface(port, 0, sensor);
            // On a sonde the port does matter: port 2 is its conductivity sensor, so the kind in
            // the row does not apply.
            if (c.type == 21 && port == 2) {
                EXPECT_EQ(sensor->GetInterfaceKind(), kSensorKindConductivityPTL);
                continue;
            }
            EXPECT_EQ(result, c.result) << c.type;
            // A null view is counted as kind 0, which matches the rows without a view and avoids a
            // call through null.
            EXPECT_EQ(sensor ? sensor->GetInterfaceKind() : 0u, c.kind) << c.type << " port " << port;
        }
    }

    // The base class for the sonde's types answers success without a view: the sonde class has them.
    Install(Instrument(18));
    TWSlaveIdRecord_s record;
    ASSERT_EQ(channel->ReportSlaveId(1, record, 500, 1), 0u);
    CDeviceComm plain(record);
    ASSERT_EQ(plain.Attach(1, record, channel), 0u);
    // A second sonde, never attached, that only lends a valid pointer. Since sensor starts out
    // non-null, finding null afterwards proves that the base class cleared it.
    CGravlockComm other(record);
    ISensor_Interface* sensor = other.GetLevelSensor();
    // Success does not guarantee a view here, so a caller that may hold a plain CDeviceComm must
    // test the pointer as well as the result.
    EXPECT_EQ(plain.GetSensorInterface(1, 0, sensor), 0u);
    EXPECT_EQ(sensor, nullptr);
}

TEST_F(Sonde, TheFamiliesAnswerTheViewsByKindTheyOffer)
{
    struct Case
    {
        uint16_t type;
        bool zephal, conductivity, pressureTempLevel, pressureTemp;
    };
    // The flags show what the device offers by kind, not what its view can be cast to: type 5
    // gives no pressure-and-temperature view here, although its conductivity view derives from
    // one. Types 5 and 10 differ in the level view alone.
    const Case cases[] = {
        {5, false, true, true, false},
        {10, false, true, false, false}, // type 10: no pressure or level
        {1, false, false, true, false},
        {3, false, false, false, true},
        {12, true, false, false, false},
        {0x8000, false, false, false, false}, // reached through GetSensorInterface only
        {11, false, false, false, false},
        {13, false, false, false, false},
    };
    for (const Case& c : cases) {
        Install(Instrument(c.type));
        auto device = Connect();
        ASSERT_TRUE(device) << c.type;
        EXPECT_EQ(device->GetZephalInterface() != nullptr, c.zephal) << c.type;
        EXPECT_EQ(device->GetConductivityPTLInterface() != nullptr, c.conductivity) << c.type;
        EXPECT_EQ(device->GetPressureTempLevelInterface() != nullptr, c.pressureTempLevel) << c.type;
        EXPECT_EQ(device->GetPressureTempInterface() != nullptr, c.pressureTemp) << c.type;
        // None of the types in this table offers a pH/ORP view, so the expectation needs no
        // column.
        EXPECT_EQ(device->GetPHORPInterface(), nullptr);
    }
}

} // namespace
