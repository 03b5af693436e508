// Saving through the staged file: a writer killed at any moment leaves the old file or the new one
// whole, and temporaries left by dead writers do not pile up.

#include "platform/StagedFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <random>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// SaveInBlocks writes quarters of this size, so it has to stay divisible by 4.
constexpr size_t kFileSize = 256 * 1024;

// One letter throughout means that a file mixed from two versions equals neither of them.
std::string Content(char version)
{
    return std::string(kFileSize, version);
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sees only temporaries that have a name in the folder; an anonymous file has no entry there to
// find.
std::vector<fs::path> Temporaries(const fs::path& folder)
{
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (platform::StagedFile::IsTemporaryName(entry.path().filename().string())) {
            found.push_back(entry.path());
        }
    }
    return found;
}

void MakeOld(const fs::path& path)
{
    const timespec twoHoursAgo{time(nullptr) - 2 * 3600, 0};
    const timespec times[2] = {twoHoursAgo, twoHoursAgo};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

void Touch(const fs::path& path)
{
    std::ofstream(path) << "x";
}

// Saves the file over and over in two versions and tells the parent after each save.
[[noreturn]] void SaveForever(const fs::path& target, int progress)
{
    // The first save writes 'b', since the parent left 'a' in the target. Once no read end of the
    // pipe is open the write cannot succeed, which ends the child.
    for (int n = 0;; ++n) {
        platform::WriteFileAtomically(target, Content(n % 2 == 0 ? 'b' : 'a'));
        const char done = 1;
        if (::write(progress, &done, 1) != 1) {
            ::_exit(1);
        }
    }
}

bool OpenAndWrite(platform::StagedFile& file, const fs::path& target, std::string_view text)
{
    return file.Open(target) && file.Write(text.data(), text.size());
}

} // namespace

TEST(StagedFile, AWriterKilledAtAnyMomentLeavesTheOldFileOrTheNewOneWhole)
{
    TempDir dir;
    const fs::path target = dir.Path() / "site.vml";
    ASSERT_TRUE(platform::WriteFileAtomically(target, Content('a')));
    std::mt19937 random(20261217);
    for (int trial = 0; trial < 24; ++trial) {
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            SaveForever(target, pipeFds[1]);
        }
        ::close(pipeFds[1]);
        // Let a few saves complete, then kill the child at a random point of the one under way.
        const int saves = 1 + static_cast<int>(random() % 3);
        // Each byte stands for one finished save, so these reads block until the child has
        // completed 1 to 3 of them.
        char done = 0;
        for (int i = 0; i < saves; ++i) {
            ASSERT_EQ(::read(pipeFds[0], &done, 1), 1);
        }
        const unsigned spins = random() % 400000;
        // The volatile counter keeps the compiler from dropping the empty loop, which is the
        // random delay before the kill.
        volatile unsigned spun = 0;
        while (spun < spins) {
            spun = spun + 1;
        }
        ::kill(child, SIGKILL);
        int status = 0;
        // The child must be gone before the target is read, or a save still running could change
        // the file between the checks.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(pipeFds[0]);

        const std::string now = ReadAll(target);
        // A cut-off file fails on its size, a mixed one on the comparison with both versions
        // below.
        ASSERT_EQ(now.size(), kFileSize) << trial;
        EXPECT_TRUE(now == Content('a') || now == Content('b')) << trial;
        // A kill between naming the temporary and the rename leaves it; at most one per trial.
        const std::vector<fs::path> left = Temporaries(dir.Path());
        EXPECT_LE(left.size(), 1u) << trial;
        for (const fs::path& path : left) {
            MakeOld(path); // so the next save counts it as left over
        }
    }
    // The last trial may have left a temporary too; this save has to clear it for the final check
    // to hold.
    ASSERT_TRUE(platform::WriteFileAtomically(target, Content('c')));
    EXPECT_EQ(ReadAll(target), Content('c'));
    EXPECT_TRUE(Temporaries(dir.Path()).empty());
}

