/*
 * Stores and loads a calibration record as a text, a number and its dates.
 */
#include "sitedb/CCalibration.h"

#include "sitedb/CArchive.h"
#include "sitedb/ClassRegistry.h"
#include "sitedb/UnitsAndTimes.h"

CCalibration::CCalibration()
{
    dates.fill(COleDateTime(GetEpochDisplayTime()));
}

const CRuntimeClass& CCalibration::GetRuntimeClass() const
{
    return RuntimeClassNamed("CCalibration");
}

void CCalibration::Serialize(CArchive& archive)
{
    if (archive.IsStoring()) {
        archive.WriteString(name);
        archive.WriteDWord(value);
    } else {
        name = archive.ReadString();
        value = archive.ReadDWord();
    }
    // Shared by both directions and must stay after the text and number; no count is stored, so
    // the array size is part of the format.
    for (COleDateTime& date : dates) {
        date.Serialize(archive);
    }
}
