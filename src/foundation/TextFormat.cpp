/*
 * Expands printf-style formats against a span of typed arguments instead of C varargs, so each
 * conversion can check the kind of its argument. A Formatter walks the format once, copies plain
 * characters, parses each conversion into a Spec and lets the matching Render function append the
 * result. Arguments are taken in order through one cursor, and a star width or precision uses one
 * up before the value does. A missing or unsuitable argument puts the bad-conversion text in the
 * output, and the walk goes on behind it.
 */
#include "foundation/TextFormat.h"

#include "foundation/CWideString.h"
#include "foundation/DecimalSign.h"
#include "foundation/TextColumns.h"
#include "foundation/TextConversion.h"

#include <algorithm>
#include <cstdio>
#include <string>

FormatArg::FormatArg(const CWideString& v) : FormatArg(v.GetBuffer()) {}

int64_t FormatArg::AsSigned() const
{
    // Floating values lose their fraction toward zero. Kinds without a case, pointers among them,
    // read the unsigned field, so values above the int64_t maximum come out negative.
    switch (m_kind) {
    case Kind::Signed: return m_signed;
    case Kind::Floating: return static_cast<int64_t>(m_floating);
    default: return static_cast<int64_t>(m_unsigned);
    }
}

uint64_t FormatArg::AsUnsigned() const
{
    switch (m_kind) {
    case Kind::Signed: return static_cast<uint64_t>(m_signed);
    // Goes through int64_t because converting a negative double straight to an unsigned type is
    // undefined; -1.0 becomes 0xFFFFFFFFFFFFFFFF.
    case Kind::Floating: return static_cast<uint64_t>(static_cast<int64_t>(m_floating));
    default: return m_unsigned;
    }
}

double FormatArg::AsDouble() const
{
    switch (m_kind) {
    case Kind::Signed: return static_cast<double>(m_signed);
    case Kind::Unsigned: return static_cast<double>(m_unsigned);
    default: return m_floating;
    }
}

std::u16string FormatArg::AsWideText() const
{
    if (m_kind == Kind::WideText) {
        // A length of npos marks zero-terminated text; any other length bounds the read, so that
        // text needs no terminator.
        return m_length == npos ? std::u16string(m_wide) : std::u16string(m_wide, m_length);
    }
    return Utf8ToUtf16(m_length == npos ? std::string_view(m_narrow) : std::string_view(m_narrow, m_length));
}

namespace {


enum class Size { Default, Char, Short, Long, LongLong };

// In width and precision, -1 means not given. It must stay distinct from 0, since "%.0f" and "%f"
// print differently.
struct Spec
{
    std::string flags;
    int width = -1;
    int precision = -1;
    Size size = Size::Default;
    char16_t conversion = 0;
};

class Formatter
{
public:
    Formatter(std::u16string_view format, std::span<const FormatArg> args, char16_t decimalSign)
        : m_format(format), m_args(args), m_decimalSign(decimalSign)
    {
    }

    // Moves the output out at the end, so a Formatter serves for one run. A lone "%" at the end of
    // the format falls through to Conversion, which writes the bad-conversion text.
    std::u16string Run()
    {
        while (m_pos < m_format.size()) {
            const char16_t c = m_format[m_pos++];
            if (c != u'%') {
                m_out.push_back(c);
            } else if (m_pos < m_format.size() && m_format[m_pos] == u'%') {
                m_out.push_back(u'%');
                ++m_pos;
            } else {
                Conversion();
            }
        }
        return std::move(m_out);
    }

private:
    const FormatArg* NextArg() { return m_next < m_args.size() ? &m_args[m_next++] : nullptr; }

    // Reads a star argument or digits, and leaves -1 when there is neither. False means that the
    // star had no integer argument.
    bool ParseCount(int& value)
    {
        if (m_pos < m_format.size() && m_format[m_pos] == u'*') {
            ++m_pos;
            const FormatArg* arg = NextArg();
            if (!arg || !arg->IsInteger()) {
                return false;
            }
            value = static_cast<int>(arg->AsSigned());
            return true;
        }
        value = 0;
        bool any = false;
        while (m_pos < m_format.size() && m_format[m_pos] >= u'0' && m_format[m_pos] <= u'9') {
            // The cap keeps a long digit run from overflowing int: after 100000 the next step
            // reaches at most 1000009 and is cut back to 100000.
            value = std::min(value * 10 + (m_format[m_pos] - u'0'), 100000);
            ++m_pos;
            any = true;
        }
        if (!any) {
            value = -1;
        }
        return true;
    }

    bool Match(std::u16string_view token)
    {
        if (m_format.substr(m_pos, token.size()) == token) {
            m_pos += token.size();
            return true;
        }
        return false;
    }