TEST(StagedFile, ASaveRemovesOnlyTheTemporariesOfWritersThatAreGoneWhateverTheirAge)
{
    TempDir dir;
    // The names have a dot, the target's name, a tag and six characters. They belong to log.vml
    // while the saves below write other.vml, so the cleanup has to cover the whole folder and not
    // just its own target.
    const fs::path stale = dir.Path() / ".log.vml.velmora-tmp-Ab3xYz";
    const fs::path young = dir.Path() / ".log.vml.velmora-tmp-Qr7stU";
    const fs::path held = dir.Path() / ".log.vml.velmora-tmp-Hd5wQe";
    const fs::path foreign = dir.Path() / "notes.tmp";
    const fs::path nearMiss = dir.Path() / ".log.vml.velmora-tmp-Ab3";
    for (const fs::path& path : {stale, young, foreign, nearMiss}) {
        Touch(path);
    }
    // The foreign file and the near miss, with three characters instead of six, are made old as
    // well, so that only their names can spare them. The young file keeps its fresh time to show
    // that age does not protect it.
    MakeOld(stale);
    MakeOld(foreign);
    MakeOld(nearMiss);
    // Another process's save under way holds its temporary file; once it is killed the file is left over.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        const int fd = ::open(held.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        // The lock must be taken in the child: it belongs to the open file description, and the
        // parent never has a handle on it. The byte sent is 1 only when both the open and the lock
        // succeeded.
        const char done = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 1 : 0;
        (void)!::write(ready[1], &done, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char done = 0;
    // Waiting for the byte makes sure the lock is held before the save below looks for leftovers.
    ASSERT_EQ(::read(ready[0], &done, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(done, 1);

    ASSERT_TRUE(platform::WriteFileAtomically(dir.Path() / "other.vml", "new"));
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_FALSE(fs::exists(young)); // no writer holds it, however new it is
    EXPECT_TRUE(fs::exists(held));   // its writer's save may still be under way
    EXPECT_TRUE(fs::exists(foreign));
    EXPECT_TRUE(fs::exists(nearMiss));

    ::kill(writer, SIGKILL);
    int status = 0;
    // The kernel drops the lock as the process dies. Waiting for that end keeps the next save from
    // still finding the file locked.
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(platform::WriteFileAtomically(dir.Path() / "other.vml", "newer"));
    EXPECT_FALSE(fs::exists(held));
    EXPECT_TRUE(fs::exists(foreign));
}

TEST(StagedFile, PermissionsOfAReplacedFileStayAndANewFileGetsTheGivenOnes)
{
    TempDir dir;
    const fs::path replaced = dir.Path() / "user.reg";
    Touch(replaced);
    ASSERT_EQ(::chmod(replaced.c_str(), 0640), 0);
    // The 0600 passed here must give way to the 0640 of the file being replaced; it counts only
    // for the new file further down.
    ASSERT_TRUE(platform::WriteFileAtomically(replaced, "text", 0600));
    struct stat st{};
    ASSERT_EQ(::stat(replaced.c_str(), &st), 0);
    // The mask removes the file type bits, which st_mode also carries.
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    const fs::path created = dir.Path() / "machine.reg";
    ASSERT_TRUE(platform::WriteFileAtomically(created, "text", 0600));
    ASSERT_EQ(::stat(created.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(StagedFile, AFailedOrDiscardedSaveKeepsTheTargetAndLeavesNothing)
{
    TempDir dir;
    const fs::path target = dir.Path() / "data.txt";
    ASSERT_TRUE(platform::WriteFileAtomically(target, "old"));
    {
        platform::StagedFile file;
        ASSERT_TRUE(file.Open(target));
        ASSERT_TRUE(file.Write("new", 3));
        // Written data stays out of the target until a commit, so a reader sees the old text in
        // the middle of a save.
        EXPECT_EQ(ReadAll(target), "old");
    } // discarded
    EXPECT_EQ(ReadAll(target), "old");
    EXPECT_FALSE(platform::WriteFileAtomically(dir.Path(), "x")); // a folder
    EXPECT_FALSE(platform::WriteFileAtomically(dir.Path() / "missing" / "data.txt", "x"));
    EXPECT_EQ(fs::directory_iterator(dir.Path())->path().filename(), "data.txt");
    // Exactly one entry remains, so neither the discarded file nor the two refused saves left
    // anything behind under any name.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST(StagedFile, CommitNewPlacesANewFileButNeverReplacesOne)
{
    TempDir dir;
    const fs::path target = dir.Path() / "log.vml";
    {
        platform::StagedFile file;
        ASSERT_TRUE(OpenAndWrite(file, target, "first"));
        ASSERT_TRUE(file.CommitNew());
    }
    EXPECT_EQ(ReadAll(target), "first");
    {
        platform::StagedFile file;
        ASSERT_TRUE(OpenAndWrite(file, target, "second"));
        // Cleared so that EEXIST can only come from this CommitNew. The call also closes the file
        // when it fails, and errno has to survive that cleanup.
        errno = 0;
        EXPECT_FALSE(file.CommitNew());
        EXPECT_EQ(errno, EEXIST);
        EXPECT_FALSE(file.IsOpen());
    }
    EXPECT_EQ(ReadAll(target), "first");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST(StagedFile, CommitNewRefusesATargetThatAppearedAfterOpen)
{
    TempDir dir;
    const fs::path target = dir.Path() / "log.vml";
    platform::StagedFile file;
    ASSERT_TRUE(OpenAndWrite(file, target, "late"));
    // The target is free at Open and taken only now, so a check made at Open would miss it; the
    // refusal has to come from the step that places the file.
    std::ofstream(target) << "theirs";
    EXPECT_FALSE(file.CommitNew());
    EXPECT_EQ(ReadAll(target), "theirs");
    // The StagedFile is still alive here, so the failed commit must have removed its temporary
    // without waiting for the destructor.
    EXPECT_TRUE(Temporaries(dir.Path()).empty());
}

TEST(StagedFile, AlwaysGivenPermissionsNarrowAReplacedFile)
{
    TempDir dir;
    const fs::path target = dir.Path() / "private.bin";
    Touch(target);
    ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
    platform::StagedFile file;
    // With AlwaysGiven the 0600 wins over the existing 0644, the reverse of what
    // WriteFileAtomically does with a replaced file.
    ASSERT_TRUE(file.Open(target, 0600, platform::StagedFile::Permissions::AlwaysGiven));
    ASSERT_TRUE(file.Write("x", 1));
    ASSERT_TRUE(file.Commit());
    struct stat st
    {
    };
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(StagedFile, CopyFileAtomicallyReplacesOnlyWhenAsked)
{
    TempDir dir;
    const fs::path source = dir.Path() / "incoming.vml";
    const fs::path target = dir.Path() / "kept.vml";
    ASSERT_TRUE(platform::WriteFileAtomically(source, Content('n')));
    ASSERT_TRUE(platform::WriteFileAtomically(target, "user's own"));
    std::error_code error;
    // Keep on a taken name fails with file_exists and leaves the target's text alone; the same
    // copy with Replace then goes through. Keep is no obstacle when the name is free, as the copy
    // to fresh shows.
    EXPECT_FALSE(platform::CopyFileAtomically(source, target, platform::ExistingTarget::Keep, error));
    EXPECT_EQ(error, std::errc::file_exists);
    EXPECT_EQ(ReadAll(target), "user's own");
    EXPECT_TRUE(platform::CopyFileAtomically(source, target, platform::ExistingTarget::Replace, error));
    EXPECT_EQ(ReadAll(target), Content('n'));
    const fs::path fresh = dir.Path() / "fresh.vml";
    EXPECT_TRUE(platform::CopyFileAtomically(source, fresh, platform::ExistingTarget::Keep, error));
    EXPECT_EQ(ReadAll(fresh), Content('n'));
    // A missing source must be noticed before the target is touched, even with Replace, so fresh
    // still holds the earlier copy.
    EXPECT_FALSE(platform::CopyFileAtomically(dir.Path() / "missing.vml", fresh,
                                              platform::ExistingTarget::Replace, error));
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
    EXPECT_EQ(ReadAll(fresh), Content('n'));
    EXPECT_TRUE(Temporaries(dir.Path()).empty());
}

namespace {

// In a child process: renameat2 fails with EINVAL, as on a file system without RENAME_NOREPLACE.
void RefuseRenameat2()
{
    // The filter loads the system call number and compares it. For renameat2 it falls through to
    // the EINVAL return; for any other call it skips that one instruction and reaches the allowing
    // return.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat2, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EINVAL & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    // An unprivileged process may install a filter only after PR_SET_NO_NEW_PRIVS. The filter
    // cannot be taken off again, which is why this must run in a child. Exit code 90 stays apart
    // from the codes of the test steps.
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
        ::_exit(90);
    }
}

// The moves of MoveWithoutReplacingMovesOnlyToAFreeName; the exit code says which step failed.
[[noreturn]] void MoveTwice(const fs::path& folder, bool refuseFlag)
{
    if (refuseFlag) {
        RefuseRenameat2();
    }
    if (!platform::MoveWithoutReplacing(folder / "installer.deb", folder / "placed.deb")) {
        ::_exit(1);
    }
    // The second move aims at the name the first one has just filled. It must fail, and with
    // EEXIST, whichever way the move is carried out.
    errno = 0;
    if (platform::MoveWithoutReplacing(folder / "other.deb", folder / "placed.deb") || errno != EEXIST) {
        ::_exit(2);
    }
    ::_exit(0);
}

} // namespace

TEST(StagedFile, MoveWithoutReplacingMovesOnlyToAFreeNameWithOrWithoutTheRenameFlag)
{
    for (const bool refuseFlag : {false, true}) {
        SCOPED_TRACE(refuseFlag ? "file system without RENAME_NOREPLACE" : "with it");
        TempDir dir;
        std::ofstream(dir.Path() / "installer.deb") << "verified";
        std::ofstream(dir.Path() / "other.deb") << "other";
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            MoveTwice(dir.Path(), refuseFlag);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child ended by a signal has no exit code, so this is checked before the code is read.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        // "verified" rather than "other" shows that the refused second move did not overwrite the
        // first file.
        EXPECT_EQ(ReadAll(dir.Path() / "placed.deb"), "verified");
        EXPECT_FALSE(fs::exists(dir.Path() / "installer.deb"));
        EXPECT_EQ(ReadAll(dir.Path() / "other.deb"), "other");
    }
}

namespace {

// In a child process: an open for an anonymous file fails, as on a file system without O_TMPFILE, so
// every save goes through a named temporary.
void RefuseAnonymousFiles()
{
    // Calls other than openat jump three instructions ahead to the allowing return. For openat the
    // third argument, the flags, is loaded and tested. JSET matches on any shared bit, so
    // O_DIRECTORY is masked out; otherwise plain opens of a folder would be refused with
    // EOPNOTSUPP as well.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, __O_TMPFILE & ~O_DIRECTORY, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EOPNOTSUPP & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
        ::_exit(90);
    }
}

// In a child process: renameat2 fails as without RENAME_NOREPLACE and no name can be removed.
void RefuseRenameat2AndUnlink()
{
    // A number other than renameat2 skips the EINVAL return and is compared with unlink, then
    // unlinkat. A match with unlink jumps over the second comparison to the EIO return, a match
    // with unlinkat falls into it, and everything else lands on the allowing return. Both calls
    // are listed because either can remove a name.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat2, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EINVAL & SECCOMP_RET_DATA)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_unlink, 1, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_unlinkat, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EIO & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
        ::_exit(90);
    }
}

// Runs body in a child process; its exit code (0 when body returns true).
int InChild(const std::function<bool()>& body)
{
    const pid_t child = ::fork();
    // _exit skips the destructors of objects copied from the parent, so the child does not delete
    // the TempDir that the parent still checks. A filter installed by body ends with the child.
    if (child == 0) {
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        // -1 covers a failed fork, a failed wait and a death by signal; it cannot be mistaken for
        // an exit code, which is never negative.
        return -1;
    }
    return WEXITSTATUS(status);
}

// A name of the given length in bytes ending in ".graph"; multiByte fills it with "ü" where it can.
std::string NameOfLength(size_t bytes, bool multiByte)
{
    const std::string tail = ".graph";
    std::string name;
    // For 255 bytes with multiByte, 249 are left beside the tail: 124 two-byte letters fill 248
    // and one "n" fills the last. A length below that of the tail adds nothing and returns the
    // tail alone.
    while (name.size() + tail.size() < bytes) {
        name += multiByte && bytes - tail.size() - name.size() >= 2 ? "\xC3\xBC" : "n";
    }
    return name + tail;
}

} // namespace

TEST(StagedFile, ANameUpTo255BytesIsSavedReplacedAndCopiedWithOrWithoutAnonymousFiles)
{
    struct Case
    {
        size_t bytes;
        bool multiByte;
    };
    for (const bool named : {false, true}) {
        // 255 bytes is the usual limit for one file name. With the pattern of the cleanup test, a
        // 236-byte target would need a temporary name of 1 + 236 + 13 + 6 = 256 bytes, so a named
        // temporary cannot carry the whole target name at any of these lengths.
        for (const Case c : {Case{236, false}, Case{241, false}, Case{255, false}, Case{255, true}}) {
            SCOPED_TRACE(std::to_string(c.bytes) + (c.multiByte ? " multi-byte" : "") +
                         (named ? " named temporary" : " anonymous temporary"));
            TempDir dir;
            const fs::path target = dir.Path() / NameOfLength(c.bytes, c.multiByte);
            ASSERT_EQ(target.filename().string().size(), c.bytes);
            std::ofstream(dir.Path() / "source") << "copied";
            const auto saves = [&] {
                if (named) {
                    RefuseAnonymousFiles();
                }
                std::error_code error;
                // The order matters: the first copy needs the name free, the two saves replace
                // what it placed, and the last copy must be refused. The file then has to read
                // "second".
                const bool placed = platform::CopyFileAtomically(dir.Path() / "source", target,
                                                                 platform::ExistingTarget::Keep, error);
                const bool replaced = platform::WriteFileAtomically(target, "first") &&
                                      platform::WriteFileAtomically(target, "second");
                const bool kept = !platform::CopyFileAtomically(dir.Path() / "source", target,
                                                                platform::ExistingTarget::Keep, error) &&
                                  error == std::errc::file_exists;
                return placed && replaced && kept;
            };
            // The filter would stay for the rest of the test program, so the named case runs in a
            // child. The other runs in this process, with its result turned into the same 0 or 1.
            EXPECT_EQ(named ? InChild(saves) : (saves() ? 0 : 1), 0);
            EXPECT_EQ(ReadAll(target), "second");
            EXPECT_TRUE(Temporaries(dir.Path()).empty());
        }
    }
}

TEST(StagedFile, AMoveByLinkWhoseOldNameCannotBeRemovedIsReportedFailed)
{
    TempDir dir;
    std::ofstream(dir.Path() / "installer.deb") << "verified";
    const int exit = InChild([&] {
        RefuseRenameat2AndUnlink();
        errno = 0;
        // With renameat2 refused, the new name is made by a link and the old one must then be
        // removed. When that fails the caller gets false and EIO, so a file still under its old
        // name is never reported as moved.
        return !platform::MoveWithoutReplacing(dir.Path() / "installer.deb", dir.Path() / "placed.deb") &&
               errno == EIO;
    });
    EXPECT_EQ(exit, 0);
    EXPECT_EQ(ReadAll(dir.Path() / "installer.deb"), "verified");
}

namespace {

// In a child process: the given system calls fail with the error.
void RefuseSystemCalls(std::initializer_list<int> calls, int error)
{
    std::vector<sock_filter> filter;
    filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
    // With two calls the filter is load, test, test, allow, refuse at 0 to 4. The first test has
    // left = 1 and jumps 2 past its successor, from 1 to 4; the second has left = 0 and jumps 1,
    // from 2 to 4.
    unsigned left = static_cast<unsigned>(calls.size());
    for (const int call : calls) {
        // Each test jumps to the refusal after the remaining tests and the allowing return.
        --left;
        // A jump distance is one byte, so the list can hold at most 255 calls.
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(call),
                                  static_cast<unsigned char>(left + 1), 0));
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    filter.push_back(
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA)));
    // The program only points into the vector, which is enough because the kernel copies the
    // instructions during prctl.
    sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
        ::_exit(90);
    }
}

// A save of kFileSize bytes written in blocks of a quarter, the write-back started after each.
bool SaveInBlocks(const fs::path& target, char version)
{
    const std::string content = Content(version);
    platform::StagedFile file;
    if (!file.Open(target)) {
        return false;
    }
    // Four blocks of 65536 bytes, the last starting at 196608. Each Write passes a full quarter,
    // which stays within content only because the size divides evenly. An early return leaves the
    // file uncommitted, so its destructor discards it.
    for (size_t at = 0; at < content.size(); at += kFileSize / 4) {
        if (!file.Write(content.data() + at, kFileSize / 4)) {
            return false;
        }
        // Only a head start for the disk: no result is looked at, and Commit still decides whether
        // the save succeeded.
        file.StartWriteBack();
    }
    return file.Commit();
}

} // namespace

TEST(StagedFile, AFileWrittenInBlocksWithItsWriteBackStartedIsSavedWhole)
{
    TempDir dir;
    const fs::path target = dir.Path() / "export.csv";
    ASSERT_TRUE(SaveInBlocks(target, 'a'));
    EXPECT_EQ(ReadAll(target), Content('a'));
    // Where the system has no early write-back the save is the same.
    EXPECT_EQ(InChild([&] {
                  RefuseSystemCalls({__NR_sync_file_range}, ENOSYS);
                  return SaveInBlocks(target, 'b');
              }),
              0);
    EXPECT_EQ(ReadAll(target), Content('b'));
    EXPECT_TRUE(Temporaries(dir.Path()).empty());
}

TEST(StagedFile, ASaveWhoseFlushToTheDiskFailsIsReportedFailedAndKeepsTheTarget)
{
    TempDir dir;
    const fs::path target = dir.Path() / "export.csv";
    ASSERT_TRUE(platform::WriteFileAtomically(target, "old"));
    for (const bool inBlocks : {false, true}) {
        SCOPED_TRACE(inBlocks ? "written in blocks" : "written at once");
        const int exit = InChild([&] {
            // Both flush calls are refused, so the test holds whichever of them a save uses.
            RefuseSystemCalls({__NR_fsync, __NR_fdatasync}, EIO);
            errno = 0;
            const bool saved =
                inBlocks ? SaveInBlocks(target, 'n') : platform::WriteFileAtomically(target, "new");
            // EIO must still be in errno after the failed save has cleaned up, including the
            // destructor of the StagedFile inside SaveInBlocks.
            return !saved && errno == EIO;
        });
        EXPECT_EQ(exit, 0);
        EXPECT_EQ(ReadAll(target), "old");
        EXPECT_TRUE(Temporaries(dir.Path()).empty());
    }
}

namespace {

// Larger than what a save frees at once.
constexpr size_t kLargeFileSize = 4 << 20;

// The handles of this process open on the file that was at path before its last name went.
size_t HandlesOfRemoved(const fs::path& path)
{
    // Linux adds this ending to the link under /proc/self/fd once the open file has lost its name,
    // so a handle on the new file at the same path does not match.
    const std::string removed = path.string() + " (deleted)";
    size_t found = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        // Another thread may close a handle between the listing and this read. The error overload
        // then gives an empty path, which is not counted, instead of throwing.
        std::error_code error;
        if (fs::read_symlink(entry.path(), error).string() == removed) {
            ++found;
        }
    }
    return found;
}

} // namespace

TEST(StagedFile, ALargeReplacedFileIsLetGoOnceTheSaveIsDone)
{
    TempDir dir;
    const fs::path target = dir.Path() / "export.csv";
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named temporary" : "anonymous temporary");
        const auto saves = [&] {
            if (named) {
                RefuseAnonymousFiles();
            }
            if (!platform::WriteFileAtomically(target, std::string(kLargeFileSize, 'a')) ||
                !platform::WriteFileAtomically(target, std::string(kLargeFileSize, 'b'))) {
                return false;
            }
            // The old file's handle goes with the thread that frees it.
            for (int wait = 0; wait < 1000 && HandlesOfRemoved(target) > 0; ++wait) {
                ::usleep(10 * 1000);
            }
            // The wait above is bounded at 1000 rounds of 10 ms, about ten seconds, after which a
            // handle still open fails the test. It has to happen inside the lambda, because in the
            // child the freeing thread would end with the process.
            return HandlesOfRemoved(target) == 0;
        };
        EXPECT_EQ(named ? InChild(saves) : (saves() ? 0 : 1), 0);
        EXPECT_EQ(ReadAll(target), std::string(kLargeFileSize, 'b'));
        EXPECT_TRUE(Temporaries(dir.Path()).empty());
    }
}

