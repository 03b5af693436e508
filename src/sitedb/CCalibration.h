#pragma once
// A calibration record kept only so that archives naming the class can be read; the program makes
// none itself.

#include "foundation/CWideString.h"
#include "sitedb/CObject.h"
#include "sitedb/COleDateTime.h"

#include <array>
#include <cstdint>

class CCalibration : public CObject
{
public:
    CCalibration();

    const CRuntimeClass& GetRuntimeClass() const override;
    void Serialize(CArchive& archive) override;

    CWideString name = u"Pressure/ Level";
    uint32_t value = 0;
    std::array<COleDateTime, 4> dates; // each 1970-01-01 00:00 UTC as display time
};
