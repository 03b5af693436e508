// The meta tags the families add to a log set-up: counters, the pressure and level state, the level
// reference mode and its reminder in the software register.

#include "FamilyFixture.h"

#include "families/CBrannocComm.h"
#include "families/CQuenbyComm.h"
#include "families/FamilyMetaTagIds.h"
#include "foundation/ResultCodes.h"
#include "logfile/CTWLogFileCfg.h"
#include "logfile/LogMetaTag.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace TWSystem;

// Runs each table row against a simulated instrument: a description is built for the row's type,
// installed and connected, and the device object then fills a log set-up holding one channel. The
// checks look at the tags in that set-up and, where the row asks for it, at the software register
// inside the instrument. Two shorter tests use the same path for the counters' exact values and
// for a type that refuses the set-up. The set-up has to hold its flag and channel before the fill,
// because the expected tags depend on both.
constexpr uint32_t kReminderBit = 1u << 31;
// In the rows for type 1, a channel {1, 3} with flag bit 1 turns a register holding only the
// reminder bit into one holding only this bit. Without the flag, both bits together become the
// reminder bit alone.
constexpr uint32_t kReferenceSetBit = 1u << 2;

struct MetaTagCase
{
    const char* name;
    uint16_t type;
    uint32_t softwareBefore;
    bool flagBit1;
    LogChannelRef channel;
    bool batteryReadFails;
    // Only a successful lookup is checked for these ids; values are compared further down for a
    // few tags.
    std::vector<uint16_t> present;
    std::vector<uint16_t> absent;
    // Left empty, this skips the check and does not mean that the tag is missing. A row that wants
    // tag 20 missing lists it in absent.
    std::optional<uint16_t> referenceMode; // tag 20
    // Empty means unchecked, while 0u demands a register of zero, as in the row without a
    // reminder.
    std::optional<uint32_t> softwareAfter;
};

// The rows are filled by position, so their order must follow the struct. The channel decides the
// level tags 18 and 19: type 1 has them for {1, 3} but not for {2, 3} or {1, 2}, while type 18 has
// them for {3, 3} and not for {2, 3}.
const MetaTagCase kCases[] = {
    {"barometric logger, battery counter unreadable",
     3,
     0,
     false,
     {1, 1},
     true,
     {260},
     {259, 25, 28},
     {},
     {}},
    {"barometric logger", 3, 0, false, {1, 1}, false, {259, 260}, {25}, {}, {}},
    {"level logger, new reference",
     1,
     kReminderBit,
     true,
     {1, 3},
     false,
     {259, 260, 25, 28, 29, 24, 36, 23, 27, 18, 19, 22, 26},
     {21},
     uint16_t{1},
     kReferenceSetBit},
    {"level logger, reminder pending",
     1,
     kReminderBit | kReferenceSetBit,
     false,
     {1, 3},
     false,
     {21, 22, 26},
     {},
     uint16_t{4},
     kReminderBit},
    {"level logger, no reminder", 1, 0, false, {1, 3}, false, {18, 19, 22, 26}, {20, 21}, {}, 0u},
    {"level logger, level channel on another connection",
     1,
     kReminderBit,
     true,
     {2, 3},
     false,
     {25, 28, 29, 24, 36, 23, 27},
     {18, 19, 20, 21, 22, 26},
     {},
     kReminderBit},
    {"level logger, temperature channel only", 1, 0, false, {1, 2}, false, {25, 27}, {18, 19, 22}, {}, {}},
    {"sonde without pressure", 10, 0, false, {1, 2}, false, {259, 260}, {25, 28, 24, 18, 37}, {}, {}},
    // The sonde's dynamic factor (1.0 out of the box) stands in the log; the level tags follow.
    {"sonde, dynamic gravity", 5, 0, false, {2, 3}, false, {37, 18, 19, 22}, {}, {}, {}},
    // The multiparameter sonde's level sensor is port 3; its conductivity sensor's specific conductivity
    // (port 2) shares the depth's parameter number.
    {"multiparameter sonde, depth of the level sensor",
     18,
     0,
     false,
     {3, 3},
     false,
     {25, 28, 29, 24, 36, 23, 27, 18, 19},
     {20, 21, 22},
     {},
     {}},
    {"multiparameter sonde, specific conductivity",
     18,
     0,
     false,
     {2, 3},
     false,
     {},
     {25, 28, 24, 23, 18, 19, 20, 21, 22},
     {},
     {}},
};

class FamilyMetaTags : public FamilyTest
{
};

