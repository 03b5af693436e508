#pragma once
// The bytes of an export waiting to be written. A data line is put together from many short pieces:
// each one takes its room once and is copied in, without the length checks and terminator of a string
// for every character.

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

class ExportBytes
{
public:
    // At least n bytes of room after the end, to be written and then kept with Keep.
    char* Room(size_t n)
    {
        if (m_capacity - m_size < n) {
            Reserve(m_size + n);
        }
        return m_data.get() + m_size;
    }
    // The bytes up to end, written into the room, now belong to the content.
    void Keep(const char* end) { m_size = static_cast<size_t>(end - m_data.get()); }

    void Append(std::string_view bytes)
    {
        if (bytes.empty()) {
            return;
        }
        char* at = Room(bytes.size());
        std::memcpy(at, bytes.data(), bytes.size());
        m_size += bytes.size();
    }
    void Append(size_t n, char byte)
    {
        char* at = Room(n);
        std::memset(at, byte, n);
        m_size += n;
    }

    // Room for capacity bytes in all, the content kept.
    void Reserve(size_t capacity)
    {
        if (capacity <= m_capacity) {
            return;
        }
        const size_t grown = capacity > 2 * m_capacity ? capacity : 2 * m_capacity;
        std::unique_ptr<char[]> data(new char[grown]);
        if (m_size > 0) {
            std::memcpy(data.get(), m_data.get(), m_size);
        }
        m_data = std::move(data);
        m_capacity = grown;
    }

    const char* Data() const { return m_data.get(); }
    size_t Size() const { return m_size; }
    bool Empty() const { return m_size == 0; }
    void Clear() { m_size = 0; }

private:
    std::unique_ptr<char[]> m_data;
    size_t m_size = 0;
    size_t m_capacity = 0;
};
