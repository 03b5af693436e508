#include "sitedb/CSensorPortParameter_s.h"
#include "sitedb/SensorReading_s.h"
#include "sitedb/TextLineFile.h"
#include "support/TempDir.h"
#include "support/TestBytes.h"

#include <gtest/gtest.h>

namespace {

TEST(SensorReadingTest, InitSetsTheDefaults)
{
    SensorReading_s reading;
    reading.quality = 3;
    reading.value = 7.5f;
    reading.result = kReadingFailed;
    reading.time.wYear = 2030;
    reading.Init();
    EXPECT_EQ(reading.quality, 256);
    EXPECT_EQ(reading.value, 0.0f);
    EXPECT_EQ(reading.result, 0u);
    EXPECT_EQ(reading.time, (SYSTEMTIME{1970, 1, 4, 1, 0, 0, 0, 0}));
    reading.sensorPort = 2;
    EXPECT_EQ(reading.Reset(), 0);
    EXPECT_EQ(reading.sensorPort, 0);
}

TEST(SensorReadingTest, InstanceHoldsIndependentCopies)
{
    CSensorReadingForAnInstance cycle;
    SensorReading_s reading;
    for (int i = 0; i < 3; ++i) {
        reading.parameterId = static_cast<uint16_t>(i + 1);
        EXPECT_EQ(cycle.AddReading(reading), i);
    }
    EXPECT_EQ(cycle.AddReading(reading), 3);
    EXPECT_EQ(cycle.GetReadingAt(4), nullptr);
    EXPECT_EQ(cycle.GetReadingAt(-1), nullptr);
    cycle.elapsedSeconds = 12;
    cycle.sequenceNumber = 7;
    cycle.newSeries = true;
    cycle.cycleTime.wYear = 2024;

    cycle = cycle;
    EXPECT_EQ(cycle.GetReadingCount(), 4);

    CSensorReadingForAnInstance copy;
    copy.AddReading(SensorReading_s());
    copy = cycle;
    ASSERT_EQ(copy.GetReadingCount(), 4);
    EXPECT_EQ(copy.elapsedSeconds, 12.0);
    EXPECT_EQ(copy.sequenceNumber, 7u);
    EXPECT_TRUE(copy.newSeries);
    EXPECT_EQ(copy.cycleTime.wYear, 2024);
    copy.GetReadingAt(0)->value = 99.0f;
    EXPECT_EQ(cycle.GetReadingAt(0)->value, 0.0f);

    copy.AppendReadingsFrom(cycle);
    EXPECT_EQ(copy.GetReadingCount(), 8);
    EXPECT_EQ(copy.GetReadingAt(7)->parameterId, 3);
    copy.RemoveAllReadings();
    EXPECT_EQ(copy.GetReadingCount(), 0);
}

TEST(SensorPortParameterTest, CopiesLeaveTheSupportedUnitsBehind)
{
    CSensorPortParameter_s source;
    source.sensorSerialNumber = 42;
    source.sensorPort = 2;
    source.parameterId = 4;
    source.value = 1.5f;
    source.unitText = u"ft";
    source.supportedUnits.Add(35);
    source.supportedUnits.Add(38);

    CSensorPortParameter_s copy(source);
    EXPECT_TRUE(copy.supportedUnits.IsEmpty());
    EXPECT_EQ(copy.sensorSerialNumber, 42u);
    EXPECT_EQ(copy.unitText, u"ft");
    EXPECT_EQ(copy.value, 1.5f);

    CSensorPortParameter_s assigned;
    assigned.supportedUnits.Add(1);
    assigned = source;
    EXPECT_EQ(assigned.parameterId, 4);
    ASSERT_EQ(assigned.supportedUnits.GetCount(), 1u);
    EXPECT_EQ(assigned.supportedUnits[0], 1);

    CSensorPortParameter_s fresh;
    EXPECT_EQ(fresh.sensorPort, 0xFFFF);
    EXPECT_EQ(fresh.unitId, 0xFFFF);
}

TEST(TextLineFileTest, AppendsUtf8LinesWithCrLf)
{
    TempDir temp;
    const auto path = temp.Path() / "export.csv";
    const CWideString file = CWideString::FromUtf8(path.string());
    EXPECT_EQ(AppendTextLineToFile(file, u"Zeit,Pegel \u00b0C"), 1);
    EXPECT_EQ(AppendTextLineToFile(file, u"2"), 1);
    EXPECT_EQ(ReadFile(path), "Zeit,Pegel \xc2\xb0"
                              "C\r\n2\r\n");
    EXPECT_EQ(AppendTextLineToFile(CWideString::FromUtf8((temp.Path() / "no" / "x.csv").string()), u"x"), 0);
}

} // namespace
