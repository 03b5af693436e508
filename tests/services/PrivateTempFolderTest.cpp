/*
 * Checks that ProvideRuntimeFolder makes a private folder and names it in XDG_RUNTIME_DIR when the
 * variable is missing, and leaves a session's own folder in place. Qt is then asked for its
 * runtime location, to show that it follows the variable.
 */
#include "services/PrivateTempFolder.h"

#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"
#include "support/qt/RecordedQtMessages.h"

#include <gtest/gtest.h>

#include <QStandardPaths>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The runtime folder as Qt finds it at start (it asks whether it runs in a sandbox), and what it said.
struct QtRuntimeFolder
{
    QtRuntimeFolder()
    {
        // Recording must start before the query, since Qt warns while it looks the folder up.
        const RecordedQtMessages messages;
        path = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation).toStdString();
        said = messages.Get();
    }
    std::string path;
    QStringList said;
};

TEST(PrivateTempFolderTest, AStartWithoutARuntimeFolderNamesThePrivateFolderAndQtGuessesNone)
{
    const TempDir temp;
    const ScopedEnvironment tmp("TMPDIR", temp.Path().string());
    // The null value removes the variable for this test.
    const ScopedEnvironment runtime("XDG_RUNTIME_DIR", nullptr);
    ASSERT_TRUE(ProvideRuntimeFolder());

    const std::string folder = (temp.Path() / ("velmora-" + std::to_string(::getuid()))).string();
    ASSERT_NE(std::getenv("XDG_RUNTIME_DIR"), nullptr);
    EXPECT_EQ(std::getenv("XDG_RUNTIME_DIR"), folder);
    struct stat info
    {
    };
    // lstat does not follow links, so a link to a folder would fail the check below. The mask
    // 07777 takes in the set-id and sticky bits too.
    ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0700u);

    const QtRuntimeFolder qt;
    EXPECT_EQ(qt.path, folder);
    EXPECT_TRUE(qt.said.isEmpty()) << qt.said.join(u'\n').toStdString();
}

TEST(PrivateTempFolderTest, TheSessionsRuntimeFolderStays)
{
    const TempDir temp;
    const std::string session = (temp.Path() / "session").string();
    ASSERT_EQ(::mkdir(session.c_str(), 0700), 0);
    const ScopedEnvironment runtime("XDG_RUNTIME_DIR", session);
    ASSERT_TRUE(ProvideRuntimeFolder());
    EXPECT_EQ(std::getenv("XDG_RUNTIME_DIR"), session);
    EXPECT_EQ(QtRuntimeFolder().path, session);
}

} // namespace
