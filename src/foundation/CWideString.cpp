/*
 * Implements a UTF-16 string that owns one zero-terminated block or none, with helpers for
 * duplicating text, folding case and choosing the decimal sign. A null m_text (no text) and an
 * empty block are different states: Compare tells them apart, Clear gives the first and SetEmpty
 * the second. Edits that can change the length build the new text apart and hand it to Adopt or
 * move it in, which frees the old block and invalidates pointers into it; the single-character
 * Replace and MakeUpper write in place instead.
 */
#include "foundation/CWideString.h"

#include "foundation/CaseFolding.h"
#include "foundation/DecimalSign.h"
#include "foundation/TextConversion.h"
#include "foundation/UserLocale.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <cwctype>

namespace {

// Adds the terminator, so an empty view gives a one-unit block holding only 0, never null.
// WideStrDup and Adopt rely on this to keep empty text apart from no text.
std::unique_ptr<char16_t[]> DupView(std::u16string_view text)
{
    auto block = std::make_unique<char16_t[]>(text.size() + 1);
    std::copy(text.begin(), text.end(), block.get());
    block[text.size()] = 0;
    return block;
}

std::u16string_view ViewOf(const char16_t* text)
{
    return text ? std::u16string_view(text) : std::u16string_view();
}

} // namespace

// Folds one UTF-16 unit by the C library's current locale. The length of a text never changes, and
// a character held as a surrogate pair is not folded as a whole.
char16_t FoldCase(char16_t c)
{
    return static_cast<char16_t>(std::towlower(static_cast<wint_t>(c)));
}

std::u16string FoldedCase(std::u16string_view text)
{
    std::u16string folded(text);
    for (char16_t& c : folded) {
        c = FoldCase(c);
    }
    return folded;
}

std::unique_ptr<char16_t[]> AnsiToWideDup(const char* text)
{
    // Empty text gives null here and in WideToAnsiDup, unlike WideStrDup, which returns an empty
    // block for it.
    if (!text || !*text) {
        return nullptr;
    }
    return DupView(Utf8ToUtf16(text));
}

std::unique_ptr<char[]> WideToAnsiDup(const char16_t* text)
{
    if (!text || !*text) {
        return nullptr;
    }
    const std::string narrow = Utf16ToUtf8(text);
    auto block = std::make_unique<char[]>(narrow.size() + 1);
    std::memcpy(block.get(), narrow.c_str(), narrow.size() + 1);
    return block;
}

std::unique_ptr<char16_t[]> WideStrDup(const char16_t* text)
{
    return text ? DupView(text) : nullptr;
}

std::unique_ptr<char16_t[]> WideStrConcatDup(const char16_t* a, const char16_t* b)
{
    // Null counts as empty on either side, so even two nulls give a block, and operator+ never
    // yields a string without text.
    std::u16string joined(ViewOf(a));
    joined += ViewOf(b);
    return DupView(joined);
}

namespace {
std::atomic<char16_t> g_crtDecimalSeparator{u'.'};
// Set by ScopedThreadDecimalSign; 0 when this thread uses the language's sign.
thread_local char16_t t_threadDecimalSign = 0;
} // namespace

char16_t GetCrtDecimalSeparator()
{
    return t_threadDecimalSign != 0 ? t_threadDecimalSign : g_crtDecimalSeparator.load(std::memory_order_relaxed);
}

// The sign set before is kept, so scopes nest: inside a scope with u',' one with u'.' hands u','
// back when it ends. A sign of 0 turns the override off for the scope. The object must be
// destroyed on the thread that made it.
ScopedThreadDecimalSign::ScopedThreadDecimalSign(char16_t sign) : m_previous(t_threadDecimalSign)
{
    t_threadDecimalSign = sign;
}

ScopedThreadDecimalSign::~ScopedThreadDecimalSign()
{
    t_threadDecimalSign = m_previous;
}

void SetCrtDecimalSeparator(char16_t sign)
{
    g_crtDecimalSeparator.store(sign, std::memory_order_relaxed);
}

