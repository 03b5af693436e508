/*
 * Checks the lookup tables and the small calculations built on them: names, default units and
 * colours, unit conversion, depth from pressure, gravity, curve classes and log tags. The name
 * lookups answer an id without a row with a fallback text, so each table is probed at its edges
 * and inside its gaps. The names come from process-wide text tables, which must be installed
 * before the first lookup and put back after a language change. The numeric tests also pin what
 * happens to the output argument when a conversion is refused.
 */
#include "device/Catalogue.h"
#include "device/LogMetaTagNames.h"

#include "foundation/ResultCodes.h"
#include "foundation/SystemStringTable.h"
#include "foundation/TextTableHost.h"
#include "texts/ProgramTexts.h"
#include "texts/Texts.h"

#include "support/RecordingTextTableHost.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>

namespace {

class CatalogueTest : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite, because the built-in tables are shared by the
    // whole process and not held by a fixture object.
    static void SetUpTestSuite() { InstallBuiltInTextTables(); }
};

// Copies the text into a standard string, which compares by content and does not depend on the
// life of the returned object.
std::u16string S(const CWideString& text)
{
    return std::u16string(text.View());
}

// One row drives two lookups, so a long and a short name cannot drift apart for the same id.
struct NameCase
{
    uint16_t id;
    const char16_t* longName;
    const char16_t* shortName;
};

TEST_F(CatalogueTest, SensorTypeNamesByIdIncludingUnknownRows)
{
    // Ids run to 47, and 5000 stands alone far above them. The rows 48, 4999 and 5001 check that
    // the gap and the far end give the fallback, while 20 has a text of its own.
    const NameCase cases[] = {
        {0, u"Unknown", u"Unknown"},
        {1, u"Temperature", u"Temp"},
        {2, u"Pressure/Temp 5 PSIG (3.5m/11.5ft)", u"Pres(G) 11.5ft"},
        {20, u"Not Used", u"Not Used"},
        {32, u"Pressure/Temp  PSIA (30m/100ft)", u"Pres(A) 100ft"},
        {45, u"Pressure/Temp PSIG (52m/173ft)", u"Pres(G) 173ft"},
        {46, u"pH", u"pH"},
        {47, u"ORP", u"ORP"},
        {48, u"Unknown", u"Unknown"},
        {4999, u"Unknown", u"Unknown"},
        {5000, u"Baro-Adjustment Calc", u"Baro-Adj Calc"},
        {5001, u"Unknown", u"Unknown"},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(S(GetSensorTypeName(c.id)), c.longName) << c.id;
        EXPECT_EQ(S(GetSensorTypeShortName(c.id)), c.shortName) << c.id;
    }
}

TEST_F(CatalogueTest, ParameterNamesByIdIncludingUnknownRows)
{
    // Here the low ids end at 30 and two calculated parameters follow at 5000 and 5001, so 31 and
    // 5002 are the first ids outside.
    const NameCase cases[] = {
        {0, u"Unknown", u"Unknown"},
        {1, u"Temperature", u"Temp"},
        {4, u"Level Depth To Water", u"Level (DTW)"},
        {19, u"Oxygen Reduction Potential (ORP)", u"ORP"},
        {30, u"Partial Pressure Oxygen", u"PPO2"},
        {31, u"Unknown", u"Unknown"},
        {5000, u"BaroCalc Pressure", u"BaroCalc Pres"},
        {5001, u"BaroCalc Depth", u"BaroCalc Depth"},
        {5002, u"Unknown", u"Unknown"},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(S(GetParameterName(c.id)), c.longName) << c.id;
        EXPECT_EQ(S(GetParameterShortName(c.id)), c.shortName) << c.id;
    }
}

