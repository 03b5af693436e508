#pragma once
// One named, typed value of a log configuration. A tag is stored by name; its id is the position of
// the name in the fixed name table (device/LogMetaTagNames.h), and names outside the table are
// allowed with id 0. Valid names have 1 to 32 characters. Copies are deep.

#include "foundation/CVariant.h"
#include "foundation/CWideString.h"
#include "foundation/SystemTypes.h"

#include <cstdint>

inline constexpr int kMaxMetaTagNameLength = 32;

class LogMetaTag
{
public:
    LogMetaTag() = default;
    // A name of 1 to 32 characters takes the value; any other name leaves the tag empty.
    LogMetaTag(const CWideString& name, CVariant value);
    // Id 0 leaves the tag empty; ids 1 to 268 take the table's name; larger ids the name "Unknown".
    LogMetaTag(uint16_t id, CVariant value);

    // Stores name and value and returns true; for an empty name or one longer than 32 characters
    // returns false and changes nothing.
    bool Set(const CWideString& name, CVariant value);

    CWideString GetName() const { return m_name; }
    const CWideString& Name() const { return m_name; }
    CVariant GetValue() const { return m_value; }
    const CVariant& Value() const { return m_value; }
    // The name's id in the table (case ignored); 0 for names outside it.
    uint16_t GetTagId() const;

    int16_t GetValueAsInt16() const { return static_cast<int16_t>(m_value.GetWord()); }
    uint32_t GetValueAsUInt32() const { return static_cast<uint32_t>(m_value.GetLong()); }
    float GetValueAsFloat() const { return m_value.GetFloat(); }    // 0 unless float or double
    double GetValueAsDouble() const { return m_value.GetDouble(); } // 0 unless float or double
    // The owned text of a text value; null for every other kind.
    const char16_t* GetValueBlob() const { return m_value.GetString(); }
    CWideString GetValueAsText() const { return m_value.ToString(); }
    // All fields zero unless the value is a date-time.
    SYSTEMTIME GetValueAsSystemTime() const;

    friend bool operator==(const LogMetaTag& a, const LogMetaTag& b);

private:
    CWideString m_name;
    CVariant m_value;
};

// True for a name that a tag may carry (1 to 32 characters).
bool IsValidMetaTagName(const CWideString& name);