CWideString::CWideString(const char16_t* text)
{
    if (text) {
        Adopt(text);
    }
}

CWideString::CWideString(std::u16string_view text)
{
    Adopt(text);
}

CWideString::CWideString(const CWideString& other) : CWideString(other.m_text) {}

CWideString::CWideString(CWideString&& other) noexcept : m_text(other.m_text)
{
    other.m_text = nullptr;
}

CWideString::~CWideString()
{
    Clear();
}

CWideString& CWideString::operator=(const CWideString& other)
{
    return *this = other.m_text;
}

CWideString& CWideString::operator=(CWideString&& other) noexcept
{
    if (this != &other) {
        Clear();
        m_text = other.m_text;
        other.m_text = nullptr;
    }
    return *this;
}

CWideString& CWideString::operator=(const char16_t* text)
{
    if (text == m_text) {
        return *this;
    }
    if (!text) {
        Clear();
    } else {
        Adopt(text);
    }
    return *this;
}

CWideString CWideString::FromUtf8(std::string_view text)
{
    return CWideString(std::u16string_view(Utf8ToUtf16(text)));
}

std::string CWideString::ToUtf8() const
{
    return Utf16ToUtf8(View());
}

void CWideString::Adopt(std::u16string_view text)
{
    // Copied before the old block is freed, because callers such as TrimLeft pass a view into this
    // very block. A failed allocation also leaves the old text in place.
    char16_t* block = DupView(text).release();
    delete[] m_text;
    m_text = block;
}

void CWideString::AssignLeft(const char16_t* text, uint32_t n)
{
    if (!text) {
        Clear();
        return;
    }
    const std::u16string_view view(text);
    Adopt(view.substr(0, std::min<size_t>(n, view.size())));
}

void CWideString::SetEmpty()
{
    Adopt(u"");
}

void CWideString::Clear()
{
    delete[] m_text;
    m_text = nullptr;
}

CWideString& CWideString::AssignBounded(const std::u16string& text, size_t width)
{
    // The width includes the terminator: FromShort allows 10, and "-32768" needs 7. Text that does
    // not fit is not cut; the string is left without text.
    if (text.size() + 1 > width) {
        Clear();
    } else {
        Adopt(text);
    }
    return *this;
}

CWideString& CWideString::FromChar(char c)
{
    return AssignBounded(FormatTextOf(u"%C", static_cast<unsigned char>(c)), 4);
}

CWideString& CWideString::FromWChar(char16_t c)
{
    return AssignBounded(FormatTextOf(u"%c", c), 2);
}

CWideString& CWideString::FromShort(int16_t v)
{
    return AssignBounded(FormatTextOf(u"%d", v), 10);
}

CWideString& CWideString::FromLong(int32_t v)
{
    return AssignBounded(FormatTextOf(u"%d", v), 15);
}

CWideString& CWideString::FromUShort(uint16_t v)
{
    return AssignBounded(FormatTextOf(u"%u", v), 10);
}

CWideString& CWideString::FromULong(uint32_t v)
{
    return AssignBounded(FormatTextOf(u"%u", v), 15);
}

CWideString& CWideString::FromFloat(float v)
{
    // A positive value fits with up to 17 digits before the decimal sign (17 + 1 + 6 + 1 = 25); a
    // longer one clears the string. FromDouble has room for 36 in the same way.
    return AssignBounded(FormatTextOf(u"%.6f", v), 25);
}

CWideString& CWideString::FromDouble(double v)
{
    return AssignBounded(FormatTextOf(u"%.12f", v), 50);
}

CWideString& CWideString::FormatFloatList(const CDynArray<float>& values)
{
    std::u16string text;
    for (uint32_t i = 0; i < values.GetCount(); ++i) {
        // The separator goes between values only, so {1, 2} gives "1;2"; an empty list leaves no
        // text.
        if (i > 0) {
            text += u';';
        }
        text += FormatTextOf(u"%g", static_cast<double>(values[i]));
    }
    *this = text.empty() ? CWideString() : CWideString(std::u16string_view(text));
    return *this;
}

