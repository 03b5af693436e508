/*
 * Looks a pair up by a linear search: the first match wins, and a null out only asks whether there
 * is an entry.
 */
#include "ui/home/ParamChannelMap_s.h"

bool FindParamChannelMapEntry(const std::vector<ParamChannelMap_s>& map, uint16_t sensor, uint16_t parameterId,
                              ParamChannelMap_s* out)
{
    for (const ParamChannelMap_s& entry : map) {
        if (entry.sensor == sensor && entry.parameterId == parameterId) {
            if (out) {
                *out = entry;
            }
            return true;
        }
    }
    if (out) {
        *out = ParamChannelMap_s();
    }
    return false;
}
