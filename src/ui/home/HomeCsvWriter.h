#pragma once
// The lines of the live-readings CSV file: a header "Date/Time,Temp(C),Pres(PSI)" and one data line
// per reading, UTF-8 with CR LF. Every value stays under its own header column: a column the reading
// lacks is left empty, and a reading with a parameter the header lacks gets a new header first.
// Not thread-safe: the Home panel's lock guards it.

#include "sitedb/SensorReading_s.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class HomeCsvWriter
{
public:
    // The next line written is preceded by a header built from its reading.
    void MarkHeaderPending() { m_headerPending = true; }
    bool IsHeaderPending() const { return m_headerPending; }

    // Writes the pending header and the reading's data line and flushes them; false when the file did
    // not take them.
    bool WriteCsvLine(std::FILE* file, const CSensorReadingForAnInstance& reading);

private:
    struct Column
    {
        uint16_t sensor;
        uint16_t parameterId;
        uint16_t unitId;
        bool operator==(const Column&) const = default;
    };

    static Column ColumnOf(const SensorReading_s& record);
    bool HeaderCovers(const CSensorReadingForAnInstance& reading) const;
    std::string HeaderLine(const CSensorReadingForAnInstance& reading);
    std::string DataLine(const CSensorReadingForAnInstance& reading) const;

    bool m_headerPending = true;
    std::vector<Column> m_columns;
};
