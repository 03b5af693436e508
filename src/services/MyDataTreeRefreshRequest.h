#pragma once
// What the My Data panel is asked to insert, rename or rebuild in its data tree.

#include "foundation/CWideString.h"

#include <cstdint>

struct MyDataTreeRefreshRequest_s
{
    uint32_t actionCode = 0;
    uint32_t parentKind = 0;
    CWideString parentName = u"";
    uint32_t reserved = 0;
    CWideString oldName = u""; // the label the item has now, for the renames (actions 2 and 6)
    CWideString reservedText2 = u"";
    uint32_t itemKind = 0;
    CWideString itemText = u"";
    CWideString itemKey = u""; // the item's path or key
};

// The request of a site added to the "Site Data" branch.
inline constexpr uint32_t kTreeActionAddItem = 5;
inline constexpr uint32_t kTreeNodeSiteData = 5;
inline constexpr uint32_t kTreeNodeSite = 7;
