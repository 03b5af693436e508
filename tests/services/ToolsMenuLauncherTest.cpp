/*
 * Starts Tools-menu items, captures process output, reads the system description and asks for
 * help, then judges each by what can be seen from outside. Scripts and plug-ins leave lines in
 * files below the temporary folder, and message boxes arrive as requests in a recording sink. An
 * application runs detached and has to be waited for, while the plug-in's calls are read as soon
 * as the launch returns.
 */
#include "StoreTestSupport.h"

#include "services/ToolsMenuLauncher.h"
#include "support/RecordingMessageSink.h"

#include <chrono>
#include <thread>

namespace fs = std::filesystem;

namespace {

class ToolsMenuLauncherTest : public StoreTest
{
protected:
    fs::path CallsFile() const { return m_temp.Path() / "calls.txt"; }

    std::vector<std::string> Lines(const fs::path& path) const
    {
        std::ifstream in(path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    // Replaces any script already at the path. A newly created file has no execute permission, so
    // it is granted here.
    fs::path WriteScript(const fs::path& path, const std::string& body) const
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "#!/bin/sh\n" << body;
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }

    // A detached tool ends on its own time: wait (bounded) for the file it renames into place.
    static bool WaitForFile(const fs::path& path)
    {
        // Gives up after 2000 waits of 10 ms, about 20 seconds, and returns as soon as the file
        // appears.
        for (int i = 0; i < 2000 && !fs::exists(path); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return fs::exists(path);
    }

    // The tool name given here is the one that the failure message must quote.
    static ToolsMenuItem_s Item(const char16_t* type, const CWideString& path)
    {
        ToolsMenuItem_s item;
        item.toolName = u"Pump test";
        item.toolType = type;
        item.path = path;
        return item;
    }

    RecordingMessageSink sink;
    // CallsFile() can be used here because the base class, and with it m_temp, is built before
    // this member.
    ScopedEnvironment m_calls{"VELMORA_PLUGIN_CALLS", CallsFile().string()};
};

TEST_F(ToolsMenuLauncherTest, ApplicationStartsWithExactlyItsArgumentsAndNoReader)
{
    const fs::path out = m_temp.Path() / "args.txt";
    // The first argument names the result file and the others are printed one to a line. The
    // result is built under another name and renamed, so the waiting test never reads half of it.
    // The echo comes before the rename: the file appears only if the script survives writing to
    // its standard output.
    const fs::path script =
        WriteScript(m_temp.Path() / "tool dir" / "print args.sh",
                    "out=\"$1\"; shift\n"
                    "stdout=$(readlink /proc/$$/fd/1)\n"
                    "{ echo \"$stdout\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; }"
                    " > \"$out.tmp\"\n"
                    "echo written\n"
                    "mv \"$out.tmp\" \"$out\"\n");
    // Blanks around the command line are ignored, and quotes keep the blanks in the script's path.
    // In the last argument the doubled quotes become literal ones, so the tool receives say "hi"
    // as one argument.
    const std::string commandLine =
        "  \"" + script.string() + "\" \"" + out.string() + "\" \"two words\" plain \"say \"\"\"hi\"\"\"\"  ";
    ToolsMenuItem_s item = Item(u"application", CWideString::FromUtf8(commandLine));
    LaunchToolsMenuItem(&item);

    ASSERT_TRUE(WaitForFile(out));
    EXPECT_EQ(Lines(out), (std::vector<std::string>{"/dev/null", "two words", "plain", "say \"hi\""}));
    EXPECT_TRUE(sink.Requests().empty());
}

TEST_F(ToolsMenuLauncherTest, EmptyApplicationPathDoesNothing)
{
    // A path of blanks counts as nothing to start, not as a failure, so no message is shown.
    ToolsMenuItem_s item = Item(u"Application", u"   ");
    LaunchToolsMenuItem(&item);
    EXPECT_TRUE(sink.Requests().empty());
}

TEST_F(ToolsMenuLauncherTest, WholePlugInRunsItsThreeExportsInOrder)
{
    ToolsMenuItem_s item = Item(u"dll", CWideString::FromUtf8(VELMORA_TEST_PLUGIN));
    LaunchToolsMenuItem(&item);
    EXPECT_EQ(Lines(CallsFile()),
              (std::vector<std::string>{"PLC_Initialize", "PLC_Launch", "PLC_Uninitialize"}));
    EXPECT_TRUE(sink.Requests().empty());
}

TEST_F(ToolsMenuLauncherTest, FailuresShowUnableToLaunchOnce)
{
    // In order: a library lacking one export, a missing library, a missing program, and an unknown
    // tool type, which fails whatever its path names.
    const ToolsMenuItem_s items[] = {
        Item(u"DLL", CWideString::FromUtf8(VELMORA_TEST_PLUGIN_INCOMPLETE)),
        Item(u"DLL", CWideString::FromUtf8((m_temp.Path() / "missing.so").string())),
        Item(u"Application", CWideString::FromUtf8((m_temp.Path() / "no such program").string())),
        Item(u"Script", u"/bin/true"),
    };
    for (const ToolsMenuItem_s& item : items) {
        SCOPED_TRACE(item.path.ToUtf8());
        // A new sink for each item makes the expected count of one apply to a single launch.
        RecordingMessageSink box;
        LaunchToolsMenuItem(&item);
        const auto requests = box.Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].text, u"Unable to launch Pump test");
    }
    EXPECT_FALSE(fs::exists(CallsFile())); // the incomplete plug-in was not called at all
}

TEST_F(ToolsMenuLauncherTest, CapturedOutputMustBeExactlyZero)
{
    struct Case
    {
        const char* output;
        int result;
    };
    // The result is 1 only when the whole output is the single character 0. The line feed of echo
    // already spoils it, and the last case shows that standard error is captured too.
    const Case cases[] = {
        {"printf 0", 1}, {"echo 0", 0}, {"printf 00", 0}, {"printf ''", 0}, {"printf 0 >&2", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const fs::path script =
            WriteScript(m_temp.Path() / "answer dir" / "answer.sh", std::string(c.output) + "\n");
        EXPECT_EQ(
            RunProcessAndCaptureOutput(CWideString::FromUtf8("\"" + script.string() + "\""), u"\"a b\""),
            c.result);
    }
    // A program that cannot be started gives the same 0 as a wrong answer.
    EXPECT_EQ(RunProcessAndCaptureOutput(CWideString::FromUtf8((m_temp.Path() / "none").string()), u""), 0);
}

TEST_F(ToolsMenuLauncherTest, OsDescriptionFromOsRelease)
{
    const fs::path osRelease = m_temp.Path() / "os-release";
    std::ofstream(osRelease) << "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 13 (trixie)\"\n";
    CWideString product;
    CWideString release = u"unchanged";
    EXPECT_EQ(GetOsDescription(osRelease, product, release), 0);
    EXPECT_EQ(product, u"Debian GNU/Linux 13 (trixie)");
    EXPECT_FALSE(release.IsEmpty());
    // The old text must be replaced by something not empty; its value depends on the machine, so
    // it is not compared.
    EXPECT_NE(release, u"unchanged");

    // Opening the file again empties it, so PRETTY_NAME is gone. NAME does not stand in for it:
    // the call fails and leaves a single blank as the product.
    std::ofstream(osRelease) << "NAME=x\n";
    EXPECT_EQ(GetOsDescription(osRelease, product, release), -1);
    EXPECT_EQ(product, u" ");
    EXPECT_EQ(GetOsDescription(m_temp.Path() / "missing", product, release), -1);
}

} // namespace

namespace {

// No guide is put beside this test program: Help names the place beside the program, not one below it.
TEST_F(ToolsMenuLauncherTest, HelpWithoutItsPagesSaysSoAndWhereTheyBelong)
{
    // Only the folder is made canonical, since that needs an existing path and the page must not
    // exist.
    const fs::path page = fs::canonical(VELMORA_TEST_PROGRAM_DIR) / "helpdocs" / "Default_CSH.htm";
    ASSERT_FALSE(fs::exists(page));
    ShowHelpTopics();
    const auto requests = sink.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].text.ToUtf8(),
              "Help documentation needs to be installed.\n\nIts start page belongs here:\n" + page.string());
    EXPECT_EQ(requests[0].style & kMessageBoxIconMask, kMessageBoxIconError);
}

} // namespace
