#pragma once
// Where a (sensor, parameter) pair of a reading goes in a view: the list view's column or the graph
// view's channel and y axis.

#include "foundation/CWideString.h"

#include <cstdint>
#include <vector>

struct ParamChannelMap_s
{
    int32_t channel = -1;     // column or channel index; -1 none
    int32_t secondIndex = -1; // the graph's y-axis index; -1 none
    uint16_t sensor = 0;
    uint16_t parameterId = 0;
    CWideString name = u"";
};

// True and a copy of the entry of that sensor word and parameter id; false and an entry with channel -1
// when there is none.
bool FindParamChannelMapEntry(const std::vector<ParamChannelMap_s>& map, uint16_t sensor, uint16_t parameterId,
                              ParamChannelMap_s* out);