CWideString& CWideString::FromSystemTime(const SYSTEMTIME& t)
{
    // Only upper bounds are tested, so a zero month or day passes. The text then has 17
    // characters, as a short year is padded with blanks: 5 March 2024, 07:08:09.010 gives
    // "20240305070809010".
    if (t.wYear >= 10000 || t.wMonth > 12 || t.wDay > 31 || t.wHour > 23 || t.wMinute > 59 || t.wSecond > 59 ||
        t.wMilliseconds > 999) {
        Clear();
        return *this;
    }
    return AssignBounded(FormatTextOf(u"%4d%02d%02d%02d%02d%02d%03d", t.wYear, t.wMonth, t.wDay, t.wHour,
                                      t.wMinute, t.wSecond, t.wMilliseconds),
                         25);
}

CWideString& CWideString::FromGuid(const GUID& g)
{
    Adopt(FormatTextOf(u"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                       g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                       g.Data4[7]));
    return *this;
}

CWideString CWideString::UIntToString(uint32_t v)
{
    CWideString s;
    s.FromULong(v);
    return s;
}

bool CWideString::FormatV(const char16_t* format, std::span<const FormatArg> args)
{
    // A null format leaves the text as it was and is the only case that returns false; an empty
    // result clears the string.
    if (!format) {
        return false;
    }
    const std::u16string text = FormatText(format, args);
    if (text.empty()) {
        Clear();
    } else {
        Adopt(text);
    }
    return true;
}

int CWideString::GetLength() const
{
    return static_cast<int>(WideLength(m_text));
}

int CWideString::Compare(const char16_t* text) const
{
    if (!m_text || !text) {
        // No text sorts before any text, even an empty one, and two strings without text are
        // equal.
        return (m_text ? 1 : 0) - (text ? 1 : 0);
    }
    const int c = ViewOf(m_text).compare(ViewOf(text));
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int CWideString::CompareNoCase(const char16_t* text) const
{
    if (!m_text || !text) {
        return (m_text ? 1 : 0) - (text ? 1 : 0);
    }
    const std::u16string_view a(m_text), b(text);
    const size_t shorter = std::min(a.size(), b.size());
    for (size_t i = 0; i < shorter; ++i) {
        // The result is the distance of the folded units, so only its sign is meaningful: "c"
        // against "A" gives 2. When one text is the start of the other, the shorter sorts first.
        const int diff = static_cast<int>(FoldCase(a[i])) - static_cast<int>(FoldCase(b[i]));
        if (diff != 0) {
            return diff;
        }
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

int CWideString::Find(char16_t c, int start) const
{
    if (!m_text || start < 0 || start >= GetLength()) {
        return -1;
    }
    const size_t at = View().find(c, static_cast<size_t>(start));
    return at == std::u16string_view::npos ? -1 : static_cast<int>(at);
}

int CWideString::Find(const char16_t* text, int start) const
{
    if (!m_text || !text || start < 0 || start >= GetLength()) {
        return -1;
    }
    // An empty search text is found at start itself.
    const size_t at = View().find(text, static_cast<size_t>(start));
    return at == std::u16string_view::npos ? -1 : static_cast<int>(at);
}

int CWideString::ReverseFind(char16_t c) const
{
    const size_t at = View().rfind(c);
    return at == std::u16string_view::npos ? -1 : static_cast<int>(at);
}

namespace {

// Leading blanks, an optional sign, then decimal digits up to the first other character.
int64_t ParseDecimal(std::u16string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    uint64_t value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        // Sticks at UINT64_MAX once another digit could overflow; the limit below then brings it
        // into range.
        value = value > (UINT64_MAX - 9) / 10 ? UINT64_MAX : value * 10 + (text[i] - u'0');
    }
    // The negative range reaches one further, to 2^63, so INT64_MIN can be read. Negating as
    // unsigned avoids signed overflow.
    const uint64_t limit = negative ? static_cast<uint64_t>(INT64_MAX) + 1 : static_cast<uint64_t>(INT64_MAX);
    value = std::min(value, limit);
    return negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
}

// When the text lacks the language's decimal sign but holds the user's one exactly once, swap it in.
void NormaliseDecimalSeparator(std::u16string& text)
{
    // With '.' as the language's sign and ',' as the user's, "3,5" becomes "3.5", while "1.234,5"
    // and "1,234,567" are left alone: the first already has the language's sign, the second has
    // two of the user's.
    const char16_t crt = GetCrtDecimalSeparator();
    if (text.find(crt) != std::u16string::npos) {
        return;
    }
    const char16_t user = GetUserDecimalSeparator();
    const size_t first = text.find(user);
    if (first != std::u16string::npos && text.find(user, first + 1) == std::u16string::npos) {
        text[first] = crt;
    }
}

} // namespace

int CWideString::ToInt() const
{
    // Keeps the low 32 bits of the parsed value: "4294967297" gives 1.
    return m_text ? static_cast<int>(ParseDecimal(View())) : 0;
}

uint32_t CWideString::ToUInt32() const
{
    if (!m_text) {
        return 0;
    }
    const int64_t value = ParseDecimal(View());
    // Large values stop at 0xFFFFFFFF, but negative ones wrap: "-1" also gives 0xFFFFFFFF.
    return value >= (int64_t{1} << 32) ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
}

double CWideString::ToDouble()
{
    if (!m_text) {
        return 0.0;
    }
    std::u16string text(View());
    NormaliseDecimalSeparator(text);
    // The swapped sign is stored back, which is why this method is not const. The later
    // replacement by "." touches only the local copy.
    if (text != View()) {
        Adopt(text);
    }
    // The C library reads "." only (LC_NUMERIC stays "C").
    std::replace(text.begin(), text.end(), GetCrtDecimalSeparator(), u'.');
    return std::strtod(Utf16ToUtf8(text).c_str(), nullptr);
}

float CWideString::ToFloat()
{
    return static_cast<float>(ToDouble());
}

CWideString CWideString::Right(int n) const
{
    if (!m_text || n <= 0) {
        return CWideString(u"");
    }
    const std::u16string_view view = View();
    return CWideString(view.substr(view.size() - std::min<size_t>(n, view.size())));
}

CWideString CWideString::operator+(const CWideString& other) const
{
    return *this + other.m_text;
}

CWideString CWideString::operator+(const char16_t* text) const
{
    CWideString joined;
    joined.m_text = WideStrConcatDup(m_text, text).release();
    return joined;
}

CWideString CWideString::operator+(const char* text) const
{
    return *this + AnsiToWideDup(text).get();
}

CWideString CWideString::operator+(char16_t c) const
{
    const char16_t one[2] = {c, 0};
    return *this + one;
}

CWideString& CWideString::operator+=(const CWideString& other)
{
    return *this += other.m_text;
}

CWideString& CWideString::operator+=(const char16_t* text)
{
    // Appending nothing must not go through operator+, which would turn a string without text into
    // an empty one.
    if (text && *text) {
        *this = *this + text;
    }
    return *this;
}

CWideString& CWideString::operator+=(char16_t c)
{
    const char16_t one[2] = {c, 0};
    return *this += one;
}

void CWideString::Replace(char16_t oldChar, char16_t newChar)
{
    for (char16_t* p = m_text; p && *p; ++p) {
        if (*p == oldChar) {
            *p = newChar;
        }
    }
}

int CWideString::Replace(const char16_t* oldText, const char16_t* newText)
{
    const std::u16string_view from = ViewOf(oldText), to = ViewOf(newText);
    if (from.empty() || from == to || !m_text) {
        return 0;
    }
    std::u16string text(View());
    int count = 0;
    size_t at = text.find(from);
    while (at != std::u16string::npos) {
        text.replace(at, from.size(), to);
        ++count;
        // The search resumes behind the inserted text, so replacing "a" by "aa" comes to an end:
        // "aba" becomes "aabaa" with count 2.
        const size_t next = at + to.size();
        if (next >= text.size()) {
            break;
        }
        at = text.find(from, next);
    }
    if (text.empty()) {
        Clear();
    } else {
        Adopt(text);
    }
    return count;
}

int CWideString::Delete(int index, int count)
{
    const int length = GetLength();
    if (length == 0 || index < 0 || index > length || count <= 0) {
        return 0;
    }
    std::u16string text(View());
    text.erase(static_cast<size_t>(index), static_cast<size_t>(count));
    Adopt(text);
    return count;
}

int CWideString::Remove(const char16_t* text)
{
    const std::u16string_view what = ViewOf(text);
    if (what.empty() || IsEmpty()) {
        return 0;
    }
    if (View() == what) {
        Clear();
        return 1;
    }
    std::u16string current(View());
    int count = 0;
    // Each search starts again from the front, so matches formed when the rest closes up are
    // removed too: taking "ab" out of "aabb" leaves "ab" and then nothing, with count 2. Replace
    // with an empty new text would stop after the first.
    for (size_t at = current.find(what); at != std::u16string::npos; at = current.find(what)) {
        current.erase(at, what.size());
        ++count;
    }
    if (count > 0) {
        Adopt(current);
    }
    return count;
}

void CWideString::InsertChar(int position, char16_t c)
{
    const char16_t one[2] = {c, 0};
    Insert(position, one);
}

void CWideString::Insert(int position, const char16_t* text)
{
    std::u16string current(View());
    // Out-of-range positions are moved to the nearest end: -3 becomes 0, and 99 in "abc" becomes
    // 3.
    const size_t at = position < 0 ? 0 : std::min<size_t>(static_cast<size_t>(position), current.size());
    current.insert(at, ViewOf(text));
    Adopt(current);
}

int CWideString::TrimLeft()
{
    const std::u16string_view view = View();
    size_t n = 0;
    // Everything up to 32 counts as blank, control characters included; a no-break space (160)
    // stays.
    while (n < view.size() && view[n] <= 32) {
        ++n;
    }
    if (n > 0) {
        Adopt(view.substr(n));
    }
    return static_cast<int>(n);
}

int CWideString::TrimRight()
{
    const std::u16string_view view = View();
    size_t keep = view.size();
    while (keep > 0 && view[keep - 1] <= 32) {
        --keep;
    }
    const size_t removed = view.size() - keep;
    if (removed > 0) {
        Adopt(view.substr(0, keep));
    }
    return static_cast<int>(removed);
}

int CWideString::Trim()
{
    const int left = TrimLeft();
    // A text of blanks only is used up by TrimLeft, so nothing is counted twice: three blanks
    // return 3 + 0.
    return left + TrimRight();
}

int CWideString::TrimRightBackslashes()
{
    const std::u16string_view view = View();
    size_t keep = view.size();
    while (keep > 0 && view[keep - 1] == u'\\') {
        --keep;
    }
    const size_t removed = view.size() - keep;
    if (removed > 0) {
        Adopt(view.substr(0, keep));
    }
    return static_cast<int>(removed);
}

int CWideString::TruncateRight(int n)
{
    const int length = GetLength();
    if (n <= 0) {
        return 0;
    }
    // Cutting more than there is leaves no text, while cutting exactly the length leaves an empty
    // one; both return the length.
    if (n > length) {
        Clear();
        return length;
    }
    Adopt(View().substr(0, static_cast<size_t>(length - n)));
    return n;
}

void CWideString::PadRight(int n)
{
    const int length = GetLength();
    // n is the wanted total length, not the number of blanks: "ab" with 5 gets three.
    if (length < n) {
        std::u16string text(View());
        text.append(static_cast<size_t>(n - length), u' ');
        Adopt(text);
    }
}

void CWideString::MakeUpper()
{
    // Each unit maps to one unit by the C library's current locale, so a letter whose capital form
    // needs two cannot be expanded.
    for (char16_t* p = m_text; p && *p; ++p) {
        *p = static_cast<char16_t>(std::towupper(static_cast<wint_t>(*p)));
    }
}
