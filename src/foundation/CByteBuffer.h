#pragma once
// A growable run of bytes (frames, register blocks, device files, log blocks). The block has a
// capacity and a used length; bytes past the length are kept zero. Every operation that can fail to
// allocate reports it and leaves the buffer usable; nothing throws.

#include <cstdint>
#include <vector>

class CWideString;

class CByteBuffer
{
public:
    CByteBuffer() = default;
    CByteBuffer(const uint8_t* bytes, uint32_t n);
    CByteBuffer(const CByteBuffer& other);
    CByteBuffer(CByteBuffer&& other) noexcept;
    CByteBuffer& operator=(const CByteBuffer& other);
    CByteBuffer& operator=(CByteBuffer&& other) noexcept;
    ~CByteBuffer() = default;

    uint32_t GetLength() const { return m_length; }
    uint32_t GetCapacity() const { return static_cast<uint32_t>(m_block.size()); }
    bool IsEmpty() const { return m_length == 0; }

    // The block, or null when there is none.
    uint8_t* GetData() { return m_block.empty() ? nullptr : m_block.data(); }
    const uint8_t* GetData() const { return m_block.empty() ? nullptr : m_block.data(); }

    // Byte min(index, length - 1); a zero byte for an empty buffer. Never null.
    const uint8_t* GetAt(uint32_t index) const;

    // Discards the contents and makes a zeroed block of n bytes (length 0).
    bool SetSize(uint32_t n);
    // Replaces the contents with n bytes; reallocates only when the block is too small. False when
    // there is no block afterwards (failed allocation, or n = 0 on a buffer without one).
    bool Assign(const uint8_t* bytes, uint32_t n);
    // Appends n bytes (which may lie in this buffer's own block). False, with the buffer unchanged,
    // when the block cannot grow or the length would pass the 32-bit range.
    bool Append(const uint8_t* bytes, uint32_t n);
    bool Append(const CByteBuffer& other);
    // Lengthens by n zero bytes and returns the first of them, for a caller that fills them in place
    // (a file read straight into the buffer). Null, with the buffer unchanged, when the block cannot
    // grow or the length would pass the 32-bit range.
    uint8_t* Extend(uint32_t n);
    // Shortens by min(n, length) and zeroes everything past the new length.
    void TruncateBy(uint32_t n);
    // Removes the first min(n, length) bytes; the rest moves to the front.
    void DropFront(uint32_t n);
    // Length 0, block kept (zeroed).
    void Clear() { TruncateBy(m_length); }
    void Free();

private:
    friend uint32_t ReadFileToBuffer(const CWideString& path, CByteBuffer& buffer);

    std::vector<uint8_t> m_block; // size() is the capacity
    uint32_t m_length = 0;
};

// Largest file that ReadFileToBuffer takes (100 MiB).
inline constexpr uint64_t kMaxReadFileSize = 0x6400000;

// Reads a whole file. kInvalidArgument (buffer unchanged) when the path names no file;
// kOutOfMemory when it is larger than kMaxReadFileSize or cannot be held; kFailure when it cannot be
// opened or fewer bytes than its size were read (an empty file too). Success: length = file size.
uint32_t ReadFileToBuffer(const CWideString& path, CByteBuffer& buffer);
