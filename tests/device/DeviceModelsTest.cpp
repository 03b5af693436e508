/*
 * Checks the model table from both sides: for each trait it lists the ids that carry it, and a
 * probed id outside that list must lack it. The main test crosses the trait cases with the probed
 * ids, so an id gained or lost by a trait fails with the trait's name and the id. Two smaller
 * tests cover masks of several bits and ids without an entry. The only shared state is constant,
 * so the tests can run in any order.
 */
#include "device/DeviceModels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace {

// Every id the table knows, a few it does not, and the neighbours of its ranges.
const std::vector<uint16_t> kProbedIds = [] {
    std::vector<uint16_t> ids;
    for (uint16_t id = 0; id <= 40; ++id) {
        ids.push_back(id);
    }
    // 100 and 102 carry a trait below, so their neighbours 99, 101 and 103 show that no range was
    // meant.
    for (uint16_t id : {99, 100, 101, 102, 103, 0x7FFF, 0x8000, 0x8001, 0x8002, 0x8003, 0xFFFF}) {
        ids.push_back(id);
    }
    return ids;
}();

struct TraitCase
{
    const char* name;
    uint32_t trait;
    std::vector<uint16_t> ids; // exactly these ids carry the trait
};

// Only probed ids are compared. An id added to a row has to be in kProbedIds too, or its entry is
// never looked at: 50, for instance, would go unnoticed.
const TraitCase kTraitCases[] = {
    {"probe block 47000", kModelProbeBlock47000, {6, 8, 9, 15, 16, 17}},
    {"probe block 40108", kModelProbeBlock40108, {1, 2, 3, 4, 30}},
    {"pressure and level", kModelPressureLevel, {5}},
    {"dynamic gravity", kModelDynamicGravity, {5}},
    {"cache time-out register", kModelCacheTimeout, {1,  2,  3,  4,  5,  6,  7,      8,      9,     10,
                                                     11, 12, 15, 16, 17, 18, 19,     20,     21,    22,
                                                     23, 24, 25, 26, 30, 31, 0x8000, 0x8001, 0x8002}},
    {"family sensor view", kModelFamilySensorView, {1,  2,  3,  4,  5,  6,  8,  9,  10,     11,     12,
                                                    15, 16, 17, 19, 20, 24, 30, 31, 0x8000, 0x8001, 0x8002}},
    {"multi-sensor sonde", kModelMultiSensorSonde, {18, 21}},
    {"no factory calibration expiry",
     kModelNoFactoryCalExpiry,
     {6, 8, 9, 12, 15, 16, 17, 19, 20, 31, 100, 102, 0x8000, 0x8001, 0x8002}},
    {"SDI-12 always", kModelAlwaysSdi12, {9}},
    {"scratch pad 47008", kModelScratchPad47008, {5, 10}},
    {"scratch pad 40120", kModelScratchPad40120, {1, 2, 3, 4, 30}},
    {"TDS factor", kModelTdsFactor, {5, 10}},
    {"no current-loop interval", kModelNoCurrentLoopInterval, {19}},
    {"first hardware firmware limit", kModelFirstHardwareLimit, {1}},
    {"no clock sync", kModelNoClockSync, {12}},
    {"own clock", kModelOwnClock, {19}},
    {"event log needs external power", kModelEventNeedsExternalPower, {5}},
    {"battery readings limit", kModelBatteryReadingsLimit, {5, 10}},
    {"optical probe settings", kModelOpticalProbeSettings, {12, 19}},
    {"optical additional settings", kModelOpticalAdditionalSettings, {12, 18, 19}},
    {"sensor calibration restored by the device", kModelSensorCalRestoreByDevice, {18}},
    {"conductivity restored by values", kModelConductivityRestoreByValues, {5, 10}},
};

TEST(DeviceModelsTest, EachTraitBelongsToExactlyItsModels)
{
    for (const TraitCase& c : kTraitCases) {
        for (const uint16_t id : kProbedIds) {
            const bool expected = std::find(c.ids.begin(), c.ids.end(), id) != c.ids.end();
            // Both ways of asking are held to the same answer. They can differ for a trait of
            // several bits, as the second accepts a single shared bit.
            EXPECT_EQ(HasDeviceModelTrait(id, c.trait), expected) << c.name << ", id " << id;
            EXPECT_EQ((GetDeviceModelTraits(id) & c.trait) != 0, expected) << c.name << ", id " << id;
        }
    }
}

TEST(DeviceModelsTest, TraitTestAsksForEveryBitGiven)
{
    EXPECT_TRUE(HasDeviceModelTrait(5, kModelPressureLevel | kModelDynamicGravity));
    // Id 10 has the cache time-out bit but not the pressure and level bit, so a test satisfied by
    // one match would answer true.
    EXPECT_FALSE(HasDeviceModelTrait(10, kModelCacheTimeout | kModelPressureLevel));
}

TEST(DeviceModelsTest, UnknownIdsAnswerAsTheUnknownModel)
{
    for (const uint16_t id : {101, 103, 0x8003, 0xFFFF}) {
        EXPECT_EQ(std::u16string(GetDeviceModelName(id)), u"Unknown") << id;
        EXPECT_EQ(GetDeviceFamily(id), DeviceFamily::Plain) << id;
        EXPECT_EQ(GetDeviceModelTraits(id), 0u) << id;
    }
}

} // namespace
