#pragma once
// The fixed table of log meta tag names. A tag's numeric id is not stored anywhere: it is the
// position of its name in this table, found by a case-insensitive whole-name search.

#include "foundation/CWideString.h"

#include <cstdint>

inline constexpr uint16_t kLogMetaTagNameCount = 269;

// Ids 54 to 245 are the per-channel tags, six per channel: 54 + 6 x channel + field.
inline constexpr uint16_t kFirstChannelMetaTagId = 54;
inline constexpr uint16_t kMetaTagFieldsPerChannel = 6;
inline constexpr uint16_t kMetaTagChannelCount = 32;

// The name of an id; entry 0 ("Unknown") for an id outside the table. Never null; id 2 is reserved
// and has an empty name that no tag matches.
const char16_t* GetLogMetaTagName(uint16_t id);

// The first id whose name equals the text ignoring case; 0 when none does (and for a null or empty text).
uint16_t GetMetaTagId(const char16_t* name);
inline uint16_t GetMetaTagId(const CWideString& name)
{
    return GetMetaTagId(name.GetBuffer());
}
