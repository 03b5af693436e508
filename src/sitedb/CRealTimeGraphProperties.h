/*
 * Declares a graph that adds three values to the shared older fields, and a graph list that
 * differs from its base only in the run-time class it reports.
 */
#pragma once
// The older real-time graph and its list (see CStaticGraphProperties.h).

#include "sitedb/CStaticGraphProperties.h"

#include <cstdint>

class CRealTimeGraphProperties : public COlderGraphProperties
{
public:
    static constexpr uint16_t kVersion = 2;

    // Value C starts at 3 here, against 1 in the static graph.
    CRealTimeGraphProperties() : COlderGraphProperties(kVersion, 3) {}

    const CRuntimeClass& GetRuntimeClass() const override;
    void Serialize(CArchive& archive) override;

    uint32_t valueP = 1;
    uint32_t valueQ = 0;
    uint16_t valueR = 0;
};

class CRealTimeGraphStackProperties : public CGraphStackProperties
{
public:
    const CRuntimeClass& GetRuntimeClass() const override;
};
