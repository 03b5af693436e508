// The frame every family shares: the views' casts, the static tests and the family tag checks, what a
// view answers where the family serves nothing, and that nobody frees a device through a view.

#include "FamilyFixture.h"

#include "device/DeviceResultCodes.h"
#include "device/SensorResultCodes.h"
#include "families/CBlueToothSkellet.h"
#include "families/CBrannocComm.h"
#include "families/CKestivComm.h"
#include "families/COvrinComm.h"
#include "families/CPellixComm.h"
#include "families/CQuenbyComm.h"
#include "families/CZephalComm.h"
#include "families/FamilyResultCodes.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

using namespace TWSystem;

// Deleting a shared device through its view would free it under its other owners.
static_assert(!std::is_destructible_v<ISensor_Interface>);
static_assert(!std::is_destructible_v<ISensor_PressureTemp>);
static_assert(!std::is_destructible_v<ISensor_PressureTempLevel>);
static_assert(!std::is_destructible_v<ISensor_ConductivityPTL>);
static_assert(!std::is_destructible_v<ISensor_FlowHeadTemp>);
static_assert(!std::is_destructible_v<ISensor_Zephal>);
static_assert(!std::is_destructible_v<ISensor_pHORP>);

class FamilyFrame : public FamilyTest
{
};

// A barometric logger whose device tag a test may overwrite.
class TaggedBrannoc : public CBrannocComm
{
public:
    using CBrannocComm::CBrannocComm;
    // Sets the device's own tag, which is kept apart from the family tag, so a test can break one
    // and leave the other valid.
    void SetDeviceTag(uint32_t tag) { m_tag = tag; }
};

// Which casts of slots 3 to 10 answer the object itself, by view kind.
struct CastCase
{
    // The instrument type to simulate, followed by the kind its view must report. The flags then
    // follow the order in which the casts are tested below.
    uint16_t type;
    uint32_t kind;
    bool temperature, pressureTemp, pressureTempLevel, kind3, conductivity, zephal, flow, phOrp;
};

// The flags mirror inheritance: a conductivity view is also a level, a pressure and a temperature
// view, while type 12 shares just the temperature base. The kind3 and phOrp columns are false in
// every row, so those casts must give null for all five types.
constexpr CastCase kCastCases[] = {
    {5, kSensorKindConductivityPTL, true, true, true, false, true, false, false, false},
    {1, kSensorKindPressureTempLevel, true, true, true, false, false, false, false, false},
    {3, kSensorKindPressureTemp, true, true, false, false, false, false, false, false},
    {11, kSensorKindFlowHeadTemp, true, true, true, false, false, false, true, false},
    {12, kSensorKindZephal, true, false, false, false, false, true, false, false},
};

TEST_F(FamilyFrame, ViewsCastToWhatTheyDeriveFrom)
{
    for (const CastCase& c : kCastCases) {
        SCOPED_TRACE(c.type);
        Install(Instrument(c.type));
        auto device = Connect();
        ASSERT_TRUE(device);
        // Baseline for the check at the end of the loop: a cast that handed out shared ownership
        // would raise this count.
        const long references = device.use_count();
        ISensor_Interface* view = nullptr;
        ASSERT_EQ(device->GetSensorInterface(1, 0, view), 0u);
        ASSERT_TRUE(view);
        EXPECT_EQ(view->GetInterfaceKind(), c.kind);
        // Compares addresses after conversion to the common base, so true means the cast gave the
        // same object. Null counts as false because view was checked to be non-null.
        const auto answers = [view](const ISensor_Interface* cast) { return cast == view; };
        EXPECT_EQ(answers(view->AsTemperature()), c.temperature);
        EXPECT_EQ(answers(view->AsPressureTemp()), c.pressureTemp);
        EXPECT_EQ(answers(view->AsPressureTempLevel()), c.pressureTempLevel);
        // Tested against null and not through answers, so a pointer to anything at all would fail
        // here.
        EXPECT_EQ(view->AsKind3Interface() != nullptr, c.kind3);
        EXPECT_EQ(answers(view->AsConductivityPTL()), c.conductivity);
        EXPECT_EQ(answers(view->AsZephal()), c.zephal);
        EXPECT_EQ(answers(view->AsFlowHeadTemp()), c.flow);
        EXPECT_EQ(answers(view->AsPHORP()), c.phOrp);
        // Casts add no reference.
        EXPECT_EQ(device.use_count(), references);
    }
}

TEST_F(FamilyFrame, StaticTestsAnswerOnlyForALiveObjectOfTheFamily)
{
    Install(Instrument(3));
    auto barometric = Connect();
    ASSERT_TRUE(barometric);
    EXPECT_TRUE(CBrannocComm::IsBrannocComm(barometric.get()));
    EXPECT_FALSE(CPellixComm::IsPellixComm(barometric.get()));
    // Null is a valid argument and answers false, so callers need no check of their own.
    EXPECT_FALSE(CBrannocComm::IsBrannocComm(nullptr));
    EXPECT_FALSE(CBlueToothSkellet::IsBlueToothSkellet(barometric.get()));

    // A wrong device tag fails the test although the family tag holds.
    TWSlaveIdRecord_s record;
    ASSERT_EQ(barometric->GetSlaveIdRecord(record), 0u);
    // This object is never attached to a channel and still passes the test at first, so the static
    // test does not depend on a connection.
    TaggedBrannoc forged(record);
    ASSERT_TRUE(CBrannocComm::IsBrannocComm(&forged));
    forged.SetDeviceTag(0);
    EXPECT_FALSE(CBrannocComm::IsBrannocComm(&forged));
    // The family tag is still in place, which proves that the device tag alone made the test fail.
    EXPECT_EQ(forged.GetFamilyTag(), kBrannocTag);
}

