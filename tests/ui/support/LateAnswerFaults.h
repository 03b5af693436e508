#pragma once
// Late answers at every distance from the time-out that the channel must tell apart: a little over it
// and 2, 3, 10 and 30 times it. A late answer holds up the ones after it by as much, so a dialog meets
// another request's late answer at each distance. On the line in memory these waits cost no real time.

#include "support/ShortLineTimeOuts.h"

#include <cstdint>
#include <string>
#include <vector>

// The faults of the test instrument's plan: every answer that late (lasting), or the first one only.
inline std::vector<std::string> LateAnswerFaults(bool lasting,
                                                 uint32_t timeOutMs = ShortLineTimeOuts::kTimeOutMs)
{
    std::vector<std::string> faults;
    for (const uint32_t tenths : {12u, 20u, 30u, 100u, 300u}) {
        faults.push_back("delay:" + std::to_string(timeOutMs * tenths / 10) + (lasting ? "" : ",times=1"));
    }
    return faults;
}
