/*
 * Turns readings into CSV text and appends it to a file that the caller has opened. WriteCsvLine
 * first decides whether a header is due; HeaderLine then rebuilds m_columns, and DataLine walks
 * those same columns to place the values. The column list therefore outlives a single call and
 * ties later data lines to the last header built.
 */
#include "ui/home/HomeCsvWriter.h"

#include "device/Catalogue.h"
#include "foundation/DisplayTime.h"

#include <algorithm>

namespace {

constexpr char kLineEnd[] = "\r\n";

} // namespace

bool HomeCsvWriter::WriteCsvLine(std::FILE* file, const CSensorReadingForAnInstance& reading)
{
    if (!file) {
        return false;
    }
    std::string text;
    // The same parameter in another unit or on another port counts as a new column, so it brings a
    // new header too.
    if (m_headerPending || !HeaderCovers(reading)) {
        // Must run before DataLine, which takes its columns from the list filled here.
        text = HeaderLine(reading);
        m_headerPending = false;
    }
    text += DataLine(reading);
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // The flush stands first so that it also runs after a short write.
    return std::fflush(file) == 0 && written;
}

HomeCsvWriter::Column HomeCsvWriter::ColumnOf(const SensorReading_s& record)
{
    return {record.sensorPort, record.parameterId, record.unitId};
}

bool HomeCsvWriter::HeaderCovers(const CSensorReadingForAnInstance& reading) const
{
    for (int i = 0; i < reading.GetReadingCount(); ++i) {
        if (std::find(m_columns.begin(), m_columns.end(), ColumnOf(*reading.GetReadingAt(i))) ==
            m_columns.end()) {
            return false;
        }
    }
    return true;
}

std::string HomeCsvWriter::HeaderLine(const CSensorReadingForAnInstance& reading)
{
    m_columns.clear();
    std::string line = "Date/Time";
    for (int i = 0; i < reading.GetReadingCount(); ++i) {
        const SensorReading_s& record = *reading.GetReadingAt(i);
        m_columns.push_back(ColumnOf(record));
        line += "," + GetParameterShortName(record.parameterId).ToUtf8() + "(" +
                GetUnitAbbreviation(record.unitId).ToUtf8() + ")";
    }
    return line + kLineEnd;
}

std::string HomeCsvWriter::DataLine(const CSensorReadingForAnInstance& reading) const
{
    std::string line = FormatTimeStampForExport(reading.cycleTime, false).ToUtf8();
    for (const Column& column : m_columns) {
        // The comma goes out before the search, so a missing column keeps its place: values 1.5
        // and 7 around a gap give ",1.5,,7".
        line += ",";
        for (int i = 0; i < reading.GetReadingCount(); ++i) {
            const SensorReading_s& record = *reading.GetReadingAt(i);
            if (ColumnOf(record) == column) {
                if (record.result == kReadingFailed) {
                    break; // no value read: the field stays empty
                }
                char value[32];
                // Six significant digits at most: 1234.567 is written as 1234.57.
                std::snprintf(value, sizeof value, "%g", static_cast<double>(record.value));
                line += value;
                break;
            }
        }
    }
    return line + kLineEnd;
}
