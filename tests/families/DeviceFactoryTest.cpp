// The model table and the device factory: the class of every device type id, boot code, failures
// that leave nothing behind, the listing on the channel and the family casts.

#include "support/SimDeviceFixture.h"

#include "device/DeviceModels.h"
#include "device/DeviceResultCodes.h"
#include "families/CBrannocComm.h"
#include "families/COvrinComm.h"
#include "families/CPellixComm.h"
#include "foundation/ResultCodes.h"
#include "modbus/CMBMsg.h"
#include "modbus/ModbusResultCodes.h"
#include "support/HexBytes.h"
#include "support/ScriptedTransport.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

using namespace TWSystem;

// Checks the model name lookup and the creation of device objects from the type id an instrument
// reports. For most factory tests a simulated instrument is installed and connected, and the
// resulting class, family tag and channel listing are compared with the expected ones. Failed
// creations must return an empty pointer, and where a channel could list the device its count must
// be zero. The last test replaces the simulator with a scripted line, which lets it supply a
// malformed answer.
TEST(DeviceModels, NamesComeFromTheTableAndUnknownIdsAreUnknown)
{
    EXPECT_EQ(std::u16string_view(GetDeviceModelName(0x8001)), u"Quenby AC");
    EXPECT_EQ(std::u16string_view(GetDeviceModelName(101)), u"Unknown");
    // An id outside the table gives "Unknown", while 27 is in the table with an empty name. A
    // caller that shows names has to handle both.
    EXPECT_EQ(std::u16string_view(GetDeviceModelName(27)), u"");
    EXPECT_EQ(std::u16string_view(GetDeviceModelName(13)), u"BlueTooth Skellet");
    EXPECT_EQ(std::u16string_view(GetDeviceModelName(102)), u"Lomrin L2");
}

// Expected family tag per device type id (0: the plain CDeviceComm).
struct FactoryCase
{
    uint16_t type;
    uint32_t familyTag;
};

// The ids of a family are scattered: Pellix has 1, 2, 4, 6, 8, 15, 16 and 30, with other families
// between them, so a range test could not replace the table. The loop below covers just these
// rows, and a new type id needs a row of its own to be tested.
constexpr FactoryCase kFactoryCases[] = {{0, 0},
                                         {1, kPellixTag},
                                         {2, kPellixTag},
                                         {3, kBrannocTag},
                                         {4, kPellixTag},
                                         {5, kOvrinTag},
                                         {6, kPellixTag},
                                         {7, 0},
                                         {8, kPellixTag},
                                         {9, kBrannocTag},
                                         {10, kOvrinTag},
                                         {11, kKestivTag},
                                         {12, kZephalTag},
                                         {13, kBlueToothSkelletTag},
                                         {14, 0},
                                         {15, kPellixTag},
                                         {16, kPellixTag},
                                         {17, kBrannocTag},
                                         {18, kGravlockTag},
                                         {19, kZephalTag},
                                         {20, kZephalTag},
                                         {21, kGravlockTag},
                                         {22, 0},
                                         {23, 0},
                                         {24, kZephalTag},
                                         {25, 0},
                                         {26, 0},
                                         {27, 0},
                                         {28, 0},
                                         {29, 0},
                                         {30, kPellixTag},
                                         {31, kZephalTag},
                                         {100, 0},
                                         {102, 0},
                                         {0x8000, kQuenbyTag},
                                         {0x8001, kQuenbyTag},
                                         {0x8002, kQuenbyTag}};

// An empty fixture that names the suite. GoogleTest does not allow TEST and TEST_F in one suite,
// which is why the scripted test below uses another name.
class Factory : public SimDeviceTest
{
};

TEST_F(Factory, EveryDeviceTypeGetsTheClassOfItsFamily)
{
    for (const FactoryCase& c : kFactoryCases) {
        SCOPED_TRACE(c.type);
        Install(Instrument(c.type));
        auto device = Connect();
        ASSERT_TRUE(device);
        EXPECT_EQ(device->GetFamilyTag(), c.familyTag);
        // The typeid comparison demands exactly this class; a dynamic_cast would also accept one
        // derived from it.
        if (c.familyTag == 0) {
            // Outside the families the frame alone: it moves the log files of every instrument.
            EXPECT_EQ(typeid(*device), typeid(CFamilyDeviceComm));
        }
        uint16_t type = 0;
        ASSERT_EQ(device->GetDeviceTypeId(type), 0u);
        EXPECT_EQ(type, c.type);
        // The count stays at 1 through the whole loop, so devices of earlier rounds must not
        // remain listed.
        EXPECT_EQ(channel->GetDeviceCount(), 1u);
    }
}