// The Japanese tables over a temporary Translate folder while the object lives.
class JapaneseTables
{
public:
    JapaneseTables()
    {
        // The host is set before the override is loaded, so that the load goes through the
        // temporary folder.
        SetTextTableHost(m_host);
        EXPECT_EQ(LoadSystemStringOverride(kJapanese), 0u);
        SelectProgramTextLanguage(kJapanese);
    }
    // Puts the process-wide tables back to language 0 and then removes the host. Without this,
    // tests that run later would still find Japanese names.
    ~JapaneseTables()
    {
        LoadSystemStringOverride(0);
        SelectProgramTextLanguage(0);
        SetTextTableHost(nullptr);
    }
    // A copy would restore the shared tables a second time, perhaps while another object still
    // needs them.
    JapaneseTables(const JapaneseTables&) = delete;
    JapaneseTables& operator=(const JapaneseTables&) = delete;

private:
    static constexpr int kJapanese = 1;
    TempDir m_dir;
    // Declared after m_dir because it is built from that folder's path. Members are destroyed in
    // reverse order, so this reference goes before the folder does.
    std::shared_ptr<RecordingTextTableHost> m_host = std::make_shared<RecordingTextTableHost>(m_dir.Path());
};

TEST_F(CatalogueTest, AParameterNameTheTableKeepsInEnglishShowsInTheProgramsForm)
{
    // Must live until the last lookup, since its destructor switches the names back.
    const JapaneseTables japanese;
    struct Case
    {
        uint16_t id;
        const char16_t* shown;
    };
    // Windows, the text view, its print and the exports all show the name one way.
    const Case cases[] = {
        {10, u"比電気伝導度"},
        {13, u"総溶解固形物"},
        // The optical DO probe's two names on Home.
        {20, u"溶存酸素 (濃度)"},
        {21, u"溶存酸素 (%飽和度)"},
        // A row the table translates, and one it keeps in English that the program has no form of.
        {1, u"温度"},
        {19, u"Oxygen Reduction Potential (ORP)"},
        {31, u"不明"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(S(GetParameterName(c.id)), c.shown) << c.id;
    }
}

TEST_F(CatalogueTest, UnitNamesByIdIncludingAtmospheresAndUnknownRows)
{
    // Id 4 is a gap inside the table and 231 lies just past its end; both give the fallback for
    // the long and the short name.
    const NameCase cases[] = {
        {0, u"Unknown", u"Unknown"},
        {1, u"celsius", u"C"},
        {22, u"millimeters of Mercury (0\u00B0C)", u"mmHg"},
        {26, u"Torr", u"Torr"},
        {27, u"Atmospheres", u"atm"},
        {33, u"millimeters", u"mm"},
        {65, u"\u00B5S/cm", u"\u00B5S"},
        {119, u"micro-moles per liter", u"uML"},
        {195, u"FTU", u"FTU"},
        {222, u"Acre Feet Per Day", u"acre-ft/day"},
        {230, u"Acre Feet", u"acre-ft"},
        {4, u"Unknown", u"Unknown"},
        {231, u"Unknown", u"Unknown"},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(S(GetUnitName(c.id)), c.longName) << c.id;
        EXPECT_EQ(S(GetUnitAbbreviation(c.id)), c.shortName) << c.id;
    }
}

TEST_F(CatalogueTest, StatusLogAndStageNames)
{
    EXPECT_EQ(S(GetSensorStatusName(0)), u"Normal");
    EXPECT_EQ(S(GetSensorStatusAbbreviation(0)), u"N");
    EXPECT_EQ(S(GetSensorStatusName(7)), u"Sensor Offline");
    EXPECT_EQ(S(GetSensorStatusAbbreviation(7)), u"OL");
    // Status 7 is the last row, so 8 falls back, and the abbreviation falls back to the full word
    // too.
    EXPECT_EQ(S(GetSensorStatusName(8)), u"Unknown");
    EXPECT_EQ(S(GetSensorStatusAbbreviation(8)), u"Unknown");

    EXPECT_EQ(S(GetLevelModeName(0)), u"Depth");
    EXPECT_EQ(S(GetLevelModeName(4)), u"Level Depth To Water");
    EXPECT_EQ(S(GetLevelModeName(5)), u"Level Surface Elevation");
    // An unknown level mode reads as "Depth", the text of mode 0, and not as "Unknown" like the
    // other tables here.
    EXPECT_EQ(S(GetLevelModeName(9)), u"Depth");

    EXPECT_EQ(S(GetLogTypeName(0)), u"Unknown");
    EXPECT_EQ(S(GetLogTypeName(1)), u"Linear");
    EXPECT_EQ(S(GetLogTypeNameOrUnknown(5)), u"True Logarithmic");
    EXPECT_EQ(S(GetFileTypeName(6)), u"Event");
    EXPECT_EQ(S(GetLogTypeName(7)), u"Unknown");

    // The log states have a gap, so both sides of it are tested: 5 and 10 have names, while 6 and
    // 9 do not.
    const std::pair<uint16_t, const char16_t*> states[] = {
        {0, u"Unknown"}, {1, u"Invalid Header"}, {5, u"Exceeds Memory"}, {6, u"Unknown"},  {9, u"Unknown"},
        {10, u"Ready"},  {12, u"Running"},       {15, u"Deleted"},       {16, u"Unknown"},
    };
    for (const auto& [state, name] : states) {
        EXPECT_EQ(S(GetLogStatusName(state)), name) << state;
        // Both lookups must give the same text for each state in the list.
        EXPECT_EQ(S(GetLogStatusNameEx(state)), name) << state;
    }

    EXPECT_EQ(S(GetTransferStageName(0)), u"Unknown");
    EXPECT_EQ(S(GetTransferStageName(1)), u"Starting Transfer");
    EXPECT_EQ(S(GetTransferStageName(4)), u"Transferring log data");
    // The stages with names end at 4; 0 and 5 lie on either side.
    EXPECT_EQ(S(GetTransferStageName(5)), u"Unknown");
}

TEST_F(CatalogueTest, ParameterDefaults)
{
    EXPECT_EQ(GetParameterDefaultUnit(1), 2);
    EXPECT_EQ(GetParameterDefaultUnit(13), 114);
    EXPECT_EQ(GetParameterDefaultUnit(5001), 38);
    EXPECT_EQ(GetParameterDefaultUnit(31), 0);
    // Red is in the lowest byte: 0xFF is 255, the 0xDC above it is 220, and blue is zero.
    EXPECT_EQ(GetParameterDefaultColor(1), 0x0000DCFFu); // red 255, green 220, blue 0
    EXPECT_EQ(GetParameterDefaultColor(16), MakeColorRef(170, 180, 190));
    EXPECT_EQ(GetParameterDefaultColor(999), 0u);
    EXPECT_EQ(GetParameterFirstUnitId(8), 49);
    EXPECT_EQ(GetParameterFirstUnitId(27), 33);
    // Zero means that no first unit is known, and ids 15 and 5000 both give it.
    EXPECT_EQ(GetParameterFirstUnitId(15), 0);
    EXPECT_EQ(GetParameterFirstUnitId(5000), 0);

    EXPECT_EQ(ParameterIndexToId(30), 30);
    // Up to 30 the index is the id itself. The next two indexes jump to 5000 and 5001, and 33 is
    // past the end and gives 0.
    EXPECT_EQ(ParameterIndexToId(31), 5000);
    EXPECT_EQ(ParameterIndexToId(32), 5001);
    EXPECT_EQ(ParameterIndexToId(33), 0);

    EXPECT_TRUE(IsLevelParameter(4));
    EXPECT_TRUE(IsLevelParameter(27));
    EXPECT_FALSE(IsLevelParameter(3));
}

TEST_F(CatalogueTest, DeviceTypeAndStateTests)
{
    EXPECT_TRUE(IsQuenbyDeviceType(0x8000));
    EXPECT_TRUE(IsQuenbyDeviceType(0x8002));
    // The range is 0x8000 to 0x8002, so this is the first value above it.
    EXPECT_FALSE(IsQuenbyDeviceType(0x8003));
    for (uint16_t id : {6, 8, 9, 12, 15, 16, 17, 19, 20, 31, 100, 102, 0x8000, 0x8001, 0x8002}) {
        EXPECT_FALSE(HasFactoryCalExpiry(id)) << id;
    }
    // These ids lie next to the exceptions above, for instance 7 between 6 and 8, so a range test
    // in place of single ids would be noticed.
    for (uint16_t id : {0, 1, 5, 7, 18, 21, 101, 0x8003}) {
        EXPECT_TRUE(HasFactoryCalExpiry(id)) << id;
    }
    EXPECT_EQ(NormalizeLogStatus(0), 0);
    EXPECT_EQ(NormalizeLogStatus(15), 15);
    // The highest valid state is 15; a value above it becomes 0, the unknown state.
    EXPECT_EQ(NormalizeLogStatus(16), 0);
    EXPECT_TRUE(IsLogRunningOrSuspended(12));
    EXPECT_TRUE(IsLogRunningOrSuspended(13));
    EXPECT_FALSE(IsLogRunningOrSuspended(14));
}

struct ConversionCase
{
    double value;
    // Wider than the target id, so that a row can pass a source with bits set above the low 16.
    uint32_t from;
    uint16_t to;
    double expected;
};

TEST_F(CatalogueTest, ConvertUnitsWithTheCatalogueFactors)
{
    // Expected values are written as the steps of the conversion, source to base unit and then
    // base unit to target. Rounding then follows the same path, which matters because
    // EXPECT_DOUBLE_EQ accepts a difference of only a few units in the last place.
    const ConversionCase cases[] = {
        // Equal ids, also for ids without a family.
        {5.5, 2, 2, 5.5},
        {7.0, 0, 0, 7.0},
        {3.0, 0x10000 + 81, 81, 3.0}, // only the low 16 bits of the source count
        // Temperature.
        {32.0, 2, 1, 0.0},
        {212.0, 2, 1, (212.0 - 32.0) * 0.5555555555555556},
        {300.0, 3, 1, 300.0 - 273.15},
        {100.0, 3, 2, (100.0 - 273.15) * 1.8 + 32.0},
        {20.0, 1, 3, 293.15},
        {212.0, 2, 3, (212.0 - 32.0) * 0.5555555555555556 + 273.15},
        // Pressure through PSI.
        {1.0, 17, 18, 6894.757},
        {6894.757, 18, 17, 1.0},
        {1.0, 20, 21, 1.0 / 0.06894757 * 68.94757},
        {10.0, 23, 25, 10.0 / 2.036021 * 27.6799},
        // Length through metres.
        {1.0, 35, 38, 3.28084},
        {1.0, 38, 33, 1.0 / 3.28084 * 1000.0},
        {2500.0, 35, 36, 2.5},
        // Angle.
        {1.0, 49, 51, 3600.0},
        {120.0, 50, 49, 2.0},
        // Flow through ft3/s.
        {1.0, 210, 209, 1.0 / 60.0},
        {1.0, 209, 214, 448.86},
        {1.0, 209, 218, 60 * 0.02832},
        {1.0, 221, 222, 1.0 / 28.32 * 1.9834710743801653},
        // Volume through ft3.
        {1.0, 228, 229, 1.0 / 0.02832 * 28.32},
        {1.0, 225, 230, 2.2968369829683697e-5},
        // Direct pairs.
        {2.0, 66, 65, 2000.0},
        {2000.0, 65, 66, 2.0},
        {3.0, 114, 113, 3000.0},
        {3.0, 113, 114, 0.003},
        {5.0, 118, 117, 0.005},
        {5.0, 117, 118, 5000.0},
        // Voltage.
        {1.0, 163, 162, 1000.0},
        {1000.0, 162, 163, 1.0},
        {1.0, 163, 161, 1e6},
        {1.0, 161, 163, 1e-6},
        {1.0, 161, 162, 0.001},
        // Turbidity one to one.
        {4.2, 194, 193, 4.2},
        {4.2, 193, 195, 4.2},
    };
    for (const ConversionCase& c : cases) {
        // Starts at a value that no row expects, so a conversion that returns true without writing
        // would fail.
        double out = -1.0;
        EXPECT_TRUE(ConvertUnits(c.value, c.from, out, c.to)) << c.from << " -> " << c.to;
        EXPECT_DOUBLE_EQ(out, c.expected) << c.from << " -> " << c.to;
    }
    double out = 0.0;
    ASSERT_TRUE(ConvertUnits(100.0, 3, out, 2));
    // Plain numbers check the factors themselves: 100 less 273.15 is -173.15, times 1.8 is
    // -311.67, plus 32 is -279.67.
    EXPECT_NEAR(out, -279.67, 1e-9);
    ASSERT_TRUE(ConvertUnits(1.0, 228, out, 229));
    // One divided by 0.02832 and multiplied by 28.32 is 1000, up to rounding.
    EXPECT_NEAR(out, 1000.0, 1e-9);
}

TEST_F(CatalogueTest, ConvertUnitsRefusesPairsOutsideOneFamily)
{
    // Both directions are listed for several pairs, because a conversion could be refused one way
    // and still pass the other way.
    const std::pair<uint32_t, uint16_t> refused[] = {
        {26, 17},   {17, 26},   {27, 17},   {17, 27},    {26, 27}, // Torr and atmospheres
        {17, 35},   {35, 17},   {1, 17},    {17, 1},     {35, 3},  // different quantities
        {113, 117}, {115, 113}, {113, 116}, {119, 117},            // concentrations without a pair
        {65, 81},   {193, 161}, {162, 193},                        //
        {1, 0},     {0, 1},     {1, 231},   {1, 0xFFFF},           // unit 0 and targets outside 1..230
        {5, 4},     {4, 5},                                        // ids without a unit
    };
    for (const auto& [from, to] : refused) {
        double out = 123.0;
        EXPECT_FALSE(ConvertUnits(1.0, from, out, to)) << from << " -> " << to;
        // A refused conversion must leave the caller's value alone, which the odd start value
        // makes visible.
        EXPECT_EQ(out, 123.0) << from << " -> " << to;
    }
}

TEST_F(CatalogueTest, PressureToDepth)
{
    double depth = -1.0;
    EXPECT_EQ(ConvertPressureToDepth(kUnitPsi, 10.0, 1.0, kUnitMeters, depth), kResultOk);
    // 10 psi times 0.70307 metres per psi, divided by 1.0, is 7.0307 metres.
    EXPECT_DOUBLE_EQ(depth, 7.0307);

    EXPECT_EQ(ConvertPressureToDepth(kUnitPsi, 10.0, 1.02, kUnitFeet, depth), kResultOk);
    // The third argument divides the depth, and the change from metres to feet comes last.
    EXPECT_DOUBLE_EQ(depth, 10.0 * 0.70307 / 1.02 * 3.28084);

    EXPECT_EQ(ConvertPressureToDepth(19, 68.94757, 1.0, kUnitMeters, depth), kResultOk); // kPa
    // 68.94757 divided by 6.894757 is 10 psi, so the pressure is brought to psi first and the
    // depth is again 7.0307 metres.
    EXPECT_DOUBLE_EQ(depth, 68.94757 / 6.894757 * 0.70307);

    EXPECT_EQ(ConvertPressureToDepth(kUnitPsi, 10.0, 0.0, kUnitFeet, depth), kResultOk);
    // A divisor of zero gives a depth of zero and still reports success, so callers never receive
    // an infinite value from it.
    EXPECT_EQ(depth, 0.0);
}

TEST_F(CatalogueTest, PressureToDepthReportsUnitsItCannotConvert)
{
    double depth = -1.0;
    EXPECT_EQ(ConvertPressureToDepth(26, 760.0, 1.0, kUnitMeters, depth), kInvalidArgument); // Torr
    // Unlike ConvertUnits, a failure here overwrites the output with zero.
    EXPECT_EQ(depth, 0.0);
    depth = -1.0;
    EXPECT_EQ(ConvertPressureToDepth(kUnitPsi, 10.0, 1.0, kUnitPsi, depth), kInvalidArgument); // not a length
    EXPECT_EQ(depth, 0.0);
    EXPECT_EQ(ConvertPressureToDepth(kUnitCelsius, 10.0, 1.0, kUnitMeters, depth), kInvalidArgument);
}

TEST_F(CatalogueTest, LocalGravityFactor)
{
    // Works the factor out independently: gravity at sea level for the latitude, less a correction
    // for height, over standard gravity. At 1500 the height term is 0.003086 times 1.5, or
    // 0.004629.
    auto expected = [](double elevation, double latitude) {
        // The rounded degree factor is part of the expected result; a more exact value of pi would
        // shift the last digits.
        const double phi = std::fabs(latitude) * 0.0174533;
        const double s = std::sin(phi), s2 = std::sin(2 * phi);
        return (9.780365 * (1 + 0.0052885 * s * s - 5.9e-6 * s2 * s2) - 0.003086 * elevation * 0.001) /
               9.80665;
    };
    // At latitude zero both sine terms vanish, and at elevation zero the height term does, which
    // leaves the bare constant.
    EXPECT_DOUBLE_EQ(GetLocalGravityFactor(0.0, 0.0), 9.780365 / 9.80665);
    EXPECT_DOUBLE_EQ(GetLocalGravityFactor(1500.0, 45.0), expected(1500.0, 45.0));
    // South and north give the same factor, because only the size of the latitude counts.
    EXPECT_DOUBLE_EQ(GetLocalGravityFactor(200.0, -60.0), GetLocalGravityFactor(200.0, 60.0));
}

TEST_F(CatalogueTest, PowerIntAndSerialRange)
{
    EXPECT_EQ(PowerInt(3.0, 0), 1.0);
    EXPECT_EQ(PowerInt(2.0, 10), 1024.0);
    EXPECT_EQ(PowerInt(2.0, -2), 0.25);
    EXPECT_EQ(PowerInt(-3.0, 3), -27.0);
    // The smallest int has no positive counterpart, so its sign cannot simply be turned round; the
    // call must still finish and give 1.
    EXPECT_EQ(PowerInt(1.0, INT_MIN), 1.0);

    EXPECT_EQ(NormalizeSerialRange(10000000), 0);
    // Values from 10000000 to 19999999 lose 10000000, so this one becomes 9999999. The values
    // below and above that range come back unchanged.
    EXPECT_EQ(NormalizeSerialRange(19999999), 9999999);
    EXPECT_EQ(NormalizeSerialRange(9999999), 9999999);
    EXPECT_EQ(NormalizeSerialRange(20000000), 20000000);
    EXPECT_EQ(NormalizeSerialRange(-5), -5);
}

TEST_F(CatalogueTest, SpecCondCurveClassification)
{
    CDynArray<float> empty;
    // The array is changed as well as classified: an empty one is filled up to eight zero
    // coefficients.
    EXPECT_EQ(ClassifySpecCondCurve(empty, 25.0f, 0.0191f), 3);
    ASSERT_EQ(empty.GetCount(), 8u);
    for (float c : empty) {
        EXPECT_EQ(c, 0.0f);
    }

    CDynArray<float> linear;
    linear.Add(1.0f);
    // A curve whose only non-zero coefficient is a leading 1 is linear. It gives 0 together with
    // 25 and 0.0191, and 1 with the other reference values tried below.
    EXPECT_EQ(ClassifySpecCondCurve(linear, 25.0f, 0.0191f), 0);
    EXPECT_EQ(linear.GetCount(), 8u);
    EXPECT_EQ(ClassifySpecCondCurve(linear, 20.0f, 0.0191f), 1);
    EXPECT_EQ(ClassifySpecCondCurve(linear, 0.0f, 0.0f), 1);

    CDynArray<float> standard;
    for (float c : kStandardSpecCondCurve) {
        standard.Add(c);
    }
    standard.Add(9.0f); // cut back to 8
    // The standard coefficients give 2 when both reference values are zero, but the same curve
    // with 25 and 0.0191 gives 3, so the curve alone does not decide the class.
    EXPECT_EQ(ClassifySpecCondCurve(standard, 0.0f, 0.0f), 2);
    EXPECT_EQ(standard.GetCount(), 8u);
    EXPECT_EQ(ClassifySpecCondCurve(standard, 25.0f, 0.0191f), 3);
}

TEST_F(CatalogueTest, CommSettingsDefaultsAndNames)
{
    TWCommSettings_s settings;
    // Two fields are moved away from their defaults first, so that the comparison shows
    // SetDefaults putting them back.
    settings.address = 7;
    settings.baudIndex = 12;
    settings.SetDefaults();
    EXPECT_EQ(settings, TWCommSettings_s());
    EXPECT_EQ(settings.address, 1);
    EXPECT_EQ(std::u16string(GetBaudRateName(settings.baudIndex)), u"19200");
    EXPECT_EQ(std::u16string(GetDataBitsName(settings.dataBitsIndex)), u"8");
    EXPECT_EQ(std::u16string(GetParityName(settings.parityIndex)), u"Even");
    EXPECT_EQ(std::u16string(GetStopBitsName(settings.stopBitsIndex)), u"1");
    EXPECT_EQ(std::u16string(GetFramingName(settings.framingIndex)), u"Modbus-RTU");
    EXPECT_EQ(std::u16string(GetBaudRateName(0)), u"300");
    EXPECT_EQ(std::u16string(GetBaudRateName(12)), u"256000");
    // An index past the end gives a null pointer, not a fallback text, so it is compared directly;
    // building a string from it would be undefined.
    EXPECT_EQ(GetBaudRateName(13), nullptr);
    EXPECT_EQ(GetParityName(3), nullptr);
    EXPECT_EQ(std::u16string(GetFramingName(2)), u"Modbus-IP");
}

TEST_F(CatalogueTest, MetaTagNamesAndIds)
{
    EXPECT_EQ(std::u16string(GetLogMetaTagName(0)), u"Unknown");
    EXPECT_EQ(std::u16string(GetLogMetaTagName(16)), u"LogGUID");
    EXPECT_EQ(std::u16string(GetLogMetaTagName(53)), u"LogChannelCount");
    // Each channel takes six ids from 54 on, so an id is 54 plus six times the channel plus the
    // field. CH10 starts at 114, and the last field of CH31 is 54 + 186 + 5 = 245.
    EXPECT_EQ(std::u16string(GetLogMetaTagName(54)), u"CH0 SensorConnection");
    EXPECT_EQ(std::u16string(GetLogMetaTagName(59)), u"CH0 SentinelValue");
    EXPECT_EQ(std::u16string(GetLogMetaTagName(60)), u"CH1 SensorConnection");
    EXPECT_EQ(std::u16string(GetLogMetaTagName(114)), u"CH10 SensorConnection");
    EXPECT_EQ(std::u16string(GetLogMetaTagName(245)), u"CH31 SentinelValue");
    EXPECT_EQ(std::u16string(GetLogMetaTagName(246)), u"VPryvel_PumpTestId");
    EXPECT_EQ(std::u16string(GetLogMetaTagName(268)), u"LogSetupHeadRefPressure");
    EXPECT_EQ(std::u16string(GetLogMetaTagName(269)), u"Unknown");

    EXPECT_EQ(GetMetaTagId(u"LogGUID"), 16);
    EXPECT_EQ(GetMetaTagId(u"loGguiD"), 16);
    // Letter case is ignored but the length is not: a trailing space makes the name unknown.
    EXPECT_EQ(GetMetaTagId(u"LogGUID "), 0);
    EXPECT_EQ(GetMetaTagId(u"Unknown"), 0);
    EXPECT_EQ(GetMetaTagId(u"ch31 sentinelvalue"), 245);
    EXPECT_EQ(GetMetaTagId(u"LogSetupHeadRefPressure"), 268);
    EXPECT_EQ(GetMetaTagId(u""), 0);
    // The cast picks the overload that takes a character pointer, since a bare nullptr does not
    // name a type of text.
    EXPECT_EQ(GetMetaTagId(static_cast<const char16_t*>(nullptr)), 0);
    EXPECT_EQ(GetMetaTagId(CWideString(u"DeviceName")), 3);
    for (uint16_t id = 1; id < kLogMetaTagNameCount; ++id) {
        if (id != 2) {
            // Looking a name up must lead back to its own id, which also proves that no earlier
            // tag has the same name.
            EXPECT_EQ(GetMetaTagId(GetLogMetaTagName(id)), id) << id;
        }
    }
}

} // namespace
