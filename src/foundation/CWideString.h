#pragma once
// The core string of the transports, the device layers and the log files: one heap UTF-16 text or
// null. Null and "" are both empty; only IsNull and the comparisons tell them apart (null sorts first).

#include "foundation/CDynArray.h"
#include "foundation/SystemTypes.h"
#include "foundation/TextFormat.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

// Raw-text helpers; each returns a new block owned by the caller.
std::unique_ptr<char16_t[]> AnsiToWideDup(const char* text);     // null for null, empty
std::unique_ptr<char[]> WideToAnsiDup(const char16_t* text);     // null for null, empty
std::unique_ptr<char16_t[]> WideStrDup(const char16_t* text);    // null for null; "" stays ""
std::unique_ptr<char16_t[]> WideStrConcatDup(const char16_t* a, const char16_t* b);

class CWideString
{
public:
    CWideString() = default;
    CWideString(const char16_t* text);
    CWideString(std::u16string_view text);
    template <typename A, typename... Args>
    CWideString(const char16_t* format, const A& first, const Args&... rest)
    {
        Format(format, first, rest...);
    }
    CWideString(const CWideString& other);
    CWideString(CWideString&& other) noexcept;
    ~CWideString();

    CWideString& operator=(const CWideString& other);
    CWideString& operator=(CWideString&& other) noexcept;
    CWideString& operator=(const char16_t* text);

    static CWideString FromUtf8(std::string_view text);
    std::string ToUtf8() const;
    std::u16string_view View() const { return m_text ? std::u16string_view(m_text) : std::u16string_view(); }

    void AssignLeft(const char16_t* text, uint32_t n);
    void SetEmpty();
    void Clear();

    // Value conversions; each replaces the text. A text longer than the conversion's fixed width
    // (terminator included) leaves the string null.
    CWideString& FromChar(char c);
    CWideString& FromWChar(char16_t c);
    CWideString& FromShort(int16_t v);
    CWideString& FromLong(int32_t v);
    CWideString& FromUShort(uint16_t v);
    CWideString& FromULong(uint32_t v);
    CWideString& FromFloat(float v);
    CWideString& FromDouble(double v);
    // Every value as "%g", joined by ";"; no values give a null string.
    CWideString& FormatFloatList(const CDynArray<float>& values);
    CWideString& FromSystemTime(const SYSTEMTIME& t);
    CWideString& FromGuid(const GUID& g);
    static CWideString UIntToString(uint32_t v);

    template <typename... Args>
    bool Format(const char16_t* format, const Args&... args)
    {
        const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
        return FormatV(format, std::span<const FormatArg>(list, sizeof...(Args)));
    }
    // Formats into this string; an empty result leaves it null. False (string unchanged) for a null format.
    bool FormatV(const char16_t* format, std::span<const FormatArg> args);

    const char16_t* GetBuffer() const { return m_text; }
    int GetLength() const;
    bool IsEmpty() const { return !m_text || !m_text[0]; }
    bool IsNull() const { return !m_text; }
    int GetLastIndex() const { return GetLength() - 1; }

    int Compare(const char16_t* text) const;
    int Compare(const CWideString& other) const { return Compare(other.m_text); }
    int CompareNoCase(const char16_t* text) const;
    int CompareNoCase(const CWideString& other) const { return CompareNoCase(other.m_text); }
    bool operator==(const CWideString& other) const { return Compare(other) == 0; }
    bool operator==(const char16_t* text) const { return Compare(text) == 0; }
    bool operator!=(const CWideString& other) const { return m_text != other.m_text && Compare(other) != 0; }

    int Find(char16_t c, int start = 0) const;
    int Find(const char16_t* text, int start = 0) const;
    int ReverseFind(char16_t c) const;

    int ToInt() const;
    uint32_t ToUInt32() const;
    float ToFloat();
    double ToDouble();

    CWideString Right(int n) const;

    CWideString operator+(const CWideString& other) const;
    CWideString operator+(const char16_t* text) const;
    CWideString operator+(const char* text) const;
    CWideString operator+(char16_t c) const;
    CWideString& operator+=(const CWideString& other);
    CWideString& operator+=(const char16_t* text);
    CWideString& operator+=(char16_t c);

    void Replace(char16_t oldChar, char16_t newChar);
    int Replace(const char16_t* oldText, const char16_t* newText);
    int Delete(int index, int count);
    int Remove(const char16_t* text);
    void InsertChar(int position, char16_t c);
    void Insert(int position, const char16_t* text);
    int TrimLeft();
    int TrimRight();
    int Trim();
    int TrimRightBackslashes();
    int TruncateRight(int n);
    void PadRight(int n);
    void MakeUpper();

private:
    void Adopt(std::u16string_view text); // exact-length copy; replaces the old block
    CWideString& AssignBounded(const std::u16string& text, size_t width);

    char16_t* m_text = nullptr;
};

// The decimal separator that the number parser of this process expects (second character of 1.1 in "%g").
char16_t GetCrtDecimalSeparator();
