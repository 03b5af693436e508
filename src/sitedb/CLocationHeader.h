#pragma once
// The root of the site database "Locations.dat": the list of sites and site-group records.

#include "foundation/CWideString.h"
#include "sitedb/CArchive.h"
#include "sitedb/CLocation.h"
#include "sitedb/CObject.h"

class CLocationHeader : public CObject
{
public:
    const CRuntimeClass& GetRuntimeClass() const override;
    void Serialize(CArchive& archive) override;

    void RemoveAllLocations();
    // The first record of that name (case ignored), site or group record; it stays owned by the list.
    int FindLocation(const CWideString& name, CLocation*& out);
    int GetLocationCopy(const CWideString& name, CLocation& out) const;
    // A site (not a group record) of that name, case ignored.
    bool SiteExists(const CWideString& name) const;
    // A group record ("*") of that group, case ignored.
    bool SiteGroupExists(const CWideString& groupName) const;

    ObjectArray<CLocation> locations;
};
