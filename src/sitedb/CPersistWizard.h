#pragma once
// An older wizard-state record: one log set-up per log type 1 to 6. Kept only so that archives
// naming the class can be read.

#include "sitedb/CDataLogConfiguration.h"
#include "sitedb/CObject.h"

#include <array>
#include <cstdint>

class CPersistWizard : public CObject
{
public:
    CPersistWizard();

    const CRuntimeClass& GetRuntimeClass() const override;
    void Serialize(CArchive& archive) override;

    uint16_t word = 1;
    std::array<CDataLogConfiguration, 6> configurations; // log types 1 to 6
};
