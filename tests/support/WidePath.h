#pragma once
// A file-system path as the program's wide strings take it.

#include "foundation/CWideString.h"

#include <filesystem>

inline CWideString WidePath(const std::filesystem::path& path)
{
    return CWideString::FromUtf8(path.string());
}
