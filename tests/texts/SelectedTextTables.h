#pragma once
// A fixture for tests that select built-in text tables: the built-in arrays installed and a recording
// host whose Translate folder is a fresh temporary folder.

#include "texts/Texts.h"

#include "foundation/TextTableHost.h"

#include "support/RecordingTextTableHost.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

class SelectedTextTables : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallBuiltInTextTables();
        SetTextTableHost(host);
    }
    void TearDown() override { SetTextTableHost(nullptr); }

    TempDir dir;
    std::shared_ptr<RecordingTextTableHost> host = std::make_shared<RecordingTextTableHost>(dir.Path());
};
