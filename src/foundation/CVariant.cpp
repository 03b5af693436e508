/*
 * Holds one value as a type code plus a union, with text kept in a separately owned buffer. Each
 * setter goes through Reset, which frees the text and zeroes the payload before the new value is
 * stored, so m_text is non-null only for kTypeString. The integer and character getters read
 * through IntegerValue, which picks the union member by the code, and then cut the result to their
 * own width; ToString takes the same path for the integer kinds.
 */
#include "foundation/CVariant.h"

#include "foundation/TextFormat.h"

#include <utility>

CVariant::CVariant(const CVariant& other) : m_type(other.m_type), m_value(other.m_value)
{
    if (other.m_text) {
        m_text = WideStrDup(other.m_text.get());
    }
}

CVariant::CVariant(CVariant&& other) noexcept
    : m_type(other.m_type), m_value(other.m_value), m_text(std::move(other.m_text))
{
    // Moving takes only the text; without this the source would stay kTypeString with a null text.
    other.Clear();
}

CVariant& CVariant::operator=(const CVariant& other)
{
    if (this != &other) {
        // Copied before anything is changed, so a failed allocation leaves this variant as it was.
        std::unique_ptr<char16_t[]> text = other.m_text ? WideStrDup(other.m_text.get()) : nullptr;
        Clear();
        m_type = other.m_type;
        m_value = other.m_value;
        m_text = std::move(text);
    }
    return *this;
}

CVariant& CVariant::operator=(CVariant&& other) noexcept
{
    if (this != &other) {
        m_type = other.m_type;
        m_value = other.m_value;
        m_text = std::move(other.m_text);
        other.Clear();
    }
    return *this;
}

void CVariant::Reset(uint32_t type)
{
    m_text.reset();
    m_value = Payload{.guidValue = {}};
    m_type = type;
}

void CVariant::Clear()
{
    Reset(kTypeEmpty);
}

void CVariant::SetByte(uint8_t v)
{
    Reset(kTypeByte);
    m_value.byteValue = v;
}

void CVariant::SetShort(int16_t v)
{
    Reset(kTypeShort);
    m_value.shortValue = v;
}

void CVariant::SetWord(uint16_t v)
{
    Reset(kTypeWord);
    m_value.wordValue = v;
}

void CVariant::SetLong(int32_t v)
{
    Reset(kTypeLong);
    m_value.longValue = v;
}

void CVariant::SetDWord(uint32_t v)
{
    Reset(kTypeDWord);
    m_value.dwordValue = v;
}

void CVariant::SetFloat(float v)
{
    Reset(kTypeFloat);
    m_value.floatValue = v;
}

void CVariant::SetDouble(double v)
{
    Reset(kTypeDouble);
    m_value.doubleValue = v;
}

void CVariant::SetWChar(char16_t v)
{
    Reset(kTypeWChar);
    m_value.wcharValue = v;
}

void CVariant::SetString(const char16_t* v)
{
    // Copy first: the text may be this variant's own.
    std::unique_ptr<char16_t[]> text = WideStrDup(v);
    Reset(kTypeString);
    m_text = std::move(text);
}

void CVariant::SetSystemTime(const SYSTEMTIME& v)
{
    Reset(kTypeSystemTime);
    m_value.timeValue = v;
}

void CVariant::SetInt(int32_t v)
{
    // Same storage as SetLong; only the code differs.
    Reset(kTypeInt);
    m_value.longValue = v;
}

void CVariant::SetUInt(uint32_t v)
{
    Reset(kTypeUInt);
    m_value.dwordValue = v;
}

void CVariant::SetGuid(const GUID& v)
{
    Reset(kTypeGuid);
    m_value.guidValue = v;
}

void CVariant::SetChar(char v)
{
    Reset(kTypeChar);
    m_value.charValue = v;
}

