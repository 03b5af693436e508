#pragma once
// Ids of the meta tags that the log configuration reads itself (positions in the name table).

#include <cstdint>

inline constexpr uint16_t kMetaTagMetaVersion = 1;
inline constexpr uint16_t kMetaTagDeviceName = 3;
inline constexpr uint16_t kMetaTagDeviceSerialNum = 5;
inline constexpr uint16_t kMetaTagDeviceTypeId = 6;
inline constexpr uint16_t kMetaTagFirmwareRev = 7;
inline constexpr uint16_t kMetaTagSiteName = 9;
inline constexpr uint16_t kMetaTagSiteGuid = 10;
inline constexpr uint16_t kMetaTagCreatorUserName = 11;
inline constexpr uint16_t kMetaTagCreateDateTime = 15;
inline constexpr uint16_t kMetaTagLogGuid = 16;
inline constexpr uint16_t kMetaTagLogChannelCount = 53;
inline constexpr uint16_t kMetaTagBootCodeRev = 256;
