/*
 * Keeps the list of site and group records, stores or loads it as one object array, and searches
 * it by linear scan. Lookups skip null entries and stop at the first match.
 */
#include "sitedb/CLocationHeader.h"

#include "sitedb/ClassRegistry.h"

const CRuntimeClass& CLocationHeader::GetRuntimeClass() const
{
    return RuntimeClassNamed("CLocationHeader");
}

void CLocationHeader::Serialize(CArchive& archive)
{
    SerializeObjectArray(archive, locations, {&RuntimeClassNamed("CLocation")});
}

void CLocationHeader::RemoveAllLocations()
{
    // Pointers handed out by FindLocation must not be used after this.
    locations.clear();
}

int CLocationHeader::FindLocation(const CWideString& name, CLocation*& out)
{
    // Cleared first, so a failed search never leaves a stale pointer with the caller.
    out = nullptr;
    for (auto& location : locations) {
        if (location && location->name.CompareNoCase(name) == 0) {
            out = location.get();
            return 1;
        }
    }
    return 0;
}

// Unlike FindLocation, a miss leaves out untouched; check the result before using it.
int CLocationHeader::GetLocationCopy(const CWideString& name, CLocation& out) const
{
    for (const auto& location : locations) {
        if (location && location->name.CompareNoCase(name) == 0) {
            out = *location;
            return 1;
        }
    }
    return 0;
}

bool CLocationHeader::SiteExists(const CWideString& name) const
{
    for (const auto& location : locations) {
        if (location && !location->IsSiteGroupRecord() && location->name.CompareNoCase(name) == 0) {
            return true;
        }
    }
    return false;
}

bool CLocationHeader::SiteGroupExists(const CWideString& groupName) const
{
    for (const auto& location : locations) {
        // Compares the group field, since group records all share the name "*".
        if (location && location->IsSiteGroupRecord() && location->group.CompareNoCase(groupName) == 0) {
            return true;
        }
    }
    return false;
}
