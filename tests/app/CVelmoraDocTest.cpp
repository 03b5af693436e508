/*
 * Imports log files by path and checks what becomes of them: refused, copied into the site data
 * folder, filed under the site named in the log, and selected. The tests write a file, queue an
 * answer where the overwrite question will come, run the import, then compare the result code, the
 * files on disk, the filed logs and the boxes shown. The answer must be set first, because the box
 * is answered while the import runs.
 */
#include "ImportTestSupport.h"

#include "app/CVelmoraDoc.h"

#include <algorithm>
#include <csignal>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace {

class ImportTest : public WorkingFolderFixture
{
protected:
    uint32_t Import(const std::filesystem::path& path) { return Import(Text(path)); }
    uint32_t Import(const CWideString& path)
    {
        // The document object lives for this one call, so what a test reads afterwards comes from
        // the settings, the location master and m_state, which outlive it.
        return CVelmoraDoc(*GetSettingsInterface(), *GetLocationMasterInterface(), m_state)
            .ImportOpenedFile(path);
    }
    void ExpectSelected(const std::u16string& site, const std::u16string& log)
    {
        CWideString selectedSite;
        CWideString selectedLog;
        uint16_t kind = 0;
        ASSERT_EQ(GetSettingsInterface()->GetSelectedNode(selectedSite, selectedLog, kind), 0);
        EXPECT_EQ(selectedSite, site.c_str());
        EXPECT_EQ(selectedLog, log.c_str());
        EXPECT_EQ(kind, 9);
    }

    StartupState m_state;
};

TEST_F(ImportTest, EmptyMissingAndOtherFilesAreRefusedWithoutABox)
{
    std::ofstream(m_temp.Path() / "a.txt") << "text";
    // A blank name and an existing file of another type give the same code, ending in F5; a .vml
    // name with no file behind it gives F6. The start-up mode stays at 1 through all three,
    // against 2 after a successful import.
    EXPECT_EQ(Import(CWideString(u"  ")), 0x830101F5u);
    EXPECT_EQ(Import(m_temp.Path() / "missing.vml"), 0x830101F6u);
    EXPECT_EQ(Import(m_temp.Path() / "a.txt"), 0x830101F5u);
    EXPECT_TRUE(m_boxes.Requests().empty());
    EXPECT_EQ(m_state.startupMode, 1u);
}

TEST_F(ImportTest, AnUpperCaseVmlIsCopiedFiledAndSelected)
{
    const std::filesystem::path source = m_temp.Path() / "outside" / "X.VML";
    WriteSiteLog(source, u"Lake A");
    EXPECT_EQ(Import(source), 0u);
    EXPECT_EQ(FileBytes(m_siteData / "X.VML"), FileBytes(source));
    EXPECT_EQ(FiledLogs(u"Lake A"), std::vector<std::u16string>{u"X.VML"});
    ExpectSelected(u"Lake A", u"X.VML");
    EXPECT_EQ(m_state.startupMode, 2u);
    EXPECT_TRUE(m_state.importedFileSelected);
    EXPECT_TRUE(m_boxes.Requests().empty());
    // Nothing half-copied is left beside it.
    for (const auto& entry : std::filesystem::directory_iterator(m_siteData)) {
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
    }
}

TEST_F(ImportTest, AFileAlreadyInSiteDataIsFiledWithoutACopy)
{
    WriteSiteLog(m_siteData / "here.vml", u"Lake A");
    const auto before = std::filesystem::last_write_time(m_siteData / "here.vml");
    // Joining paths does not remove the extra ".", so the text differs from m_siteData. The import
    // has to recognise the folder by its location, or it would take the file for an outside one.
    EXPECT_EQ(Import(m_workingFolder / "Site Data" / "." / "here.vml"), 0u);
    EXPECT_EQ(std::filesystem::last_write_time(m_siteData / "here.vml"), before);
    EXPECT_EQ(FiledLogs(u"Lake A"), std::vector<std::u16string>{u"here.vml"});
    EXPECT_TRUE(m_boxes.Requests().empty());
}

TEST_F(ImportTest, YesToTheOverwriteQuestionReplacesTheFile)
{
    WriteSiteLog(m_siteData / "X.vml", u"Old Site");
    const std::filesystem::path source = m_temp.Path() / "X.vml";
    WriteSiteLog(source, u"Lake A");
    // 6 is the id of the Yes button; the next test answers 7, No.
    m_boxes.SetAnswer(6);
    EXPECT_EQ(Import(source), 0u);
    ASSERT_EQ(m_boxes.Requests().size(), 1u);
    EXPECT_EQ(FileBytes(m_siteData / "X.vml"), FileBytes(source));
    EXPECT_EQ(FiledLogs(u"Lake A"), std::vector<std::u16string>{u"X.vml"});
}

