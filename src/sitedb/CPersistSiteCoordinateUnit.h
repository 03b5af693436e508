#pragma once
// "SiteCfgUnitData.dat": the hemispheres and the elevation unit last chosen in the site forms.

#include "sitedb/CObject.h"

#include <cstdint>

class CPersistSiteCoordinateUnit : public CObject
{
public:
    const CRuntimeClass& GetRuntimeClass() const override;
    void Serialize(CArchive& archive) override;

    uint32_t latitudeHemisphere = 0;  // 0 North, 1 South
    uint32_t longitudeHemisphere = 3; // 2 East, 3 West
    uint32_t elevationUnit = 38;      // 38 feet, 35 metres
};
