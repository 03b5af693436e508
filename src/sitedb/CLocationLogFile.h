#pragma once
// A downloaded log file filed under a site: its name in the "Site Data" folder.

#include "foundation/CWideString.h"
#include "sitedb/CObject.h"

#include <cstdint>

class CLocationLogFile : public CObject
{
public:
    static constexpr uint16_t kVersion = 1;

    const CRuntimeClass& GetRuntimeClass() const override;
    void Serialize(CArchive& archive) override;

    uint16_t version = kVersion;
    CWideString fileName = u"";
};