TEST_F(ImportTest, NoToTheOverwriteQuestionKeepsTheOldFileUnderItsOwnSite)
{
    WriteSiteLog(m_siteData / "X.vml", u"Old Site");
    const std::string oldBytes = FileBytes(m_siteData / "X.vml");
    const std::filesystem::path source = m_temp.Path() / "X.vml";
    WriteSiteLog(source, u"Lake A");
    m_boxes.SetAnswer(7);
    // Declining is not a failure: the import returns 0 and goes on with the file already in the
    // folder. X.vml is therefore filed and selected under Old Site, and Lake A gets no entry.
    EXPECT_EQ(Import(source), 0u);
    const auto boxes = m_boxes.Requests();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(std::u16string(boxes[0].text.View()),
              u"Another file with the same name exists in the 'Site Data' folder.\nDo you want to overwrite "
              u"existing file?\nX.vml?");
    EXPECT_EQ(boxes[0].style, 0x24u);
    EXPECT_EQ(FileBytes(m_siteData / "X.vml"), oldBytes);
    EXPECT_EQ(FiledLogs(u"Old Site"), std::vector<std::u16string>{u"X.vml"});
    EXPECT_TRUE(FiledLogs(u"Lake A").empty());
    ExpectSelected(u"Old Site", u"X.vml");
}

TEST_F(ImportTest, AReadOnlySiteDataFolderFailsTheCopyWithItsBox)
{
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes into read-only folders";
    }
    const std::filesystem::path source = m_temp.Path() / "X.VML";
    WriteSiteLog(source, u"Lake A");
    ::chmod(m_siteData.c_str(), 0555);
    // The result is kept and checked after the folder is writable again, so no assertion can end
    // the test with it still locked. Mode 0555 lets files be listed and read but not created.
    const uint32_t result = Import(source);
    ::chmod(m_siteData.c_str(), 0755);
    EXPECT_EQ(result, 0x83010202u);
    const auto boxes = m_boxes.Requests();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(std::u16string(boxes[0].text.View()),
              u"Unable to import file X.VML into Velmora working directory");
    EXPECT_FALSE(std::filesystem::exists(m_siteData / "X.VML"));
}

// The regular files of a folder, by name.
std::vector<std::string> FilesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            names.push_back(entry.path().filename().string());
        }
    }
    // Directory iteration has no fixed order; sorting lets callers compare with a literal list.
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(ImportTest, AFailedCopyLeavesNoFileBehind)
{
    const std::filesystem::path source = m_temp.Path() / "X.VML";
    WriteSiteLog(source, u"Lake A");
    uint32_t result = 0;
    {
        // A file-size limit makes the copy's writes fail, also for root.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit tiny = old;
        // Only the soft limit drops, to 16 bytes, so the old value can be put back without
        // privileges. A log longer than that fails part-way through its copy. Ignoring SIGXFSZ is
        // needed as well: its default action ends the process, while ignored it lets the write
        // return an error.
        tiny.rlim_cur = 16;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
        // The limit holds for every file the process writes, so the source log is written before
        // it and the checks wait until it is lifted.
        result = Import(source);
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
    }
    EXPECT_EQ(result, 0x83010202u);
    ASSERT_EQ(m_boxes.Requests().size(), 1u);
    EXPECT_TRUE(FilesIn(m_siteData).empty());
    EXPECT_TRUE(FiledLogs(u"Lake A").empty());
}

TEST_F(ImportTest, TheCopyTouchesNoOtherFileOfSiteData)
{
    // A name the copy might have chosen for its own work stays the user's.
    const std::filesystem::path neighbour = m_siteData / ".X.VML.importing";
    std::ofstream(neighbour) << "someone else's";
    const std::filesystem::path source = m_temp.Path() / "X.VML";
    WriteSiteLog(source, u"Lake A");
    EXPECT_EQ(Import(source), 0u);
    EXPECT_EQ(FileBytes(neighbour), "someone else's");
    EXPECT_EQ(FileBytes(m_siteData / "X.VML"), FileBytes(source));
    EXPECT_EQ(FilesIn(m_siteData), (std::vector<std::string>{".X.VML.importing", "X.VML"}));
}

TEST_F(ImportTest, ADamagedLogShowsUnableToOpenWithWhy)
{
    const std::filesystem::path source = m_temp.Path() / "bad.vml";
    std::ofstream(source) << "not a log";
    EXPECT_NE(Import(source), 0u);
    const auto boxes = m_boxes.Requests();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(std::u16string(boxes[0].text.View()),
              u"Unable to open file " + source.u16string() + u"\nThe file is not a log.");
    EXPECT_FALSE(std::filesystem::exists(m_siteData / "bad.vml"));
}

} // namespace
