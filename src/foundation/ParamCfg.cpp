/*
 * Finds built-in parameter records in a constant table and converts records to and from a line of
 * seven fields. The leading 1 is written by FormatParamCfg and demanded by ParseParamCfg, so a
 * change to the field order must be made in both.
 */
#include "foundation/ParamCfg.h"

#include "foundation/CWideStringArray.h"
#include "foundation/DecimalSign.h"

#include <array>

namespace {

// Holds what differs between parameters; GetDefaultParamCfg supplies the rest.
struct DefaultParam
{
    uint16_t paramId;
    uint16_t unitId;
    uint32_t colour;
};

// Colours have blue in the high byte: 0x00DCFF is red 255, green 220, blue 0.
constexpr std::array<DefaultParam, 32> kDefaults = {{
    {1, 2, 0x00DCFF},   {2, 17, 0xF08C00},   {3, 38, 0xF08C00},   {4, 38, 0xF08C00},   {5, 38, 0xF08C00},
    {6, 49, 0},         {7, 49, 0},          {8, 38, 0},          {9, 65, 0xFFFF00},   {10, 65, 0x00B428},
    {11, 81, 0x000080}, {12, 97, 0x0070E9},  {13, 114, 0x008080}, {14, 129, 0x0000FA}, {15, 0, 0},
    {16, 17, 0xBEB4AA}, {17, 145, 0xDC28AA}, {18, 162, 0xDC28AA}, {19, 162, 0xDC14E6}, {20, 117, 0},
    {21, 177, 0},       {22, 117, 0x0000DC}, {23, 117, 0x008CE1}, {24, 117, 0xE1DC14}, {25, 194, 0x006496},
    {26, 163, 0},       {27, 17, 0},         {28, 209, 0},        {29, 226, 0},        {30, 21, 0},
    {5000, 17, 0},      {5001, 38, 0},
}};

// Built from kDefaults at compile time, so ids and records cannot drift apart, and static, so the
// returned span stays valid.
constexpr std::array<uint16_t, kDefaults.size()> kDefaultIds = [] {
    std::array<uint16_t, kDefaults.size()> ids{};
    for (size_t i = 0; i < kDefaults.size(); ++i) {
        ids[i] = kDefaults[i].paramId;
    }
    return ids;
}();

} // namespace

std::span<const uint16_t> GetDefaultParamIds()
{
    return kDefaultIds;
}

bool GetDefaultParamCfg(uint16_t paramId, ParamCfg_s& record)
{
    record.Clear();
    for (const DefaultParam& d : kDefaults) {
        if (d.paramId == paramId) {
            record.paramId = paramId;
            record.unitId = d.unitId;
            record.paramRef = paramId;
            record.decimals = 3;
            record.colour = d.colour;
            return true;
        }
    }
    return false;
}

// The colour is written in decimal: the default record of parameter 1 gives "1;1;2;1;3;56575;0".
CWideString FormatParamCfg(const ParamCfg_s& record)
{
    // A stored setting: "." in every language.
    return CWideString(FormatDataTextOf(u"%u;%u;%u;%u;%u;%u;%g", 1u, record.paramId, record.unitId,
                                        record.paramRef, record.decimals, record.colour, record.value));
}

bool ParseParamCfg(const char16_t* text, ParamCfg_s& record)
{
    record.Clear();
    if (!text || !*text) {
        return false;
    }
    CWideStringArray fields;
    // Both checks come before the first assignment, so a rejected text leaves the record cleared.
    if (fields.Split(text, u';') != 7 || fields[0].ToInt() != 1) {
        return false;
    }
    // The casts keep the low 16 bits: a field of 65537 reads as 1.
    record.paramId = static_cast<uint16_t>(fields[1].ToInt());
    record.unitId = static_cast<uint16_t>(fields[2].ToInt());
    record.paramRef = static_cast<uint16_t>(fields[3].ToInt());
    record.decimals = static_cast<uint16_t>(fields[4].ToInt());
    record.colour = fields[5].ToUInt32();
    record.value = fields[6].ToFloat();
    return true;
}
