/*
 * Keeps a block of bytes with a separate count of those in use, and loads whole files into it. The
 * block may be larger than the count but must never be smaller, since reads and appends index the
 * block by the count. Sizing reserves zeroed room and leaves the count at 0, appending and
 * extending grow the block only when the room runs out, and shortening keeps the room. A failed
 * allocation is caught and shows as false, a null pointer, an error code or an empty buffer.
 */
#include "foundation/CByteBuffer.h"

#include "foundation/CWideString.h"
#include "foundation/ResultCodes.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <new>

CByteBuffer::CByteBuffer(const uint8_t* bytes, uint32_t n)
{
    if (n > 0 && bytes) {
        try {
            m_block.assign(bytes, bytes + n);
            m_length = n;
        } catch (const std::bad_alloc&) {
            m_block.clear();
        }
    }
}

CByteBuffer::CByteBuffer(const CByteBuffer& other)
{
    try {
        m_block = other.m_block;
        m_length = other.m_length;
    } catch (const std::bad_alloc&) {
        Free();
    }
}

CByteBuffer::CByteBuffer(CByteBuffer&& other) noexcept
    : m_block(std::move(other.m_block)), m_length(other.m_length)
{
    // The length was copied above, so the source can now be reset. Otherwise it would keep a count
    // for bytes it no longer holds.
    other.Free();
}

CByteBuffer& CByteBuffer::operator=(const CByteBuffer& other)
{
    if (this != &other) {
        // The old contents go first, so a failed copy leaves this buffer empty, not unchanged.
        Free();
        try {
            m_block = other.m_block;
            m_length = other.m_length;
        } catch (const std::bad_alloc&) {
            Free();
        }
    }
    return *this;
}

CByteBuffer& CByteBuffer::operator=(CByteBuffer&& other) noexcept
{
    if (this != &other) {
        m_block = std::move(other.m_block);
        m_length = other.m_length;
        other.Free();
    }
    return *this;
}

// The result is never null. An index past the end is clamped to the last byte, so index 9 in a
// buffer of 3 gives byte 2, and an empty buffer gives a shared zero byte. A pointer into the block
// lasts only until the block is reallocated or released.
const uint8_t* CByteBuffer::GetAt(uint32_t index) const
{
    static const uint8_t zero = 0;
    if (m_length == 0) {
        return &zero;
    }
    return &m_block[std::min(index, m_length - 1)];
}

bool CByteBuffer::SetSize(uint32_t n)
{
    Free();
    try {
        // Only the room is set up. The length stays 0 until bytes are stored.
        m_block.assign(n, 0);
        return true;
    } catch (const std::bad_alloc&) {
        Free();
        return false;
    }
}

bool CByteBuffer::Assign(const uint8_t* bytes, uint32_t n)
{
    if (n > 0 && !bytes) {
        return false;
    }
    if (m_block.size() < n) {
        // A source inside the old block must survive the reallocation.
        std::vector<uint8_t> copy;
        try {
            copy.assign(bytes, bytes + n);
        } catch (const std::bad_alloc&) {
            Free();
            return false;
        }
        m_block = std::move(copy);
        m_length = n;
        return true;
    }
    // Since the block holds at least n bytes here, an empty block means n is 0.
    if (m_block.empty()) {
        m_length = 0;
        return false;
    }
    if (n > 0) {
        // The source may overlap the block, which memmove allows and memcpy does not.
        std::memmove(m_block.data(), bytes, n);
    }
    // Clears what is left of the earlier contents: in a block of 8 with n = 3, bytes 3 to 7 become
    // zero.
    std::fill(m_block.begin() + n, m_block.end(), 0);
    m_length = n;
    return true;
}