TEST_F(FamilyMetaTags, EachFamilyAddsItsTags)
{
    for (const MetaTagCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // These two types keep the sensors of their own description; the others start from a
        // logger with a sensor the test can copy.
        const bool ownSensors = c.type == 10 || c.type == 18;
        velsim::InstrumentDescription desc =
            ownSensors ? Instrument(c.type)
                       : (c.type == 3 ? WithSensor(3, {Parameter(16, 17, 14.6f), Parameter(1, 1, 9.0f)})
                                      : Logger(c.type));
        desc.logs.clear();
        desc.device.software = c.softwareBefore;
        // Every channel names a sensor: the common tags read its sensor, parameter and unit.
        if (!ownSensors && c.channel.sensorConnection != 1) {
            // The copy keeps the first sensor's parameters and changes only the port, so channel
            // {2, 3} finds a like sensor at port 2.
            velsim::SensorDescription other = desc.sensors.front();
            other.port = c.channel.sensorConnection;
            desc.sensors.push_back(other);
        }
        Install(desc);
        auto device = std::dynamic_pointer_cast<CFamilyDeviceComm>(Connect());
        // A failed ASSERT inside the loop ends the whole test, so the rows after it do not run; a
        // failed EXPECT lets them go on.
        ASSERT_TRUE(device);
        if (c.batteryReadFails) {
            // Only the read of the battery counter fails; the common tags read before it.
            const uint16_t counter = device->GetRegisterNumber(RegisterEntry::TotalBatteryCounter);
            line->SetHook([this, counter](const SimLine::Request& r) {
                // A request carries the register number less 40001, so only a read starting
                // exactly at the counter matches. The rule takes the current transaction number
                // and so meets this very request.
                if (r.Function() == 3 && r.Word(1) == counter - 40001) {
                    host.Faults().Add(velsim::FaultRule{velsim::FaultKind::Exception, 2,
                                                        host.Faults().Transactions(), 1, 3});
                }
            });
        } else {
            // The hook of an earlier row would otherwise stay: the second row expects tag 259,
            // which the first row's hook makes unreadable.
            line->SetHook({});
        }

        CTWLogFileCfg cfg;
        ASSERT_EQ(cfg.SetFlagBit1(c.flagBit1), 0u);
        ASSERT_EQ(cfg.AddChannel(c.channel.sensorConnection, c.channel.parameterNumber), 0u);
        // The fill reports success even when the battery counter cannot be read: tag 259 is then
        // left out and 260 is still added.
        ASSERT_EQ(device->FillLogMetaTags(cfg), 0u);

        LogMetaTag tag;
        for (const uint16_t id : c.present) {
            EXPECT_EQ(cfg.GetMetaTagValue(id, tag), 0u) << "tag " << id;
        }
        for (const uint16_t id : c.absent) {
            EXPECT_NE(cfg.GetMetaTagValue(id, tag), 0u) << "tag " << id;
        }
        if (c.referenceMode) {
            ASSERT_EQ(cfg.GetMetaTagValue(kMetaTagLevelReferenceMode, tag), 0u);
            EXPECT_EQ(tag.Value().GetType(), CVariant::kTypeWord);
            EXPECT_EQ(tag.Value().GetWord(), *c.referenceMode);
        }
        // Whether the tag exists is settled by the two lists; this only checks type and value when
        // it does.
        if (cfg.GetMetaTagValue(kMetaTagRemindMeLater, tag) == 0) {
            EXPECT_EQ(tag.Value().GetType(), CVariant::kTypeDWord);
            EXPECT_EQ(tag.GetValueAsUInt32(), 1u);
        }
        if (c.softwareAfter) {
            // Reads the instrument's own register bank, so the check does not depend on anything
            // the device object has cached.
            EXPECT_EQ(host.With([](velsim::Instrument& i) { return i.Bank().GetU32(49095); }),
                      *c.softwareAfter);
        }
    }
}

TEST_F(FamilyMetaTags, CountersAreUnsigned32BitValues)
{
    Install(WithSensor(3, {Parameter(16, 17, 14.6f), Parameter(1, 1, 9.0f)}));
    auto device = std::dynamic_pointer_cast<CBrannocComm>(Connect());
    ASSERT_TRUE(device);
    CTWLogFileCfg cfg;
    // Through the sensor view's slot, which reaches the device's.
    ASSERT_EQ(static_cast<ISensor_Interface*>(device.get())->FillLogMetaTags(&cfg), 0u);
    LogMetaTag tag;
    ASSERT_EQ(cfg.GetMetaTagValue(kMetaTagLogSetupTotalMeasCnt, tag), 0u);
    EXPECT_EQ(tag.Value().GetType(), CVariant::kTypeDWord);
    // 52311 is above 32767 and the battery count of 1000000 is above 65535, so a signed or a
    // 16-bit value would show up here.
    EXPECT_EQ(tag.GetValueAsUInt32(), 52311u);
    ASSERT_EQ(cfg.GetMetaTagValue(kMetaTagLogSetupBattMeasCnt, tag), 0u);
    EXPECT_EQ(tag.GetValueAsUInt32(), 1000000u);
    EXPECT_EQ(static_cast<ISensor_Interface*>(device.get())->FillLogMetaTags(nullptr), kNullArgument);
}

TEST_F(FamilyMetaTags, AControlUnitTakesNoLogSetUp)
{
    Install(Instrument(0x8000));
    auto device = std::dynamic_pointer_cast<CQuenbyComm>(Connect());
    ASSERT_TRUE(device);
    CTWLogFileCfg cfg;
    EXPECT_EQ(device->FillLogMetaTags(cfg), kFailure);
    // The refusal must also leave the set-up without a single tag, not partly filled.
    EXPECT_TRUE(cfg.GetMetaTags().IsEmpty());
}

} // namespace
