#pragma once
// The plot settings of one parameter in a graph.

#include "sitedb/CObject.h"

#include <cstdint>

class CGraphChannelProperties : public CObject
{
public:
    static constexpr uint16_t kVersion = 2;

    const CRuntimeClass& GetRuntimeClass() const override;
    void Serialize(CArchive& archive) override;

    uint16_t version = kVersion; // as read
    uint16_t parameterId = 0;
    uint32_t visible = 1;
    uint16_t unitId = 0;
    float minimum = 0.0f;
    float maximum = 100.0f;
    uint32_t autoScale = 1;
    uint32_t colour = 0; // COLORREF
    uint32_t valueGridLines = 0;
};