TEST(StagedFile, AReplacedFileStillOpenOrNamedElsewhereStaysWhole)
{
    // Five bytes and 4 MiB put one replaced file on each side of the size that a save frees at
    // once.
    for (const size_t size : {size_t{5}, kLargeFileSize}) {
        SCOPED_TRACE(size);
        TempDir dir;
        const fs::path target = dir.Path() / "export.csv";
        const fs::path otherName = dir.Path() / "kept.csv";
        const std::string old(size, 'o');
        ASSERT_TRUE(platform::WriteFileAtomically(target, old));
        const fs::path read = dir.Path() / "read.csv";
        ASSERT_TRUE(platform::WriteFileAtomically(read, old));
        // The second name and the open reader must exist before the saves below. Each keeps an old
        // file in use after its path is taken over, so freeing that file by cutting it short would
        // destroy data still needed.
        fs::create_hard_link(target, otherName);
        std::ifstream reader(read, std::ios::binary);

        ASSERT_TRUE(platform::WriteFileAtomically(target, "new"));
        ASSERT_TRUE(platform::WriteFileAtomically(read, "new"));
        EXPECT_EQ(ReadAll(target), "new");
        EXPECT_EQ(ReadAll(read), "new");
        EXPECT_EQ(ReadAll(otherName), old);
        // The stream reads only now, after the replacement, so the old bytes must come from the
        // file it opened earlier and not from the new one at that path.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reader), {}), old);
    }
}
