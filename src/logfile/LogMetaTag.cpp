/*
 * Pairs a validated name with a variant value and compares such pairs exactly. Both constructors
 * go through Set, so the name rule is applied in one place.
 */
#include "logfile/LogMetaTag.h"

#include "device/LogMetaTagNames.h"

#include <cstring>
#include <utility>

bool IsValidMetaTagName(const CWideString& name)
{
    const int length = name.GetLength();
    return length >= 1 && length <= kMaxMetaTagNameLength;
}

// A rejected name is not reported here: the tag simply keeps its default members.
LogMetaTag::LogMetaTag(const CWideString& name, CVariant value)
{
    Set(name, std::move(value));
}

LogMetaTag::LogMetaTag(uint16_t id, CVariant value)
{
    if (id != 0) {
        Set(CWideString(GetLogMetaTagName(id)), std::move(value));
    }
}

bool LogMetaTag::Set(const CWideString& name, CVariant value)
{
    // Checked before either assignment, so a refused call keeps the old name and value together.
    if (!IsValidMetaTagName(name)) {
        return false;
    }
    m_name = name;
    m_value = std::move(value);
    return true;
}

uint16_t LogMetaTag::GetTagId() const
{
    // Looked up from the name on each call, so it cannot drift from the name after Set.
    return GetMetaTagId(m_name);
}

SYSTEMTIME LogMetaTag::GetValueAsSystemTime() const
{
    SYSTEMTIME time;
    m_value.GetSystemTime(time);
    return time;
}

bool operator==(const LogMetaTag& a, const LogMetaTag& b)
{
    // Types must match before values are read: a float 1 and a double 1 are unequal.
    if (a.m_name.Compare(b.m_name) != 0 || a.m_value.GetType() != b.m_value.GetType()) {
        return false;
    }
    const CVariant& x = a.m_value;
    const CVariant& y = b.m_value;
    switch (x.GetType()) {
    case CVariant::kTypeEmpty:
        return true;
    case CVariant::kTypeFloat: {
        const float fx = x.GetFloat();
        const float fy = y.GetFloat();
        // Comparing bits makes a NaN equal to an identical NaN, while 0.0 and -0.0 differ.
        return std::memcmp(&fx, &fy, sizeof fx) == 0;
    }
    case CVariant::kTypeDouble: {
        const double dx = x.GetDouble();
        const double dy = y.GetDouble();
        return std::memcmp(&dx, &dy, sizeof dx) == 0;
    }
    case CVariant::kTypeSystemTime: {
        SYSTEMTIME tx, ty;
        x.GetSystemTime(tx);
        y.GetSystemTime(ty);
        return tx == ty;
    }
    case CVariant::kTypeGuid: {
        GUID gx, gy;
        x.GetGuid(gx);
        y.GetGuid(gy);
        return gx == gy;
    }
    case CVariant::kTypeString:
        return CWideString(x.GetString()).Compare(y.GetString()) == 0;
    default:
        // Types without a case of their own are compared through their GetLong result.
        return x.GetLong() == y.GetLong();
    }
}