    void Conversion()
    {
        Spec spec;
        bool ok = true;
        // A leading 0 is taken here as a flag, so "%08d" gives flag 0 and width 8.
        while (m_pos < m_format.size() && std::u16string_view(u"-+ #0").find(m_format[m_pos]) != std::u16string_view::npos) {
            spec.flags.push_back(static_cast<char>(m_format[m_pos++]));
        }
        ok = ParseCount(spec.width) && ok;
        if (spec.width < -1) { // a negative "*" width means left-justified
            spec.flags.push_back('-');
            spec.width = -spec.width;
        }
        if (m_pos < m_format.size() && m_format[m_pos] == u'.') {
            ++m_pos;
            ok = ParseCount(spec.precision) && ok;
            // A point without digits means precision 0, as in C: "%.f" of 2.7 prints 3.
            if (spec.precision == -1) {
                spec.precision = 0;
            }
        }
        // Longer prefixes must be tried before their own beginnings. If "I" came before "I64",
        // "%I64d" would leave "64d" and take 6 as the conversion; "ll" and "l", "hh" and "h"
        // depend on the order in the same way.
        if (Match(u"I64") || Match(u"ll") || Match(u"j")) {
            spec.size = Size::LongLong;
        } else if (Match(u"I32")) {
            spec.size = Size::Long;
        } else if (Match(u"I") || Match(u"z") || Match(u"t")) {
            spec.size = Size::LongLong;
        } else if (Match(u"hh")) {
            spec.size = Size::Char;
        } else if (Match(u"h")) {
            spec.size = Size::Short;
        } else if (Match(u"l") || Match(u"w") || Match(u"L")) {
            spec.size = Size::Long;
        }
        if (m_pos >= m_format.size()) {
            m_out += kBadConversionText;
            return;
        }
        spec.conversion = m_format[m_pos++];
        // After a failed count Render is not called, so the value's argument stays for the next
        // conversion.
        if (!ok || !Render(spec)) {
            m_out += kBadConversionText;
        }
    }

    bool Render(const Spec& spec)
    {
        switch (spec.conversion) {
        case u'd': case u'i': return RenderInteger(spec, true);
        case u'u': case u'x': case u'X': case u'o': return RenderInteger(spec, false);
        case u'e': case u'E': case u'f': case u'F': case u'g': case u'G': case u'a': case u'A':
            return RenderFloating(spec);
        case u'c': case u'C': return RenderCharacter(spec);
        case u's': case u'S': return RenderText(spec);
        case u'p': return RenderPointer(spec);
        // An unknown conversion still uses up an argument, which keeps the later conversions
        // matched with theirs.
        default: NextArg(); return false;
        }
    }

    // Cuts the value to the size the format names, then prints it as 64 bits whatever that size
    // was. "%hhd" of 200 prints -56, and "%x" of -1 prints ffffffff, because the default size is
    // 32 bits.
    bool RenderInteger(const Spec& spec, bool isSigned)
    {
        const FormatArg* arg = NextArg();
        if (!arg || !arg->IsInteger()) {
            return false;
        }
        std::string cfmt = "%" + spec.flags + WidthPrecision(spec);
        if (isSigned) {
            int64_t v = arg->AsSigned();
            switch (spec.size) {
            case Size::Char: v = static_cast<int8_t>(v); break;
            case Size::Short: v = static_cast<int16_t>(v); break;
            case Size::LongLong: break;
            default: v = static_cast<int32_t>(v); break;
            }
            cfmt += "lld";
            Emit(cfmt, static_cast<long long>(v));
        } else {
            uint64_t v = arg->AsUnsigned();
            switch (spec.size) {
            case Size::Char: v = static_cast<uint8_t>(v); break;
            case Size::Short: v = static_cast<uint16_t>(v); break;
            case Size::LongLong: break;
            default: v = static_cast<uint32_t>(v); break;
            }
            cfmt += "ll";
            cfmt.push_back(static_cast<char>(spec.conversion));
            Emit(cfmt, static_cast<unsigned long long>(v));
        }
        return true;
    }

    bool RenderFloating(const Spec& spec)
    {
        const FormatArg* arg = NextArg();
        if (!arg || !arg->IsNumber()) {
            return false;
        }
        std::string cfmt = "%" + spec.flags + WidthPrecision(spec);
        cfmt.push_back(static_cast<char>(spec.conversion));
        // Marks where this number starts, so that the replacement below leaves periods in the
        // earlier output alone.
        const size_t first = m_out.size();
        Emit(cfmt, arg->AsDouble());
        // The C library always writes "." (LC_NUMERIC stays "C"); texts for people take the language's sign.
        if (m_decimalSign != u'.') {
            std::replace(m_out.begin() + static_cast<std::ptrdiff_t>(first), m_out.end(), u'.', m_decimalSign);
        }
        return true;
    }

