#pragma once
// The built-in text tables over a temporary Translate folder whose host records every message box; the
// host is taken away again when the sandbox ends. Also reads back the dumps written there.

#include "texts/Texts.h"

#include "foundation/TextTables.h"

#include "support/RecordingTextTableHost.h"
#include "support/TempDir.h"
#include "support/Utf16File.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class TextTableSandbox
{
public:
    TextTableSandbox()
    {
        InstallBuiltInTextTables();
        SetTextTableHost(host);
    }
    ~TextTableSandbox() { SetTextTableHost(nullptr); }

    TempDir dir;
    std::shared_ptr<RecordingTextTableHost> host = std::make_shared<RecordingTextTableHost>(dir.Path());
};

// The sandbox as a test fixture.
class SelectedTextTables : public ::testing::Test, protected TextTableSandbox
{
};

// The entry lines of a dump, without the byte-order mark, the line naming the language of the texts and
// the CR LF line ends.
inline std::vector<std::u16string> DumpLines(const std::filesystem::path& path)
{
    std::u16string units = ReadUtf16File(path);
    EXPECT_EQ(units.substr(0, 1), u"\uFEFF");
    std::vector<std::u16string> lines;
    size_t start = 1;
    for (size_t end; (end = units.find(u"\r\n", start)) != std::u16string::npos; start = end + 2) {
        lines.push_back(units.substr(start, end - start));
    }
    EXPECT_EQ(start, units.size());
    EXPECT_TRUE(!lines.empty() && lines.front().starts_with(u"Language: ")) << path;
    if (!lines.empty() && lines.front().starts_with(u"Language: ")) {
        lines.erase(lines.begin());
    }
    return lines;
}

inline std::u16string IdOfLine(const std::u16string& line)
{
    return line.substr(0, line.find(u'\t'));
}
