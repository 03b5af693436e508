#pragma once
// One note of a site, with the time it was made.

#include "foundation/CWideString.h"
#include "sitedb/CObject.h"
#include "sitedb/COleDateTime.h"

#include <cstdint>

class CLocationNote : public CObject
{
public:
    static constexpr uint16_t kVersion = 1;

    CLocationNote() : dateTime(COleDateTime::GetCurrentTime()) {}

    const CRuntimeClass& GetRuntimeClass() const override;
    void Serialize(CArchive& archive) override;

    uint16_t version = kVersion;
    COleDateTime dateTime; // local time
    CWideString text = u"";
};
