#pragma once
// One per-parameter display record of the "ParamCfgs" setting, its built-in defaults and its text form
// "1;<parameter>;<unit>;<third>;<decimals>;<colour>;<value>" (records joined by "|" in the setting).

#include "foundation/CWideString.h"

#include <cstdint>
#include <span>

struct ParamCfg_s
{
    uint16_t paramId = 0;
    uint16_t unitId = 0;
    uint16_t paramRef = 0; // a second parameter id; only kept and written back
    uint16_t decimals = 0; // with which the parameter's values are shown
    uint32_t colour = 0;   // COLORREF 0x00BBGGRR
    float value = 0.0f;    // only kept and written back

    void Clear() { *this = ParamCfg_s(); }
    friend bool operator==(const ParamCfg_s&, const ParamCfg_s&) = default;
};

// The parameter ids that have a built-in record, in the order their defaults are appended: 1 to 30,
// 5000, 5001.
std::span<const uint16_t> GetDefaultParamIds();

// The built-in record of a parameter (default unit and colour, third field the parameter id, 3
// decimals, value 0); false, and the record cleared, for a parameter without one.
bool GetDefaultParamCfg(uint16_t paramId, ParamCfg_s& record);

CWideString FormatParamCfg(const ParamCfg_s& record);

// True when text holds exactly seven ";"-separated fields, the first reading as 1. On failure the
// record is all zero.
bool ParseParamCfg(const char16_t* text, ParamCfg_s& record);
