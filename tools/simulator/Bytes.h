#pragma once
// Big-endian byte helpers: everything the instrument stores or sends is high byte first,
// 32-bit values as two words with the high word first.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace velsim {

using Bytes = std::vector<uint8_t>;

class ByteWriter
{
public:
    explicit ByteWriter(Bytes& out) : m_out(out) {}

    void U8(uint8_t v) { m_out.push_back(v); }
    void U16(uint16_t v)
    {
        m_out.push_back(static_cast<uint8_t>(v >> 8));
        m_out.push_back(static_cast<uint8_t>(v));
    }
    void U32(uint32_t v)
    {
        U16(static_cast<uint16_t>(v >> 16));
        U16(static_cast<uint16_t>(v));
    }
    void F32(float v)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        U32(bits);
    }
    void F64(double v)
    {
        uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        U32(static_cast<uint32_t>(bits >> 32));
        U32(static_cast<uint32_t>(bits));
    }
    void Raw(const Bytes& b) { m_out.insert(m_out.end(), b.begin(), b.end()); }
    void Raw(const uint8_t* p, size_t n) { m_out.insert(m_out.end(), p, p + n); }
    // A fixed text field: the first `chars` UTF-16 units, zero padded.
    void FixedText(const std::u16string& text, size_t chars)
    {
        for (size_t i = 0; i < chars; ++i) {
            U16(i < text.size() ? static_cast<uint16_t>(text[i]) : 0);
        }
    }
    void Text(const std::u16string& text)
    {
        for (char16_t c : text) {
            U16(static_cast<uint16_t>(c));
        }
    }

private:
    Bytes& m_out;
};

// Reads fields in order; any read past the end sets Failed() and yields zeros.
class ByteReader
{
public:
    ByteReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    explicit ByteReader(const Bytes& b) : ByteReader(b.data(), b.size()) {}

    bool Failed() const { return m_failed; }
    size_t Position() const { return m_pos; }
    size_t Remaining() const { return m_pos <= m_size ? m_size - m_pos : 0; }
    void Skip(size_t n) { Take(n); }

    uint8_t U8()
    {
        const uint8_t* p = Take(1);
        return p ? p[0] : 0;
    }
    uint16_t U16()
    {
        const uint8_t* p = Take(2);
        return p ? static_cast<uint16_t>(p[0] << 8 | p[1]) : 0;
    }
    uint32_t U32()
    {
        uint32_t hi = U16();
        return hi << 16 | U16();
    }
    float F32()
    {
        uint32_t bits = U32();
        float v = 0;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    double F64()
    {
        uint64_t hi = U32();
        uint64_t bits = hi << 32 | U32();
        double v = 0;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    Bytes Raw(size_t n)
    {
        const uint8_t* p = Take(n);
        return p ? Bytes(p, p + n) : Bytes();
    }
    // A fixed text field of `chars` units; the text ends at the first zero.
    std::u16string FixedText(size_t chars)
    {
        std::u16string s;
        bool ended = false;
        for (size_t i = 0; i < chars; ++i) {
            char16_t c = static_cast<char16_t>(U16());
            if (c == 0) {
                ended = true;
            }
            if (!ended) {
                s.push_back(c);
            }
        }
        return s;
    }
    std::u16string Text(size_t chars)
    {
        std::u16string s;
        for (size_t i = 0; i < chars; ++i) {
            s.push_back(static_cast<char16_t>(U16()));
        }
        return s;
    }

private:
    const uint8_t* Take(size_t n)
    {
        if (m_failed || n > Remaining()) {
            m_failed = true;
            return nullptr;
        }
        const uint8_t* p = m_data + m_pos;
        m_pos += n;
        return p;
    }

    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_failed = false;
};

inline uint16_t GetU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}
inline uint32_t GetU32(const uint8_t* p)
{
    return uint32_t(GetU16(p)) << 16 | GetU16(p + 2);
}

// UTF-8 from description files and command lines to the instrument's UTF-16 and back.
std::u16string Utf8ToUtf16(const std::string& s);
std::string Utf16ToUtf8(const std::u16string& s);

} // namespace velsim