bool CByteBuffer::Append(const uint8_t* bytes, uint32_t n)
{
    if (n == 0) {
        return true;
    }
    // Comparing with the remaining range avoids an overflowing sum: a length of 0xFFFFFFF0 plus
    // 0x20 would wrap to 0x10.
    if (!bytes || n > std::numeric_limits<uint32_t>::max() - m_length) {
        return false;
    }
    const uint32_t needed = m_length + n;
    if (needed > m_block.size()) {
        const uint8_t* begin = m_block.data();
        // Resizing can move the block and leave a source inside it dangling, so its offset is
        // noted and the pointer rebuilt afterwards. Appending a buffer to itself relies on this.
        const bool ownBytes = !m_block.empty() && bytes >= begin && bytes < begin + m_block.size();
        const size_t offset = ownBytes ? static_cast<size_t>(bytes - begin) : 0;
        try {
            m_block.resize(needed, 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (ownBytes) {
            bytes = m_block.data() + offset;
        }
    }
    std::memmove(m_block.data() + m_length, bytes, n);
    m_length = needed;
    return true;
}

bool CByteBuffer::Append(const CByteBuffer& other)
{
    if (other.m_length == 0) {
        return true;
    }
    return Append(other.m_block.data(), other.m_length);
}

// Lengthens the buffer by n and returns where the new bytes start, for the caller to fill. The
// pointer holds until the next reallocation. On failure the length is unchanged, and n = 0 on an
// empty block also gives null.
uint8_t* CByteBuffer::Extend(uint32_t n)
{
    if (n > std::numeric_limits<uint32_t>::max() - m_length) {
        return nullptr;
    }
    const uint32_t needed = m_length + n;
    if (needed > m_block.size()) {
        try {
            m_block.resize(needed, 0);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    if (m_block.empty()) {
        return nullptr;
    }
    uint8_t* first = m_block.data() + m_length;
    m_length = needed;
    return first;
}

void CByteBuffer::TruncateBy(uint32_t n)
{
    // Clamped so the unsigned length cannot wrap: taking 9 from 5 leaves 0.
    m_length -= std::min(n, m_length);
    std::fill(m_block.begin() + m_length, m_block.end(), 0);
}

void CByteBuffer::DropFront(uint32_t n)
{
    n = std::min(n, m_length);
    if (n == 0) {
        return;
    }
    // Moves the kept bytes down, then lets TruncateBy cut and clear the tail: 1 2 3 4 5 without
    // its first 2 becomes 3 4 5, followed by two zero bytes of room.
    std::memmove(m_block.data(), m_block.data() + n, m_length - n);
    TruncateBy(n);
}

void CByteBuffer::Free()
{
    // Swapping with a temporary gives the memory back, whereas clear() would keep the capacity.
    std::vector<uint8_t>().swap(m_block);
    m_length = 0;
}

uint32_t ReadFileToBuffer(const CWideString& path, CByteBuffer& buffer)
{
    namespace fs = std::filesystem;
    if (path.IsEmpty()) {
        return kInvalidArgument;
    }
    const fs::path file(path.ToUtf8());
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    if (error || !fs::exists(status) || fs::is_directory(status)) {
        return kInvalidArgument;
    }
    uint64_t size = 0;
    // Anything but a regular file, or one whose size cannot be read, keeps size 0 and ends as
    // kFailure below.
    if (fs::is_regular_file(status)) {
        size = fs::file_size(file, error);
        if (error) {
            size = 0;
        }
    }
    // Earlier returns leave the caller's buffer as it was. From here on its old contents are gone,
    // whatever the outcome.
    buffer.Free();
    if (size > kMaxReadFileSize) {
        return kOutOfMemory;
    }
    if (!buffer.SetSize(static_cast<uint32_t>(size))) {
        return kOutOfMemory;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        buffer.Free();
        return kFailure;
    }
    if (size == 0) {
        buffer.Free();
        return kFailure;
    }
    in.read(reinterpret_cast<char*>(buffer.m_block.data()), static_cast<std::streamsize>(size));
    // A file that shrank after its size was taken gives a short count and is refused whole.
    if (static_cast<uint64_t>(in.gcount()) != size) {
        buffer.Free();
        return kFailure;
    }
    // The read went straight into the block, so the length is set only now that every byte has
    // arrived.
    buffer.m_length = static_cast<uint32_t>(size);
    return kResultOk;
}
