#pragma once
// "LgCfgWizard.dat": the wizard's last choices, one record per log type (index 0 keeps the record
// defaults) and the index saved last.

#include "sitedb/CLogConfigurationData_s.h"
#include "sitedb/CObject.h"

#include <array>
#include <cstdint>

class CPersistWizard2 : public CObject
{
public:
    CPersistWizard2();

    const CRuntimeClass& GetRuntimeClass() const override;
    void Serialize(CArchive& archive) override;

    uint16_t lastSavedIndex = 1;
    std::array<CLogConfigurationData_s, 7> records;
};
