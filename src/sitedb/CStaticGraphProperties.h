#pragma once
// Graphs and graph lists of an older form, read from files that name them and stored back as read.
// The program never makes them and interprets none of their values.

#include "foundation/CWideString.h"
#include "sitedb/CArchive.h"
#include "sitedb/CGraphChannelProperties.h"
#include "sitedb/CGraphStackProperties.h"
#include "sitedb/CObject.h"

#include <array>
#include <cstdint>

// The fields the two older graph classes share.
class COlderGraphProperties : public CObject
{
public:
    COlderGraphProperties(const COlderGraphProperties& other);
    COlderGraphProperties& operator=(const COlderGraphProperties& other);

    uint16_t version;
    CWideString title = u"";
    uint32_t valueA = 0;
    std::array<uint32_t, 6> valuesBToG;
    ObjectArray<CGraphChannelProperties> channels;
    std::array<uint32_t, 7> valuesHToN = {1, 0xE7B598, 0xFFFFFF, 0xFAEBDC, 0, 0, 0xFFFFFF};
    uint16_t valueO = 3;

protected:
    COlderGraphProperties(uint16_t recordVersion, uint32_t valueC);
    // Title, values B to G and the channels; then values H to N when the version read has them.
    void SerializeCommon(CArchive& archive, uint16_t versionWithHToN);
};

class CStaticGraphProperties : public COlderGraphProperties
{
public:
    static constexpr uint16_t kVersion = 4;

    CStaticGraphProperties() : COlderGraphProperties(kVersion, 1) {}

    const CRuntimeClass& GetRuntimeClass() const override;
    void Serialize(CArchive& archive) override;
};

class CStaticGraphStackProperties : public CGraphStackProperties
{
public:
    const CRuntimeClass& GetRuntimeClass() const override;
};
