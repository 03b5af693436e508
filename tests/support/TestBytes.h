#pragma once
// Byte runs and file contents as plain strings, for comparing what went over a line or into a file.

#include "foundation/CByteBuffer.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline CByteBuffer Bytes(const std::string& text)
{
    return CByteBuffer(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
}

inline std::string Text(const CByteBuffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
}

// The used bytes of a buffer.
inline std::vector<uint8_t> ByteVector(const CByteBuffer& buffer)
{
    const uint8_t* data = buffer.GetData();
    return data ? std::vector<uint8_t>(data, data + buffer.GetLength()) : std::vector<uint8_t>();
}

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
