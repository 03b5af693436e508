/*
 * Stores the two hemispheres and the elevation unit as three double words, with no version or
 * count.
 */
#include "sitedb/CPersistSiteCoordinateUnit.h"

#include "sitedb/CArchive.h"
#include "sitedb/ClassRegistry.h"

const CRuntimeClass& CPersistSiteCoordinateUnit::GetRuntimeClass() const
{
    return RuntimeClassNamed("CPersistSiteCoordinateUnit");
}

void CPersistSiteCoordinateUnit::Serialize(CArchive& archive)
{
    // One list serves both directions, so its order is the stored order.
    for (uint32_t* value : {&latitudeHemisphere, &longitudeHemisphere, &elevationUnit}) {
        if (archive.IsStoring()) {
            archive.WriteDWord(*value);
        } else {
            *value = archive.ReadDWord();
        }
    }
}
