#pragma once
// The one printf-style formatter of the program. Formats come from code, text tables and the user's
// override files, so arguments are typed and a conversion never reads what was not given: a conversion
// without a fitting argument renders as kBadConversionText and formatting goes on.
//
// Conventions (wide formats, as the stored texts use them): "%s" and "%S" take any text ("%S" was the
// narrow one; both accept either kind here), "%c"/"%C" a character code, "%d %i %u %x %X %o" integers with
// the size prefixes h, hh, l (32 bits), ll, I64, I32, I, z, j, t; "%e %E %f %F %g %G %a %A" floating point,
// "%p" a pointer, "%%". Flags - + blank # 0, width and precision (numbers or "*" taking an integer argument).
// "%n" is never honoured.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

class CWideString;

class FormatArg
{
public:
    enum class Kind { Signed, Unsigned, Floating, WideText, NarrowText, Pointer };

    FormatArg(bool v) : m_kind(Kind::Signed), m_signed(v ? 1 : 0) {}
    FormatArg(char v) : m_kind(Kind::Signed), m_signed(static_cast<unsigned char>(v)) {}
    FormatArg(signed char v) : m_kind(Kind::Signed), m_signed(v) {}
    FormatArg(unsigned char v) : m_kind(Kind::Unsigned), m_unsigned(v) {}
    FormatArg(char16_t v) : m_kind(Kind::Unsigned), m_unsigned(v) {}
    FormatArg(short v) : m_kind(Kind::Signed), m_signed(v) {}
    FormatArg(unsigned short v) : m_kind(Kind::Unsigned), m_unsigned(v) {}
    FormatArg(int v) : m_kind(Kind::Signed), m_signed(v) {}
    FormatArg(unsigned v) : m_kind(Kind::Unsigned), m_unsigned(v) {}
    FormatArg(long v) : m_kind(Kind::Signed), m_signed(v) {}
    FormatArg(unsigned long v) : m_kind(Kind::Unsigned), m_unsigned(v) {}
    FormatArg(long long v) : m_kind(Kind::Signed), m_signed(v) {}
    FormatArg(unsigned long long v) : m_kind(Kind::Unsigned), m_unsigned(v) {}
    FormatArg(float v) : m_kind(Kind::Floating), m_floating(v) {}
    FormatArg(double v) : m_kind(Kind::Floating), m_floating(v) {}
    FormatArg(const char16_t* v) : m_kind(Kind::WideText), m_wide(v), m_length(npos) {}
    FormatArg(std::u16string_view v) : m_kind(Kind::WideText), m_wide(v.data()), m_length(v.size()) {}
    FormatArg(const std::u16string& v) : FormatArg(std::u16string_view(v)) {}
    FormatArg(const CWideString& v);
    FormatArg(const char* v) : m_kind(Kind::NarrowText), m_narrow(v), m_length(npos) {}
    FormatArg(std::string_view v) : m_kind(Kind::NarrowText), m_narrow(v.data()), m_length(v.size()) {}
    FormatArg(const std::string& v) : FormatArg(std::string_view(v)) {}
    FormatArg(const void* v) : m_kind(Kind::Pointer), m_unsigned(reinterpret_cast<uintptr_t>(v)) {}

    Kind GetKind() const { return m_kind; }
    bool IsInteger() const { return m_kind == Kind::Signed || m_kind == Kind::Unsigned; }
    bool IsNumber() const { return IsInteger() || m_kind == Kind::Floating; }
    bool IsText() const { return m_kind == Kind::WideText || m_kind == Kind::NarrowText; }

    int64_t AsSigned() const;
    uint64_t AsUnsigned() const;
    double AsDouble() const;
    bool IsNullText() const { return m_kind == Kind::WideText ? !m_wide : !m_narrow; }
    // The text as UTF-16; only for text arguments that are not null.
    std::u16string AsWideText() const;

private:
    static constexpr size_t npos = static_cast<size_t>(-1);

    Kind m_kind;
    union {
        int64_t m_signed;
        uint64_t m_unsigned;
        double m_floating;
        const char16_t* m_wide;
        const char* m_narrow;
    };
    size_t m_length = 0; // of a text; npos: zero-terminated
};

inline constexpr char16_t kBadConversionText[] = u"<?>";

// Formats a UTF-16 format with the given arguments. The result has no length limit.
std::u16string FormatText(std::u16string_view format, std::span<const FormatArg> args);

template <typename... Args>
std::u16string FormatTextOf(std::u16string_view format, const Args&... args)
{
    const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
    return FormatText(format, std::span<const FormatArg>(list, sizeof...(Args)));
}

// The same conventions for a UTF-8 format; the result is UTF-8.
std::string FormatNarrowText(std::string_view format, std::span<const FormatArg> args);

template <typename... Args>
std::string FormatNarrowTextOf(std::string_view format, const Args&... args)
{
    const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
    return FormatNarrowText(format, std::span<const FormatArg>(list, sizeof...(Args)));
}
