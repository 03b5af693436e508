#pragma once
// The test every log view makes of a log path before keeping it.

#include <QString>

#include <cstdint>

inline constexpr uint32_t kLogPathEmpty = 0x830101f5;
inline constexpr uint32_t kLogPathMissing = 0x830101f6;
inline constexpr uint32_t kLogViewFailed = 0x80004005;

// 0, or kLogPathEmpty / kLogPathMissing.
uint32_t CheckLogPath(const QString& path);
