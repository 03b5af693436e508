// The main of every test program that runs no widgets. Each run gets folders of its own.

#include "support/IsolatedFolders.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    const IsolatedFolders folders;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