TEST_F(Factory, FamilyCastsAndTestsAnswerOnlyForTheirFamily)
{
    Install(Instrument(1));
    auto device = Connect();
    ASSERT_TRUE(device);
    // The cast has to share ownership with the original pointer: the count rises by one inside the
    // block and falls back when the block ends. A second, independent owner would leave it
    // unchanged and delete the object twice.
    const long before = device.use_count();
    {
        std::shared_ptr<CPellixComm> pellix = device->AsPellixComm();
        ASSERT_TRUE(pellix);
        EXPECT_EQ(device.use_count(), before + 1);
    }
    EXPECT_EQ(device.use_count(), before);
    EXPECT_FALSE(device->AsBrannocComm());
    EXPECT_FALSE(device->AsOvrinComm());
    EXPECT_TRUE(CPellixComm::IsPellixComm(device.get()));
    EXPECT_FALSE(CBrannocComm::IsBrannocComm(device.get()));
    // The family test takes a raw pointer and answers false for null, so callers need no check of
    // their own.
    EXPECT_FALSE(CBrannocComm::IsBrannocComm(nullptr));
    // The level logger's own sensor view; it has no other.
    EXPECT_EQ(device->GetPressureTempLevelInterface(),
              static_cast<ISensor_PressureTempLevel*>(static_cast<CPellixComm*>(device.get())));
    EXPECT_EQ(device->GetPressureTempInterface(), nullptr);
}

TEST_F(Factory, BootCodeGivesTheWarningWithTheObject)
{
    velsim::InstrumentDescription desc = Instrument(5);
    desc.device.bootMode = true;
    Install(desc);
    // Connect is told to expect this code instead of 0. The device comes with it, so code that
    // treats every result other than 0 as a failure would throw away a usable object.
    auto device = Connect(kDevBootCodeRunning);
    ASSERT_TRUE(device);
    // The type id still selects the family while boot code is running: type 5 gives the Ovrin
    // class as usual.
    EXPECT_TRUE(COvrinComm::IsOvrinComm(device.get()));
    // A warning, not a failure: the sign bit is clear.
    EXPECT_EQ(kDevBootCodeRunning & 0x80000000u, 0u);
}

// The fault hits function 3 only, so Report Slave ID, function 17, still succeeds and the type is
// known. The failure then comes while the device is being attached, and the object has to be
// dropped and taken off the channel again.
TEST_F(Factory, AFailedAttachLeavesNothingBehind)
{
    Install(Instrument(6));
    // The probe map version read of the level logger family fails.
    host.Faults().Add(velsim::FaultRule{velsim::FaultKind::Exception, 2, 0, UINT64_MAX, 3});
    std::shared_ptr<CDeviceComm> device;
    EXPECT_EQ(CreateDeviceComm(channel, 1, device, 500, 1), kMbExceptionBase + 2);
    EXPECT_FALSE(device);
    EXPECT_EQ(channel->GetDeviceCount(), 0u);
}

TEST_F(Factory, NoTransportOrNoChannelCreatesNothing)
{
    std::shared_ptr<CDeviceComm> device;
    auto bare = CModbusComm::Create();
    // A channel without a transport and a null channel give different codes, so the caller can
    // tell a missing connection from a bad argument.
    EXPECT_EQ(CreateDeviceComm(bare, 1, device, 500, 1), kMbNoConnection);
    EXPECT_EQ(CreateDeviceComm(nullptr, 1, device, 500, 1), kNullArgument);
    EXPECT_FALSE(device);
}

TEST(FactoryScripted, AnAnswerWithAWrongSignatureCreatesNothing)
{
    auto line = std::make_shared<ScriptedLine>();
    line->SetType(TWTools::kTransportTypeIP);
    // Report Slave ID data with the signature 0x5458 instead of 0x5457.
    CByteBuffer answer =
        HexBytes("01 11 17 57 FF 01 54 58 00 01 00 D2 00 69 00 03 00 03 00 01 86 A1 04 00 00 03");
    // With a valid CRC the frame passes the transport check, and its byte count 0x17 matches the
    // 23 data bytes. The wrong signature is thus what leads to kMbSlaveIdFormat.
    CMBMsg::AppendCrc16(answer);
    line->Queue(ScriptedLine::Answer(answer));
    FakeClock clock;
    // The channel takes both its ticks and its sleeping from the fake clock, so the test does not
    // depend on real time.
    auto channel = CModbusComm::Create(ModbusClock{clock.Ticks(), clock.Sleeper()});
    ASSERT_EQ(channel->AttachTransport(line->MakeFront()), 0u);
    std::shared_ptr<CDeviceComm> device;
    EXPECT_EQ(CreateDeviceComm(channel, 1, device, 500, 0), kMbSlaveIdFormat);
    EXPECT_FALSE(device);
    EXPECT_EQ(channel->GetDeviceCount(), 0u);
}

} // namespace
