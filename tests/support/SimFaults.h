#pragma once
// Faults of the test instrument from a description in the fault plan's own syntax ("drop:5,fn=100",
// "exception:4,from=2,times=1"), counted from the instrument's next transaction (from=2: the third one
// from now).

#include "FaultPlan.h"
#include "InstrumentHost.h"

#include <gtest/gtest.h>

#include <string>

inline void AddFaultFromNow(velsim::InstrumentHost& host, const std::string& description)
{
    velsim::FaultRule rule;
    std::string error;
    ASSERT_TRUE(velsim::FaultPlan::Parse(description, rule, error)) << error;
    rule.from += host.Faults().Transactions();
    host.Faults().Add(rule);
}
