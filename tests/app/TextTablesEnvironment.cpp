// The program's texts by id: the built-in tables are installed once for the whole run.

#include "texts/Texts.h"

#include <gtest/gtest.h>

namespace {

class TextTablesEnvironment : public testing::Environment
{
public:
    void SetUp() override { InstallBuiltInTextTables(); }
};

const testing::Environment* const kTextTables = testing::AddGlobalTestEnvironment(new TextTablesEnvironment);

} // namespace