TEST_F(FamilyFrame, CastsOfOtherFamiliesAreNullAndAddNoReference)
{
    Install(Instrument(13));
    auto cable = Connect();
    ASSERT_TRUE(cable);
    const long references = cable.use_count();
    // A cast to a foreign family gives an empty pointer, so callers must test the result before
    // using it.
    EXPECT_FALSE(cable->AsPellixComm());
    EXPECT_FALSE(cable->AsKestivComm());
    EXPECT_EQ(cable.use_count(), references);
    {
        // The matching cast returns shared ownership of the same object, hence one more reference.
        // The inner block ends that ownership, so the count can be seen to fall back.
        std::shared_ptr<CBlueToothSkellet> own = cable->AsBlueToothSkellet();
        ASSERT_TRUE(own);
        EXPECT_EQ(cable.use_count(), references + 1);
    }
    EXPECT_EQ(cable.use_count(), references);
    ISensor_Interface* view = nullptr;
    // A cable has no sensor view, and port 1 is answered with an error code instead of success and
    // a null view.
    EXPECT_EQ(cable->GetSensorInterface(1, 0, view), kDevSensorTypeUnknown);
}

TEST_F(FamilyFrame, ViewsOfThinFamiliesAnswerNotSupportedForWhatTheyLack)
{
    // In each Parameter the second argument is the unit and the third the value, as the readings
    // below show: 14.6 with unit 17, and 9.0 with unit 1.
    Install(WithSensor(3, {Parameter(16, 17, 14.6f), Parameter(1, 1, 9.0f)}));
    auto device = Connect();
    ASSERT_TRUE(device);
    // A plain pointer that owns nothing: the device must stay alive for as long as the view is
    // used.
    ISensor_PressureTemp* view = device->GetPressureTempInterface();
    ASSERT_TRUE(view);
    float value = 0;
    uint16_t quality = 0;
    uint16_t unit = 0;
    EXPECT_EQ(view->SetPressureOffset(1.0f), kSensorFeatureNotSupported);
    EXPECT_EQ(view->ZeroPressure(), kSensorFeatureNotSupported);
    EXPECT_EQ(view->RestorePressureFactoryCal(), kSensorFeatureNotSupported);
    EXPECT_EQ(view->GetPressureOffset(value), kSensorFeatureNotSupported);
    // The four refusals come from the view itself, without asking the instrument.
    EXPECT_EQ(line->RequestCount(), 0u);
    // The readings go to port 1: pressure is parameter 1, temperature parameter 2.
    ASSERT_EQ(view->ReadPressure(value, quality, unit, 0), 0u);
    EXPECT_FLOAT_EQ(value, 14.6f);
    EXPECT_EQ(unit, 17u);
    ASSERT_EQ(view->ReadTemperature(value, quality, unit, 0), 0u);
    EXPECT_FLOAT_EQ(value, 9.0f);
    EXPECT_EQ(unit, 1u);
    EXPECT_EQ(view->GetPressureSensorSerialNumber(), 100001u);
    EXPECT_EQ(view->GetTemperatureSensorPort(), 1u);
}

TEST_F(FamilyFrame, TheControlUnitsViewIsReachedByPortOnly)
{
    Install(Instrument(0x8001));
    auto device = Connect();
    ASSERT_TRUE(device);
    // Null although the family has a view of this very kind: the lookup by kind does not offer it,
    // so callers have to go through GetSensorInterface.
    EXPECT_EQ(device->GetPressureTempInterface(), nullptr);
    ISensor_Interface* view = nullptr;
    ASSERT_EQ(device->GetSensorInterface(1, 0, view), 0u);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->GetInterfaceKind(), kSensorKindPressureTemp);
    // The view is the device object itself, seen through its view base. The inner cast goes down
    // to the family class and the outer one up to the view, which lets the compiler adjust the
    // address. The downcast is unchecked and relies on type 0x8001 creating a CQuenbyComm.
    EXPECT_EQ(view, static_cast<ISensor_Interface*>(static_cast<CQuenbyComm*>(device.get())));
}

TEST_F(FamilyFrame, TheProbeBlockFollowsTheModel)
{
    struct Case
    {
        uint16_t type;
        uint16_t externalVoltage;
        uint16_t totalBatteryCounter;
    };
    // Two register blocks occur, starting at 40109 or at 47001, with the battery counter four
    // registers after the voltage: 40109 + 4 = 40113 and 47001 + 4 = 47005. Type 0x8000 uses the
    // second block but has no counter, and its register number is then 0.
    for (const Case c :
         {Case{1, 40109, 40113}, Case{6, 47001, 47005}, Case{3, 40109, 40113}, Case{9, 47001, 47005},
          Case{5, 47001, 47005}, Case{11, 40109, 40113}, Case{0x8000, 47001, 0}}) {
        SCOPED_TRACE(c.type);
        Install(Instrument(c.type));
        auto device = Connect();
        ASSERT_TRUE(device);
        EXPECT_EQ(device->GetRegisterNumber(RegisterEntry::ExternalVoltage), c.externalVoltage);
        EXPECT_EQ(device->GetRegisterNumber(RegisterEntry::TotalBatteryCounter), c.totalBatteryCounter);
    }
}

} // namespace
