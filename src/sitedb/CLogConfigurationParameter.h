#pragma once
// The logged parameters of a log set-up: for each entry the sensor connection and the parameter
// number of a CSensorPortParameter_s. The list has four entries from the start.

#include "sitedb/CObject.h"
#include "sitedb/CSensorPortParameter_s.h"

#include <cstdint>
#include <vector>

class CLogConfigurationParameter : public CObject
{
public:
    static constexpr uint16_t kVersion = 1;

    CLogConfigurationParameter() : entries(4) {}

    const CRuntimeClass& GetRuntimeClass() const override;
    // A count above the entries is refused with an invalid-argument archive error.
    void Serialize(CArchive& archive) override;

    uint16_t version = kVersion;
    uint16_t parameterCount = 4;
    std::vector<CSensorPortParameter_s> entries;
};
