#pragma once
// A small tagged value (log meta tags): one of fourteen scalar, text, time or GUID kinds, each with a
// fixed text form. Only a text is held outside the value, and the variant owns it. The type codes
// are stored in log files. Codes 4 and 11 (and 5 and 12) hold the same kinds of values and stay
// distinct: a variant keeps the code it was given.

#include "foundation/CWideString.h"
#include "foundation/SystemTypes.h"

#include <cstdint>
#include <memory>

class CVariant
{
public:
    static constexpr uint32_t kTypeEmpty = 0;
    static constexpr uint32_t kTypeByte = 1;
    static constexpr uint32_t kTypeShort = 2;
    static constexpr uint32_t kTypeWord = 3;
    static constexpr uint32_t kTypeLong = 4;
    static constexpr uint32_t kTypeDWord = 5;
    static constexpr uint32_t kTypeFloat = 6;
    static constexpr uint32_t kTypeDouble = 7;
    static constexpr uint32_t kTypeWChar = 8;
    static constexpr uint32_t kTypeString = 9;
    static constexpr uint32_t kTypeSystemTime = 10;
    static constexpr uint32_t kTypeInt = 11;
    static constexpr uint32_t kTypeUInt = 12;
    static constexpr uint32_t kTypeGuid = 13;
    static constexpr uint32_t kTypeChar = 14;

    CVariant() = default;
    // The constructors follow the C++ type: int is kTypeInt and unsigned (so uint32_t) kTypeUInt;
    // long and unsigned long give kTypeLong and kTypeDWord. The setters name the code outright.
    CVariant(uint8_t v) { SetByte(v); }
    CVariant(int16_t v) { SetShort(v); }
    CVariant(uint16_t v) { SetWord(v); }
    CVariant(int v) { SetInt(v); }
    CVariant(unsigned v) { SetUInt(v); }
    CVariant(long v) { SetLong(static_cast<int32_t>(v)); }
    CVariant(unsigned long v) { SetDWord(static_cast<uint32_t>(v)); }
    CVariant(float v) { SetFloat(v); }
    CVariant(double v) { SetDouble(v); }
    CVariant(char16_t v) { SetWChar(v); }
    CVariant(const char16_t* v) { SetString(v); }
    CVariant(const CWideString& v) { SetString(v); }
    CVariant(const SYSTEMTIME& v) { SetSystemTime(v); }
    CVariant(const GUID& v) { SetGuid(v); }

    CVariant(const CVariant& other);
    CVariant(CVariant&& other) noexcept;
    CVariant& operator=(const CVariant& other);
    CVariant& operator=(CVariant&& other) noexcept;
    ~CVariant() = default;

    uint32_t GetType() const { return m_type; }
    void Clear();

    void SetByte(uint8_t v);
    void SetShort(int16_t v);
    void SetWord(uint16_t v);
    void SetLong(int32_t v);
    void SetDWord(uint32_t v);
    void SetFloat(float v);
    void SetDouble(double v);
    void SetWChar(char16_t v);
    void SetString(const char16_t* v); // a copy; null stays null
    void SetString(const CWideString& v) { SetString(v.GetBuffer()); }
    void SetSystemTime(const SYSTEMTIME& v);
    void SetInt(int32_t v);
    void SetUInt(uint32_t v);
    void SetGuid(const GUID& v);
    void SetChar(char v);

    // Integer getters widen or narrow between the integer and character kinds (see the .cpp);
    // none converts between numbers and text, and every other kind gives 0.
    char GetChar() const;
    uint8_t GetByte() const;
    uint16_t GetWord() const;
    int32_t GetLong() const;
    char16_t GetWChar() const;
    float GetFloat() const;   // float as stored, double narrowed
    double GetDouble() const; // double as stored, float widened
    // The owned text of a text variant (valid while the variant holds it); null for other kinds.
    const char16_t* GetString() const;
    void GetSystemTime(SYSTEMTIME& out) const; // all zero unless kTypeSystemTime
    void GetGuid(GUID& out) const;             // all zero unless kTypeGuid

    // The text form of the value; "Variant Error" for an empty variant or an unknown code.
    CWideString ToString() const;
    uint32_t FormatDiscard() const;

private:
    void Reset(uint32_t type);
    // The stored integer or character as a signed value; only for the integer and character kinds.
    int64_t IntegerValue() const;

    uint32_t m_type = kTypeEmpty;
    union Payload {
        uint8_t byteValue;
        int16_t shortValue;
        uint16_t wordValue;
        int32_t longValue;
        uint32_t dwordValue;
        float floatValue;
        double doubleValue;
        char16_t wcharValue;
        char charValue;
        SYSTEMTIME timeValue;
        GUID guidValue;
    } m_value{.guidValue = {}};
    std::unique_ptr<char16_t[]> m_text; // kTypeString only
};
