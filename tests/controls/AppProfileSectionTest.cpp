/*
 * Checks the typed values a program keeps under a named section of its settings: what is written
 * reads back the same, and whatever is missing or of another type gives the caller's default. Each
 * test works in a configuration folder of its own, set through an environment variable, so values
 * neither come from the user's settings nor pass between tests. One test also opens the stored key
 * through CRegistryKey, to pin where and in what form the values are kept.
 */
#include "controls/AppProfileSection.h"
#include "foundation/CRegistryKey.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>

namespace {

class AppProfileSectionTest : public ::testing::Test
{
protected:
    TempDir temp;
    // Declared after temp because its value is built from temp's path. Members are destroyed in
    // reverse, so the variable is dealt with while the folder still exists.
    ScopedEnvironment config{"VELMORA_CONFIG_DIR", (temp.Path() / "config").string()};
};

TEST_F(AppProfileSectionTest, MissingValuesGiveTheDefaults)
{
    const AppProfileSection sensors(u"Sensors"_qs);
    EXPECT_EQ(sensors.GetInt(u"LastBaroUnitsId"_qs, 21), 21);
    EXPECT_EQ(sensors.GetDouble(u"Last"_qs, 2.5), 2.5);
    EXPECT_EQ(sensors.GetString(u"LastValue"_qs, u"none"_qs), u"none"_qs);
}

TEST_F(AppProfileSectionTest, ValuesReadBackUnderTheSectionKeyOfTheCurrentUser)
{
    const AppProfileSection cond(u"Sensors\\Calibration\\Cond"_qs);
    ASSERT_TRUE(cond.WriteInt(u"LastSolution"_qs, -7));
    ASSERT_TRUE(cond.WriteString(u"LastValue"_qs, u"12,5 µS"_qs));
    ASSERT_TRUE(cond.WriteDouble(u"Factor"_qs, 0.1));
    EXPECT_EQ(cond.GetInt(u"LastSolution"_qs, 31), -7);
    EXPECT_EQ(cond.GetString(u"LastValue"_qs, {}), u"12,5 µS"_qs);
    EXPECT_EQ(cond.GetDouble(u"Factor"_qs, 0.0), 0.1);

    CRegistryKey key;
    ASSERT_EQ(key.Open(HKEY_CURRENT_USER, u"Software\\Tarnix\\Velmora\\Sensors\\Calibration\\Cond", KEY_READ),
              ERROR_SUCCESS);
    uint32_t stored = 0;
    ASSERT_EQ(key.QueryDWORDValue(u"LastSolution", stored), ERROR_SUCCESS);
    // A negative number is stored as its 32-bit two's complement: 4294967296 - 7 = 4294967289,
    // which is 0xFFFFFFF9.
    EXPECT_EQ(stored, 0xFFFFFFF9u);
    CRegistryKey machine;
    EXPECT_NE(
        machine.Open(HKEY_LOCAL_MACHINE, u"Software\\Tarnix\\Velmora\\Sensors\\Calibration\\Cond", KEY_READ),
        ERROR_SUCCESS);
}

TEST_F(AppProfileSectionTest, AValueOfAnotherTypeReadsAsTheDefault)
{
    const AppProfileSection sensors(u"Sensors"_qs);
    ASSERT_TRUE(sensors.WriteString(u"UseBaroType"_qs, u"1"_qs));
    ASSERT_TRUE(sensors.WriteInt(u"LastValue"_qs, 4));
    // A text that only begins with a number is no number: the default comes back, not 12.
    ASSERT_TRUE(sensors.WriteString(u"Level"_qs, u"12abc"_qs));
    EXPECT_EQ(sensors.GetInt(u"UseBaroType"_qs, 9), 9);
    EXPECT_EQ(sensors.GetString(u"LastValue"_qs, u"d"_qs), u"d"_qs);
    EXPECT_EQ(sensors.GetDouble(u"Level"_qs, -1.0), -1.0);
}

TEST_F(AppProfileSectionTest, DoublesKeepEveryDigitWhateverTheProcessLocale)
{
    const AppProfileSection sensors(u"Sensors"_qs);
    // Needs all 17 significant digits; written with fewer it would read back as 1013.25.
    const double value = 1013.2500000000001;
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because the next setlocale call may overwrite the text the pointer leads to.
    const std::string saved = previous ? previous : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    ASSERT_TRUE(sensors.WriteDouble(u"Baro"_qs, value));
    EXPECT_EQ(sensors.GetDouble(u"Baro"_qs, 0.0), value);
    std::setlocale(LC_NUMERIC, saved.c_str());
    // The stored text has a decimal point, though the German locale was set for the writing, so it
    // can be read under another locale too.
    EXPECT_EQ(sensors.GetString(u"Baro"_qs, {}), u"1013.2500000000001"_qs);
    EXPECT_EQ(sensors.GetDouble(u"Baro"_qs, 0.0), value);
}

} // namespace