    bool RenderCharacter(const Spec& spec)
    {
        const FormatArg* arg = NextArg();
        if (!arg || !arg->IsInteger()) {
            return false;
        }
        // "%C" and "%hc" keep the low byte, while "%c" keeps a whole UTF-16 unit: 0x0141 gives "A"
        // with the first two and U+0141 with the last.
        const auto code = static_cast<char16_t>(spec.conversion == u'C' || spec.size == Size::Short
                                                    ? static_cast<uint8_t>(arg->AsUnsigned())
                                                    : arg->AsUnsigned());
        Pad(std::u16string(1, code), spec);
        return true;
    }

    bool RenderText(const Spec& spec)
    {
        const FormatArg* arg = NextArg();
        if (!arg || !arg->IsText()) {
            return false;
        }
        std::u16string text = arg->IsNullText() ? std::u16string(u"(null)") : arg->AsWideText();
        // Precision counts UTF-16 units and cuts before the columns are measured. "%-6.2s" of
        // three ideographs keeps two, which take four columns, and adds two spaces.
        if (spec.precision >= 0 && static_cast<size_t>(spec.precision) < text.size()) {
            text.resize(spec.precision);
        }
        // A text's width counts the columns of a monospace face: a padded Japanese or Chinese label
        // lines up with the Latin ones of its column.
        Pad(text, spec, TextColumns(text));
        return true;
    }

    bool RenderPointer(const Spec& spec)
    {
        const FormatArg* arg = NextArg();
        if (!arg || arg->GetKind() != FormatArg::Kind::Pointer) {
            return false;
        }
        char digits[32];
        // Always 16 uppercase hex digits, whatever the precision; a larger width pads them
        // further.
        std::snprintf(digits, sizeof digits, "%016llX", static_cast<unsigned long long>(arg->AsUnsigned()));
        Pad(Utf8ToUtf16(digits), spec);
        return true;
    }

    static std::string WidthPrecision(const Spec& spec)
    {
        std::string s;
        if (spec.width >= 0) {
            s += std::to_string(spec.width);
        }
        if (spec.precision >= 0) {
            s += "." + std::to_string(spec.precision);
        }
        return s;
    }

    template <typename T>
    void Emit(const std::string& cfmt, T value)
    {
        // The first call measures and the second writes. The extra byte holds the terminator and
        // is cut off again. A length of 0 is valid output, as for "%.0d" of 0, and appends
        // nothing.
        const int n = std::snprintf(nullptr, 0, cfmt.c_str(), value);
        if (n <= 0) {
            return;
        }
        std::string buffer(static_cast<size_t>(n) + 1, '\0');
        std::snprintf(buffer.data(), buffer.size(), cfmt.c_str(), value);
        buffer.resize(static_cast<size_t>(n));
        for (char c : buffer) {
            // The cast stops a char above 0x7F from being sign-extended into a 0xFFxx unit.
            m_out.push_back(static_cast<unsigned char>(c));
        }
    }

    void Pad(const std::u16string& text, const Spec& spec) { Pad(text, spec, text.size()); }
    // Fills up to the width and never shortens the text: width 6 with 4 columns adds 2, width 3
    // adds none. Left-justified text gets spaces behind it even when the 0 flag is set.
    void Pad(const std::u16string& text, const Spec& spec, size_t columns)
    {
        const size_t width = spec.width > 0 ? static_cast<size_t>(spec.width) : 0;
        const size_t fill = width > columns ? width - columns : 0;
        const bool left = spec.flags.find('-') != std::string::npos;
        if (!left) {
            m_out.append(fill, spec.flags.find('0') != std::string::npos ? u'0' : u' ');
        }
        m_out += text;
        if (left) {
            m_out.append(fill, u' ');
        }
    }

    // The format and arguments are views, so the caller's data must outlive the run.
    std::u16string_view m_format;
    std::span<const FormatArg> m_args;
    char16_t m_decimalSign;
    size_t m_pos = 0;
    size_t m_next = 0;
    std::u16string m_out;
};

} // namespace

std::u16string FormatText(std::u16string_view format, std::span<const FormatArg> args)
{
    // The decimal sign is fetched on each call, so a changed sign shows in the next text.
    return Formatter(format, args, GetCrtDecimalSeparator()).Run();
}

std::u16string FormatDataText(std::u16string_view format, std::span<const FormatArg> args)
{
    // The fixed period keeps this output the same whatever decimal sign is set.
    return Formatter(format, args, u'.').Run();
}

std::string FormatNarrowText(std::string_view format, std::span<const FormatArg> args)
{
    // Formats as UTF-16, so widths count columns and not UTF-8 bytes, and floating values take the
    // same decimal sign as FormatText.
    return Utf16ToUtf8(FormatText(Utf8ToUtf16(format), args));
}
