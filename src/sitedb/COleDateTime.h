#pragma once
// A date and time as archives store it: a status and an OLE automation date (days since
// 1899-12-30; the fraction is the time of day, counted away from zero before that day).

#include "foundation/SystemTypes.h"

#include <cstdint>

class CArchive;

class COleDateTime
{
public:
    enum Status : int32_t
    {
        kValid = 0,
        kInvalid = 1,
        kNull = 2
    };

    // 1899-12-30 00:00:00, valid.
    COleDateTime() = default;
    COleDateTime(double date, int32_t status) : m_date(date), m_status(status) {}
    // Invalid when the time is not a calendar time of years 100 to 9999.
    explicit COleDateTime(const SYSTEMTIME& time);
    COleDateTime(int year, int month, int day, int hour, int minute, int second);

    // The current local time.
    static COleDateTime GetCurrentTime();

    // True and valid for a calendar time of years 100 to 9999; otherwise false and invalid.
    bool SetDateTime(int year, int month, int day, int hour, int minute, int second);
    void SetStatus(int32_t status) { m_status = status; }

    bool IsValid() const { return m_status == kValid; }
    int32_t GetStatus() const { return m_status; }
    double GetDate() const { return m_date; }
    // False (out untouched) unless the value is valid and inside the calendar range.
    bool GetAsSystemTime(SYSTEMTIME& out) const;
    // Calendar fields of a valid value; -1 for an invalid one.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;

    // LONG status, then the date as a double.
    void Serialize(CArchive& archive);

    friend bool operator==(const COleDateTime&, const COleDateTime&) = default;

private:
    double m_date = 0.0;
    int32_t m_status = kValid;
};
