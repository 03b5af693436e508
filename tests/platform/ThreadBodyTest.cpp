// A thread body that throws is reported to its thread, which goes on to clean up.

#include "platform/ThreadBody.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <thread>

TEST(ThreadBody, WhatEscapesABodyIsHandedToItsThread)
{
    std::string failure;
    EXPECT_TRUE(platform::RunCatching([] {}, failure));
    EXPECT_TRUE(failure.empty());

    bool cleanedUp = false;
    std::thread worker([&] {
        if (!platform::RunCatching([] { throw std::runtime_error("socket gone"); }, failure)) {
            cleanedUp = true;
        }
    });
    worker.join(); // an escaped exception would have ended the test program here
    EXPECT_TRUE(cleanedUp);
    EXPECT_EQ(failure, "socket gone");

    EXPECT_FALSE(platform::RunCatching([] { throw 7; }, failure));
    EXPECT_EQ(failure, "unknown exception");
}
