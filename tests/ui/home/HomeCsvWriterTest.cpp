// The live-readings CSV lines on a real file: values stay under their own header column when a
// reading lacks a parameter or brings one the header does not have.

#include "ui/home/HomeCsvWriter.h"

#include "foundation/CalendarTime.h"
#include "foundation/DecimalSign.h"
#include "foundation/SystemSettings.h"
#include "services/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

// Fixes UTC and both date formats, so the expected lines do not depend on the machine's settings.
// One writer serves a whole test and remembers its header from line to line.
class HomeCsvWriterTest : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        SetUseUTC(true);
        SetUseCustomDateFormat(true);
        SetUseCustomTimeFormat(true);
        SetCustomDateFormat(u"YYYY-MM-DD");
        SetCustomTimeFormat(u"HH:mm:ss");
    }
    // The base second is 2024-03-01 12:00:00 UTC, so second 1 prints as 12:00:01. Parameter 1 gets
    // unit 1 and shows as Temp(C); parameter 2 gets unit 17 and shows as Pres(PSI).
    static CSensorReadingForAnInstance Reading(int64_t second, std::initializer_list<std::pair<uint16_t, float>> values)
    {
        CSensorReadingForAnInstance reading;
        reading.cycleTime = UnixTimeToSystemTime(1709294400 + second);
        for (const auto& [parameter, value] : values) {
            SensorReading_s record;
            record.sensorPort = 1;
            record.parameterId = parameter;
            record.unitId = parameter == 1 ? 1 : 17;
            record.value = value;
            reading.AddReading(record);
        }
        return reading;
    }
    // Binary mode keeps each "\r\n" as written. The file is closed before it is read back, since
    // buffered text may not be on disk until then.
    std::string Written(const std::vector<CSensorReadingForAnInstance>& readings)
    {
        const std::filesystem::path path = m_temp.Path() / "lines.csv";
        std::FILE* file = std::fopen(path.c_str(), "ab");
        EXPECT_NE(file, nullptr);
        for (const auto& reading : readings) {
            EXPECT_TRUE(writer.WriteCsvLine(file, reading));
        }
        std::fclose(file);
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    HomeCsvWriter writer;
};

TEST_F(HomeCsvWriterTest, AMissingParameterLeavesItsFieldEmpty)
{
    EXPECT_EQ(Written({Reading(0, {{1, 21.5f}, {2, 14.7f}}), Reading(1, {{2, 14.5f}})}),
              "Date/Time,Temp(C),Pres(PSI)\r\n"
              "2024-03-01 12:00:00,21.5,14.7\r\n"
              "2024-03-01 12:00:01,,14.5\r\n");
}

TEST_F(HomeCsvWriterTest, AFailedReadLeavesItsFieldEmptyRatherThanAZero)
{
    CSensorReadingForAnInstance failed = Reading(1, {{1, 0.0f}, {2, 14.5f}});
    // A copy of the record is marked as failed and put into a new reading with the same time. Its
    // value is 0, so a writer that ignored the mark would print a zero.
    SensorReading_s temperature = *failed.GetReadingAt(0);
    temperature.result = kReadingFailed;
    CSensorReadingForAnInstance shown;
    shown.cycleTime = failed.cycleTime;
    shown.AddReading(temperature);
    shown.AddReading(*failed.GetReadingAt(1));
    EXPECT_EQ(Written({Reading(0, {{1, 21.5f}, {2, 14.7f}}), shown}), "Date/Time,Temp(C),Pres(PSI)\r\n"
                                                                      "2024-03-01 12:00:00,21.5,14.7\r\n"
                                                                      "2024-03-01 12:00:01,,14.5\r\n");
}

TEST_F(HomeCsvWriterTest, ALanguageWithADecimalCommaStillWritesPoints)
{
    SetCrtDecimalSeparator(u',');
    const std::string written = Written({Reading(0, {{1, 21.5f}, {2, 14.7f}})});
    // Put back by hand, because the separator is set outside the fixture and would otherwise stay
    // a comma.
    SetCrtDecimalSeparator(u'.');
    EXPECT_NE(written.find("2024-03-01 12:00:00,21.5,14.7\r\n"), std::string::npos) << written;
}

TEST_F(HomeCsvWriterTest, AParameterTheHeaderLacksStartsANewHeader)
{
    // The second reading brings parameter 1, so a wider header follows. The third lacks it but
    // fits that header, so its field stays empty and no new header appears. Values have six
    // significant digits: 1234567 becomes 1.23457e+06.
    EXPECT_EQ(Written({Reading(0, {{2, 14.7f}}), Reading(1, {{1, 21.5f}, {2, 14.7f}}), Reading(2, {{2, 1234567}})}),
              "Date/Time,Pres(PSI)\r\n"
              "2024-03-01 12:00:00,14.7\r\n"
              "Date/Time,Temp(C),Pres(PSI)\r\n"
              "2024-03-01 12:00:01,21.5,14.7\r\n"
              "2024-03-01 12:00:02,,1.23457e+06\r\n");
}

TEST_F(HomeCsvWriterTest, AFileThatTakesNothingIsReported)
{
    // On Linux, writes to this device fail as if the disk were full. The stream is buffered, so
    // the error may surface only on a flush.
    std::FILE* full = std::fopen("/dev/full", "ab");
    ASSERT_NE(full, nullptr);
    EXPECT_FALSE(writer.WriteCsvLine(full, Reading(0, {{1, 1.0f}})));
    std::fclose(full);
    EXPECT_FALSE(writer.WriteCsvLine(nullptr, Reading(0, {{1, 1.0f}})));
}

} // namespace