// Widens to 64 bits so that signed and unsigned kinds both keep their value: a kTypeDWord of
// 0xFFFFFFFF stays 4294967295 and a kTypeLong of -1 stays -1.
int64_t CVariant::IntegerValue() const
{
    switch (m_type) {
    case kTypeByte:
        return m_value.byteValue;
    case kTypeShort:
        return m_value.shortValue;
    case kTypeWord:
        return m_value.wordValue;
    case kTypeLong:
    case kTypeInt:
        return m_value.longValue;
    case kTypeDWord:
    case kTypeUInt:
        return m_value.dwordValue;
    case kTypeWChar:
        return m_value.wcharValue;
    case kTypeChar:
        // Plain char is unsigned on some platforms; the cast makes 0xE9 read as -23 on every one.
        return static_cast<signed char>(m_value.charValue);
    default:
        return 0;
    }
}

char CVariant::GetChar() const
{
    return static_cast<char>(GetByte());
}

uint8_t CVariant::GetByte() const
{
    // Keeps the low 8 bits: a kTypeWord of 0x1234 gives 0x34, and a kTypeShort of -1 gives 0xFF.
    return static_cast<uint8_t>(IntegerValue());
}

uint16_t CVariant::GetWord() const
{
    return static_cast<uint16_t>(IntegerValue());
}

int32_t CVariant::GetLong() const
{
    // An unsigned value above INT32_MAX turns negative: 0xFFFFFFFF gives -1.
    return static_cast<int32_t>(IntegerValue());
}

char16_t CVariant::GetWChar() const
{
    // The 32-bit kinds give 0 rather than a cut-off value; the narrower ones convert, so a
    // kTypeByte of 65 gives u'A'.
    switch (m_type) {
    case kTypeLong:
    case kTypeDWord:
    case kTypeInt:
    case kTypeUInt:
        return 0;
    default:
        return static_cast<char16_t>(IntegerValue());
    }
}

float CVariant::GetFloat() const
{
    switch (m_type) {
    case kTypeFloat:
        return m_value.floatValue;
    case kTypeDouble:
        return static_cast<float>(m_value.doubleValue);
    // Integer kinds are not converted: a kTypeLong of 5 gives 0.
    default:
        return 0.0f;
    }
}

double CVariant::GetDouble() const
{
    switch (m_type) {
    case kTypeFloat:
        return m_value.floatValue;
    case kTypeDouble:
        return m_value.doubleValue;
    default:
        return 0.0;
    }
}

const char16_t* CVariant::GetString() const
{
    return m_type == kTypeString ? m_text.get() : nullptr;
}

void CVariant::GetSystemTime(SYSTEMTIME& out) const
{
    out = m_type == kTypeSystemTime ? m_value.timeValue : SYSTEMTIME{};
}

void CVariant::GetGuid(GUID& out) const
{
    out = m_type == kTypeGuid ? m_value.guidValue : GUID{};
}

CWideString CVariant::ToString() const
{
    switch (m_type) {
    case kTypeByte:
    case kTypeWord:
    case kTypeDWord:
    case kTypeUInt:
        return CWideString(FormatTextOf(u"%u", static_cast<uint32_t>(IntegerValue())));
    case kTypeShort:
    case kTypeLong:
    case kTypeInt:
        return CWideString(FormatTextOf(u"%d", static_cast<int32_t>(IntegerValue())));
    case kTypeFloat:
        // The number of decimals is fixed, six here and twelve for a double, so 2 gets six zeros
        // after the decimal sign.
        return CWideString(FormatTextOf(u"%.6f", m_value.floatValue));
    case kTypeDouble:
        return CWideString(FormatTextOf(u"%.12f", m_value.doubleValue));
    case kTypeWChar:
        return CWideString(FormatTextOf(u"%c", m_value.wcharValue));
    case kTypeString:
        // A null text gives a string without text, not "Variant Error".
        return CWideString(m_text.get());
    case kTypeSystemTime:
        // FromSystemTime leaves no text when a field is out of range, such as month 13.
        return CWideString().FromSystemTime(m_value.timeValue);
    case kTypeGuid:
        return CWideString().FromGuid(m_value.guidValue);
    case kTypeChar:
        return CWideString(FormatTextOf(u"%C", static_cast<unsigned char>(m_value.charValue)));
    default:
        return CWideString(u"Variant Error");
    }
}

uint32_t CVariant::FormatDiscard() const
{
    ToString();
    return 0;
}
