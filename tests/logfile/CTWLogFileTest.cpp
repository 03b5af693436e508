/*
 * Saves, loads, appends and merges real log files in the test's own folder and checks the result
 * codes, the contents and the files left behind. Two helpers write overlapping parts of one log;
 * Append joins two such files by path, while MergeLogFilesWithSameId finds the files of one log
 * GUID in a folder, joins them and moves the inputs to an archive folder. RowSeconds and NoteTexts
 * turn a loaded log into plain vectors, so that a whole log is compared at once. The failure tests
 * also look for stray or lost files.
 */
#include "logfile/CTWLogFile.h"

#include "foundation/CGuid.h"
#include "foundation/ErrorLog.h"
#include "foundation/Paths.h"
#include "foundation/WorkingFolder.h"
#include "logfile/LogFileMerge.h"
#include "logfile/LogFileResults.h"

#include "LogObjectSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

using namespace TWSystem;
using namespace logtest;

namespace {

class LogFileTest : public ExportSettingsTest
{
protected:
    // Saves the reference log (rows at minutes 0 to 4) as the file.
    CWideString SaveReference(const std::string& name)
    {
        CTWLogFile log;
        FillReferenceLog(log);
        log.SetFilePath(At(name));
        // EXPECT and not ASSERT: a fatal gtest assertion returns without a value, so it cannot be
        // used in a helper that returns the path.
        EXPECT_EQ(log.Save(), 0u);
        return At(name);
    }

    // Log B of the reference log: rows at minutes 3 to 7 (3 and 4 with other values than A's), the
    // stop note that A holds too, another note at the time of A's text note, and one note more.
    CWideString SaveSecondPart(const std::string& name, const std::function<void(CTWLogFile&)>& change = {})
    {
        CTWLogFile log;
        // Starting from the reference log keeps the GUID, name, serial number and channel headers
        // equal, which Append insists on; the rows and notes are then replaced.
        FillReferenceLog(log);
        CDynArray<CTWLogFileDataRow> rows;
        for (uint32_t k = 3; k < 8; ++k) {
            CTWLogFileDataRow row;
            // k is the minute: k = 3 gives a row 180 seconds after the start with the cells 103
            // and 203, so a value in a merged log tells which file it came from.
            row.SetTime(CDeviceTime(kReferenceStart + 60 * k, 0));
            row.SetCellCount(2);
            row.SetValue(0, LogDataValue{100.0f + static_cast<float>(k), 0});
            row.SetValue(1, LogDataValue{200.0f + static_cast<float>(k), 0});
            rows.Add(row);
        }
        log.SetDataRows(rows);
        CDynArray<CTWLogNotesRecord> notes;
        notes.Add(TextNote(kReferenceStart + 90, u"Other visitor"));
        notes.Add(StdNote(kReferenceStart + 300, kNoteLogCommand, {0xF0, 0x14}));
        notes.Add(StdNote(kReferenceStart + 400, kNoteDeviceOnline));
        log.SetNoteRecords(notes);
        // Runs after the rows and notes are in place and before the save, so a test can override
        // any of them. The check is needed because calling an empty std::function throws.
        if (change) {
            change(log);
        }
        log.SetFilePath(At(name));
        EXPECT_EQ(log.Save(), 0u);
        return At(name);
    }

    // Gives the row times as seconds after kReferenceStart, in stored order. The subtraction is
    // unsigned, so a row before the start would show up as a very large number.
    static std::vector<uint32_t> RowSeconds(const CTWLogFile& log)
    {
        std::vector<uint32_t> seconds;
        for (uint32_t k = 0; k < log.GetDataRowCount(); ++k) {
            CDeviceTime time;
            EXPECT_EQ(log.GetDataRowTime(k, time), 0u);
            seconds.push_back(time.GetSeconds() - kReferenceStart);
        }
        return seconds;
    }

    // Turns each record into its typed note and then into display text, keeping the order of the
    // log, so a comparison checks type, content and order together.
    static std::vector<std::u16string> NoteTexts(const CTWLogFile& log)
    {
        CDynArray<CTWLogNotesRecord> notes;
        log.GetNotes(notes);
        std::vector<std::u16string> texts;
        for (const CTWLogNotesRecord& record : notes) {
            std::unique_ptr<CTWStdNote> note;
            EXPECT_EQ(CreateLogNote(record, note), 0u);
            // Copies the text into an owning string, so the vector does not depend on how long the
            // formatted text lives.
            texts.push_back(std::u16string(FormatStdNoteText(*note).View()));
        }
        return texts;
    }
};

} // namespace

// --- load and save ----------------------------------------------------------------------------------

TEST_F(LogFileTest, EachLoadModeReadsItsPartsAndOnlyAFullLoadSavesBack)
{
    const CWideString path = SaveReference("ref.vml");
    struct Case
    {
        uint32_t mode;
        bool notes;
        bool data;
        bool cursor;
        uint32_t save;
    };
    // The three partial modes all refuse Save with the same code, though only kLoadCursor reports
    // IsCursorMode. Only a full load holds the whole log in memory and may replace the file.
    const Case cases[] = {
        {kLoadConfiguration, false, false, false, kLogSaveInCursorMode},
        {kLoadNotes, true, false, false, kLogSaveInCursorMode},
        {kLoadFull, true, true, false, kResultOk},
        {kLoadCursor, true, true, true, kLogSaveInCursorMode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        CTWLogFile log;
        ASSERT_EQ(log.Load(path, c.mode), 0u);
        EXPECT_EQ(log.GetLoadMode(), c.mode);
        EXPECT_EQ(log.GetLogName(), u"Well 7");
        EXPECT_EQ(log.AreNotesLoaded(), c.notes);
        EXPECT_EQ(log.IsDataLoaded(), c.data);
        EXPECT_EQ(log.IsCursorMode(), c.cursor);
        EXPECT_EQ(log.GetDataRowCount(), c.data ? 5u : 0u);
        EXPECT_EQ(log.GetFilePath(), path);
        EXPECT_EQ(log.GetCreatorUserName(), GetUserNameString());
        // 1970 is the year that an unset Unix time would give.
        EXPECT_NE(log.GetCreationTime().wYear, 1970);
        EXPECT_EQ(log.Save(), c.save);
    }

    // A full load saved back reads the same again.
    CTWLogFile again;
    // The kLoadFull case has rewritten ref.vml inside the loop, so this load reads the saved-back
    // file and not the one SaveReference wrote.
    ASSERT_EQ(again.Load(path, kLoadFull), 0u);
    EXPECT_EQ(RowSeconds(again), (std::vector<uint32_t>{0, 60, 120, 180, 240}));
    EXPECT_EQ(NoteTexts(again).size(), 3u);
    CDynArray<CTWLogNotesRecord> notes;
    CTWLogFile configOnly;
    ASSERT_EQ(configOnly.Load(path, kLoadConfiguration), 0u);
    // Asking for notes that were not loaded is an error and not an empty list, so a caller can
    // tell it from a log without notes.
    EXPECT_EQ(configOnly.GetNoteRecords(notes), kLogNotesNotLoaded);
}

TEST_F(LogFileTest, LoadFailuresLeaveTheObjectCleared)
{
    CTWLogFile log;
    EXPECT_EQ(log.Load(At("missing.vml"), kLoadFull), kLogFileMissing);
    WriteText(Dir() / "junk.vml", "not a log at all");
    // Only failure is asked for here, not a certain code; what counts is the state checked in the
    // next two lines.
    EXPECT_TRUE(LogFailed(log.Load(At("junk.vml"), kLoadFull)));
    EXPECT_FALSE(log.IsLoaded());
    EXPECT_TRUE(log.GetFilePath().IsEmpty());
    // The file is a good one, so the refusal comes from the mode 7 alone.
    EXPECT_EQ(log.Load(SaveReference("ref.vml"), 7), kInvalidArgument);
}

TEST_F(LogFileTest, ALogBuiltByHandSavesAndOneWithoutDataLoadsAgain)
{
    CTWLogFile log;
    FillLinearConfiguration(log);
    log.SetNewLogGuid(ReferenceLogGuid());
    // A log made in memory has no path until SetFilePath gives it one, so Save has nowhere to
    // write.
    EXPECT_EQ(log.Save(), kLogInvalidPath);
    log.SetFilePath(At("setup.vml"));
    ASSERT_EQ(log.Save(), 0u);

    // No data headers: the file has no data block, and a full load finds no data rather than a fault.
    CTWLogFile loaded;
    // The result is not 0, yet the configuration has been read and stays in the object, unlike
    // after the failures in the test above. A caller must tell kLogNoDataRows from a real failure.
    EXPECT_EQ(loaded.Load(At("setup.vml"), kLoadFull), kLogNoDataRows);
    EXPECT_EQ(loaded.GetLogName(), u"Well 7");
    EXPECT_TRUE(IsEqualGuid(loaded.GetLogGuid(), ReferenceLogGuid()));
}

TEST_F(LogFileTest, SaveAsWritesTheChosenPartsAndAFailedWriteLeavesNoFile)
{
    CTWLogFile log;
    ASSERT_EQ(log.Load(SaveReference("ref.vml"), kLoadFull), 0u);

    // With both parts switched off only the configuration is written, so the full load below finds
    // neither rows nor notes.
    ASSERT_EQ(log.SaveAs(At("bare.vml"), false, false), 0u);
    // A successful SaveAs makes the new path the log's own. The last check of this test relies on
    // it: the failed saves must leave bare.vml in place.
    EXPECT_EQ(log.GetFilePath(), At("bare.vml"));
    CTWLogFile bare;
    EXPECT_EQ(bare.Load(At("bare.vml"), kLoadFull), kLogNoDataRows);
    EXPECT_FALSE(bare.AreNotesLoaded());

    EXPECT_EQ(log.SaveAs(CWideString(), true, true), kLogInvalidPath);
    EXPECT_EQ(log.SaveAs(At("no/such/folder/x.vml"), true, true), kLogOpenFailed);

    // The listing is taken before the failing save, so that a leftover of any name shows up in the
    // comparison.
    const auto before = FileNames(Dir());
    uint32_t result = 0;
    {
        // The limit holds for this block only, so that it cannot disturb anything after it; 600
        // bytes are too few for the whole log, so the save breaks off part way.
        FileSizeLimit limit(600);
        result = log.SaveAs(At("short.vml"), true, true);
    }
    EXPECT_TRUE(LogFailed(result));
    EXPECT_EQ(FileNames(Dir()), before); // neither the file nor its temporary
    EXPECT_EQ(log.GetFilePath(), At("bare.vml"));
}

// --- append -----------------------------------------------------------------------------------------

TEST_F(LogFileTest, AppendMergesRowsAndNotesKeepingEachTimeOnce)
{
    const CWideString a = SaveReference("a.vml");
    const CWideString b = SaveSecondPart("b.vml");
    // Left empty, so Append makes the name itself: the log name, "_Append_" and a time stamp down
    // to the millisecond.
    CWideString merged;
    ASSERT_EQ(CTWLogFile::Append(a, b, merged), 0u);
    EXPECT_TRUE(std::regex_match(
        merged.ToUtf8(),
        std::regex(".*/Well 7_Append_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d-\\d{3}\\.vml")));

    CTWLogFile log;
    ASSERT_EQ(log.Load(merged, kLoadFull), 0u);
    // A has minutes 0 to 4 and B minutes 3 to 7. Minutes 3 and 4 are in both and are taken once,
    // so 5 + 5 rows become 8.
    EXPECT_EQ(RowSeconds(log), (std::vector<uint32_t>{0, 60, 120, 180, 240, 300, 360, 420}));
    LogDataValue cell;
    // Row 4 is minute 4, which both files hold. B's cell would be 104, so 15.125 shows that A, the
    // first argument, wins.
    ASSERT_EQ(log.GetDataValue(4, 0, cell), 0u);
    EXPECT_EQ(cell.value, 15.125f); // A's row on an equal time
    // Row 5 is minute 5, which only B holds: 100 + 5 = 105.
    ASSERT_EQ(log.GetDataValue(5, 0, cell), 0u);
    EXPECT_EQ(cell.value, 105.0f);
    // Two different notes of one time are both kept; the stop note both files hold is taken once.
    EXPECT_EQ(NoteTexts(log),
              (std::vector<std::u16string>{u"Device Reset", u"User Note: \"Site visit\nbattery swapped\"",
                                           u"User Note: \"Other visitor\"", u"Manual Stop Command",
                                           u"Device Put Online"}));
    LogMetaTag tag;
    // The merged log records where it came from: both source paths, each in quotes and joined by a
    // plus sign.
    ASSERT_EQ(log.GetMetaTagByName(u"AppendFile1", tag), 0u);
    EXPECT_EQ(tag.GetValueAsText(), CWideString(u"\"") + a + u"\" + \"" + b + u"\"");
}

TEST_F(LogFileTest, AppendRefusesFilesOfAnotherLog)
{
    const CWideString a = SaveReference("a.vml");
    struct Case
    {
        const char* name;
        std::function<void(CTWLogFile&)> change;
        uint32_t result;
    };
    GUID other;
    CGuid::Parse(u"{11111111-2222-3333-4444-555555555555}", other);
    // Each case changes B in one respect, so the code tells which check refused it. A zero GUID is
    // refused like a foreign one, and the names are compared with regard to case: "WELL 7" is not
    // "Well 7".
    const Case cases[] = {
        {"guid", [&](CTWLogFile& log) { log.SetNewLogGuid(other); }, kLogMergeBadId},
        {"zero guid", [](CTWLogFile& log) { log.SetNewLogGuid(GUID{}); }, kLogMergeBadId},
        {"name case", [](CTWLogFile& log) { log.SetLogName(u"WELL 7"); }, kLogMergeBadName},
        {"serial", [](CTWLogFile& log) { log.SetMetaTag(5, CVariant(static_cast<uint32_t>(777))); },
         kLogMergeBadSerial},
        {"channel count",
         [](CTWLogFile& log) {
             LogDataSiteHeader site;
             log.GetSiteHeader(site);
             CDynArray<LogChannelHeader> one;
             one.Add(LogChannelHeader{0, 3, 2, 17, 654321});
             log.SetDataHeaders(site, one);
             // The rows go too, since they have two cells each and the log now has one channel.
             log.SetDataRows({});
         },
         kLogChannelCountMismatch},
        {"unit",
         [](CTWLogFile& log) {
             LogDataSiteHeader site;
             log.GetSiteHeader(site);
             CDynArray<LogChannelHeader> headers;
             log.GetChannelHeaders(headers);
             // The number of channels stays 2, so the count check passes and the difference has to
             // be found by comparing the headers one by one.
             headers[1].unitId = 2;
             log.SetDataHeaders(site, headers);
         },
         kLogMergeBadMap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Writes b.vml anew in each round, from the reference log again, so the changes of the
        // cases do not add up.
        const CWideString b = SaveSecondPart("b.vml", c.change);
        CWideString merged = At("merged.vml");
        EXPECT_EQ(CTWLogFile::Append(a, b, merged), c.result);
        // A refused append must not leave an output file, not even a partly written one.
        EXPECT_FALSE(FileExists(merged));
    }
    CWideString merged;
    EXPECT_EQ(CTWLogFile::Append(a, At("none.vml"), merged), kLogFileMissing);
}

TEST_F(LogFileTest, AppendTakesTheNextFreeAppendTagNumber)
{
    CTWLogFile first;
    FillReferenceLog(first);
    // The tag is in lower case on purpose: names are looked up without regard to case, so number 1
    // counts as taken and Append moves on to AppendFile2 without touching the earlier text.
    first.AddOrReplaceMetaTag(LogMetaTag(CWideString(u"appendfile1"), CVariant(u"earlier")));
    first.SetFilePath(At("a.vml"));
    ASSERT_EQ(first.Save(), 0u);
    CWideString merged = At("merged.vml");
    ASSERT_EQ(CTWLogFile::Append(At("a.vml"), SaveSecondPart("b.vml"), merged), 0u);
    CTWLogFile log;
    // Tags belong to the configuration, so the lightest load mode is enough to read them.
    ASSERT_EQ(log.Load(merged, kLoadConfiguration), 0u);
    LogMetaTag tag;
    EXPECT_EQ(log.GetMetaTagByName(u"AppendFile1", tag), 0u);
    EXPECT_EQ(tag.GetValueAsText(), u"earlier");
    EXPECT_EQ(log.GetMetaTagByName(u"AppendFile2", tag), 0u);
}

TEST(MergeNoteRecords, TakesOnlyIdenticalRecordsOnce)
{
    // The first list has three records and the second four. The offline note at 100 and the reset
    // at 300 are in both and are taken once, which leaves 5. Sharing a time is not enough to be
    // dropped: three different notes at 100 all stay.
    const CTWLogNotesRecord reset = StdNote(100, kNoteDeviceReset);
    const CTWLogNotesRecord offline = StdNote(100, kNoteDeviceOffline);
    const CTWLogNotesRecord online = StdNote(200, kNoteDeviceOnline);
    const CTWLogNotesRecord later = StdNote(300, kNoteDeviceReset);
    CDynArray<CTWLogNotesRecord> a;
    a.Add(reset);
    a.Add(offline);
    a.Add(later);
    CDynArray<CTWLogNotesRecord> b;
    b.Add(offline);
    b.Add(StdNote(100, kNoteSensorEnabled, {0x00, 0x02}));
    b.Add(online);
    b.Add(later);
    const CDynArray<CTWLogNotesRecord> merged = MergeNoteRecords(a, b);
    std::vector<std::pair<uint32_t, uint32_t>> got;
    for (const CTWLogNotesRecord& note : merged) {
        got.emplace_back(note.GetTimeStamp().GetSeconds(), note.GetNoteType());
    }
    // The result is ordered by time, and at an equal time the records of the first list come
    // before those of the second.
    EXPECT_EQ(got, (std::vector<std::pair<uint32_t, uint32_t>>{{100, kNoteDeviceReset},
                                                               {100, kNoteDeviceOffline},
                                                               {100, kNoteSensorEnabled},
                                                               {200, kNoteDeviceOnline},
                                                               {300, kNoteDeviceReset}}));
    // With one list empty the other comes back whole: 3 records and 4.
    EXPECT_EQ(MergeNoteRecords(a, {}).GetCount(), 3u);
    EXPECT_EQ(MergeNoteRecords({}, b).GetCount(), 4u);
}

// --- names, finding and merging files ---------------------------------------------------------------

TEST_F(LogFileTest, MakeLogFileNameKeepsOutsideNamesInsideTheFolder)
{
    // The optional number in brackets is what a name gets when the plain one is already taken.
    const std::regex stamp("_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d-\\d{3}(\\(\\d+\\))?\\.vml");
    const CWideString folder = PathText(Dir());
    // Slashes, backslashes and colons each become an underscore, and of two dots in a row the
    // first does too. So "../" turns into "_._", and the path in the second case into
    // "_.__._etc_passwd". An empty name is replaced by "LogFile".
    const struct
    {
        const char16_t* base;
        const char* prefix;
    } cases[] = {
        {u"Well 7", "Well 7"},
        {u"../../etc/passwd", "_.__._etc_passwd"},
        {u"C:\\logs\\x:y", "C__logs_x_y"},
        {u"", "LogFile"},
    };
    for (const auto& c : cases) {
        const std::string name = MakeLogFileName(c.base, folder).ToUtf8();
        SCOPED_TRACE(name);
        ASSERT_EQ(name.rfind(Dir().string() + "/", 0), 0u);
        // Cuts off the folder and its slash, so the checks below see the file name alone; a slash
        // or ".." left in it could lead out of the folder.
        const std::string file = name.substr(Dir().string().size() + 1);
        EXPECT_EQ(file.find('/'), std::string::npos);
        EXPECT_EQ(file.find(".."), std::string::npos);
        EXPECT_EQ(file.rfind(c.prefix, 0), 0u);
        // What follows the prefix must match the stamp as a whole, so nothing else from the given
        // name can slip in between.
        EXPECT_TRUE(std::regex_match(file.substr(std::strlen(c.prefix)), stamp));
    }

    // No two calls get the same name, even before their files exist.
    std::set<std::string> names;
    // No file is created here and many calls fall within one millisecond, so neither a look at the
    // disk nor the time stamp alone can keep the names apart.
    for (int i = 0; i < 200; ++i) {
        names.insert(MakeLogFileName(u"Burst", folder).ToUtf8());
    }
    EXPECT_EQ(names.size(), 200u);

    // The working folder's "Site Data" when no folder is given.
    ASSERT_EQ(SetWorkingDirectory(PathText(Dir()).GetBuffer()), 0u);
    EXPECT_EQ(MakeLogFileName(u"Well", u"").ToUtf8().rfind((Dir() / "Site Data/Well_").string(), 0), 0u);
}

TEST_F(LogFileTest, MakeLogFileNameOfALongNameMakesAFileAndItsGraphFile)
{
    for (const std::u16string& base : {std::u16string(300, u'W'), std::u16string(200, u'\u00e9')}) {
        const CWideString path = MakeLogFileName(CWideString(std::u16string_view(base)), PathText(Dir()));
        const std::filesystem::path file(path.ToUtf8());
        SCOPED_TRACE(file.filename().string());
        EXPECT_EQ(file.parent_path(), Dir());
        EXPECT_TRUE(file.filename().string().ends_with(".vml"));
        WriteText(file, "x");
        // The graph file adds six more bytes to the name, so the log's own name has to leave room
        // for them.
        WriteText(file.string() + ".graph", "x");
        EXPECT_TRUE(std::filesystem::exists(file.string() + ".graph"));
    }
}

TEST_F(LogFileTest, MakeLogFileNameCountsPastAnExistingFile)
{
    // Create the name of this very millisecond, then ask: in the same millisecond the answer is the
    // collision form. Tried until both fall in one millisecond.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // The stamp has to be built exactly as MakeLogFileName builds its own, in local time and
        // with milliseconds; otherwise the names would never clash.
        const SYSTEMTIME now = GetLocalTimeNow();
        const std::string stamp =
            FormatNarrowTextOf("%04d-%02d-%02d_%02d-%02d-%02d-%03d", now.wYear, now.wMonth, now.wDay,
                               now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
        const auto taken = Dir() / ("Clash_" + stamp + ".vml");
        WriteText(taken, "x");
        const std::string name = MakeLogFileName(u"Clash", PathText(Dir())).ToUtf8();
        // When the clock has moved on, the name carries another stamp and nothing was tested, so
        // the next round tries again. When the stamps agree, the count must start at 2.
        if (name.find(stamp) != std::string::npos) {
            EXPECT_EQ(name, (Dir() / ("Clash_" + stamp + "(2).vml")).string());
            return;
        }
    }
    FAIL() << "never two calls within one millisecond";
}

TEST_F(LogFileTest, FindLogFilesListsTheLogsFilesOldestFirst)
{
    SaveReference("1.vml");
    // This file differs from the reference log in its GUID, so it must be passed over although its
    // name and contents look alike.
    SaveSecondPart("2.vml", [](CTWLogFile& log) {
        GUID other;
        CGuid::Parse(u"{11111111-2222-3333-4444-555555555555}", other);
        log.SetNewLogGuid(other);
    });
    SaveSecondPart("3.vml");
    WriteText(Dir() / "4.vml", "broken");
    WriteText(Dir() / "5.txt", "not a log");
    CDynArray<CWideString> paths;
    // The unreadable 4.vml is skipped and does not make the search fail; only 1.vml and 3.vml
    // carry the GUID.
    ASSERT_EQ(FindLogFilesWithLogGuid(ReferenceLogGuid(), PathText(Dir()), paths), 0u);
    ASSERT_EQ(paths.GetCount(), 2u);
    EXPECT_EQ(paths[0], At("1.vml"));
    EXPECT_EQ(paths[1], At("3.vml"));
    // A zero GUID matches nothing, and that is no error. The list still holds two paths from the
    // call before, so a count of 0 shows that it is emptied first.
    EXPECT_EQ(FindLogFilesWithLogGuid(GUID{}, PathText(Dir()), paths), 0u);
    EXPECT_EQ(paths.GetCount(), 0u);
}

TEST_F(LogFileTest, MergeOfTwoFilesLeavesOneFileAndArchivesTheInputs)
{
    std::filesystem::create_directories(Dir() / "site" / "Archive");
    const CWideString site = PathText(Dir() / "site");
    const CWideString archive = PathText(Dir() / "site" / "Archive");
    SaveReference("site/a.vml");
    SaveSecondPart("site/b.vml");

    CWideString merged;
    CDynArray<CWideString> messages;
    ASSERT_EQ(MergeLogFilesWithSameId(ReferenceLogGuid(), merged, messages, site, archive), 0u);
    EXPECT_EQ(messages.GetCount(), 0u);
    EXPECT_EQ(FileNames(Dir() / "site" / "Archive"), (std::vector<std::string>{"a.vml", "b.vml"}));
    // The archive folder is listed first, so left[1] is the merged log.
    const std::vector<std::string> left = FileNames(Dir() / "site");
    ASSERT_EQ(left.size(), 2u); // the merged file and the archive folder
    EXPECT_EQ(CWideString::FromUtf8((Dir() / "site" / left[1]).string()), merged);

    CTWLogFile log;
    ASSERT_EQ(log.Load(merged, kLoadFull), 0u);
    const std::vector<uint32_t> seconds = RowSeconds(log);
    EXPECT_EQ(seconds, (std::vector<uint32_t>{0, 60, 120, 180, 240, 300, 360, 420}));
    CDynArray<CTWLogNotesRecord> notes;
    log.GetNotes(notes);
    EXPECT_EQ(notes.GetCount(), 5u);

    // Merging again finds the one file.
    ASSERT_EQ(MergeLogFilesWithSameId(ReferenceLogGuid(), merged, messages, site, archive), 0u);
    // With a single file there is nothing to append, so its own path comes back and no further
    // file is made.
    EXPECT_EQ(CWideString::FromUtf8((Dir() / "site" / left[1]).string()), merged);
}

TEST_F(LogFileTest, TheMergedLogKeepsTheNewestGraphSettingsAndTheOldOnesGoWithTheirLogs)
{
    std::filesystem::create_directories(Dir() / "site" / "Archive");
    const auto write = [](const std::filesystem::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    };
    SaveReference("site/a.vml");
    SaveSecondPart("site/b.vml");
    // Each log has a companion file named after it with ".graph" added. The two texts differ, so
    // the merged log's companion shows whose settings it took.
    write(Dir() / "site" / "a.vml.graph", "graph settings of a");
    write(Dir() / "site" / "b.vml.graph", "graph settings of b");

    CWideString merged;
    CDynArray<CWideString> messages;
    ASSERT_EQ(MergeLogFilesWithSameId(ReferenceLogGuid(), merged, messages, PathText(Dir() / "site"),
                                      PathText(Dir() / "site" / "Archive")),
              0u);
    const std::filesystem::path mergedLog(merged.ToUtf8());
    const std::string mergedName = mergedLog.filename().string();
    EXPECT_EQ(FileNames(Dir() / "site"),
              (std::vector<std::string>{"Archive", mergedName, mergedName + ".graph"}));
    std::ifstream graph(mergedLog.string() + ".graph", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(graph), {}), "graph settings of b");
    // Both old companions are archived beside their logs. The settings of b are therefore in two
    // places: here and beside the merged log.
    EXPECT_EQ(FileNames(Dir() / "site" / "Archive"),
              (std::vector<std::string>{"a.vml", "a.vml.graph", "b.vml", "b.vml.graph"}));
}

TEST_F(LogFileTest, MergeReportsTheFailedAppendAndStillArchivesThePairBefore)
{
    std::filesystem::create_directories(Dir() / "Archive");
    const CWideString a = SaveReference("a.vml");
    const CWideString b = SaveSecondPart("b.vml");
    // The other serial number makes Append refuse this file, while its GUID still matches, so the
    // merge picks it up after a and b.
    const CWideString c = SaveSecondPart(
        "c.vml", [](CTWLogFile& log) { log.SetMetaTag(5, CVariant(static_cast<uint32_t>(777))); });
    CWideString merged;
    CDynArray<CWideString> messages;
    // The call returns 0 although one append fails; the failure is reported only through the
    // messages, so a caller has to look at them as well.
    ASSERT_EQ(MergeLogFilesWithSameId(ReferenceLogGuid(), merged, messages, PathText(Dir()), At("Archive")),
              0u);
    ASSERT_EQ(messages.GetCount(), 1u);
    EXPECT_EQ(messages[0],
              CWideString(u"Failed to merge log files: %s and %s - %08X", merged, c, kLogMergeBadSerial));
    // Only the inputs whose rows are in the merged file are archived. c.vml stays where it is,
    // since its data is in no other file.
    EXPECT_EQ(FileNames(Dir() / "Archive"), (std::vector<std::string>{"a.vml", "b.vml"}));
    EXPECT_TRUE(FileExists(c));
}

TEST_F(LogFileTest, MergeEdgeResults)
{
    // Starts with a text, so that the first call is seen to clear the path when it finds no file.
    CWideString merged = u"stale";
    CDynArray<CWideString> messages;
    std::filesystem::create_directories(Dir() / "empty");
    EXPECT_EQ(MergeLogFilesWithSameId(ReferenceLogGuid(), merged, messages, At("empty"), At("empty")), 0u);
    EXPECT_TRUE(merged.IsEmpty());
    EXPECT_EQ(MergeLogFilesWithSameId(GUID{}, merged, messages, At("empty"), At("empty")), kFailure);
    EXPECT_EQ(MergeLogFilesWithSameId(ReferenceLogGuid(), merged, messages, At("nowhere"), At("empty")),
              kNullArgument);
    // One message after three calls: the empty folder and the zero GUID add none, only the folder
    // that does not exist does.
    ASSERT_EQ(messages.GetCount(), 1u);
    EXPECT_EQ(messages[0], u"Invalid log path");

    const CWideString only = SaveReference("empty/only.vml");
    // A lone file is handed back as it is and stays in place, even with the same folder given for
    // the archive.
    EXPECT_EQ(MergeLogFilesWithSameId(ReferenceLogGuid(), merged, messages, At("empty"), At("empty")), 0u);
    EXPECT_EQ(merged, only);
}

TEST_F(LogFileTest, LatestDataTimeComesFromTheNewestFileAndHasNoUpperLimit)
{
    // Moves the error log into the test folder. It has to be set before the call below, which
    // writes the line that is read back from GetErrorLogPath.
    ScopedEnvironment state("XDG_STATE_HOME", (Dir() / "state").c_str());
    SaveReference("a.vml");
    SaveSecondPart("b.vml", [](CTWLogFile& log) {
        // Rows past 2020 and far past it: the latest time is not clamped.
        CTWLogFileDataRow row;
        // 4000000000 fits an unsigned 32-bit number but not a signed one, whose limit is
        // 2147483647, so a signed step on the way would spoil it. It lies in the year 2096.
        row.SetTime(CDeviceTime(4000000000u, 0));
        row.SetCellCount(2);
        log.AddDataRow(row);
    });
    WriteText(Dir() / "broken.vml", "broken");
    CDeviceTime latest;
    CDeviceTime upper;
    GetLatestDataTimeOfLogGuid(ReferenceLogGuid(), latest, upper, PathText(Dir()));
    EXPECT_EQ(latest.GetSeconds(), 4000000000u);
    EXPECT_EQ(upper, CDeviceTime::Last());
    // The unreadable file does not stop the search; it is passed over and leaves a line with its
    // path in the error log.
    std::ifstream errors(GetErrorLogPath().ToUtf8());
    const std::string text((std::istreambuf_iterator<char>(errors)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Failed to load log file: " + (Dir() / "broken.vml").string() + " - Error: "),
              std::string::npos);

    GetLatestDataTimeOfLogGuid(GUID{}, latest, upper, PathText(Dir()));
    // No file matches a zero GUID, and the time found by the call before must not remain.
    EXPECT_TRUE(latest.IsZero());
}

TEST_F(LogFileTest, SiteComesFromTheTagsUnlessTheDataNamesAnother)
{
    CTWLogFile log;
    GUID guid;
    CWideString name;
    // Before any load there is neither a tag nor a data header to answer from, so the call fails.
    EXPECT_EQ(log.GetSite(guid, name), kLogNotLoaded);

    GUID site;
    CGuid::Parse(u"{0A0B0C0D-1111-2222-3333-444455556666}", site);
    CTWLogFile source;
    FillReferenceLog(source);
    // The tag holds the GUID as text in braces, the form in which GetSiteName hands it back below.
    source.SetMetaTag(10, CVariant(CGuid(site).ToString())); // SiteGUID
    source.SetFilePath(At("a.vml"));
    ASSERT_EQ(source.Save(), 0u);

    ASSERT_EQ(log.Load(At("a.vml"), kLoadFull), 0u);
    CWideString text;
    ASSERT_EQ(log.GetSiteName(name, text), 0u);
    EXPECT_EQ(name, u"North");
    EXPECT_EQ(text, u"{0A0B0C0D-1111-2222-3333-444455556666}");

    LogDataSiteHeader header;
    source.GetSiteHeader(header);
    // Only the name in the data header changes. The tags still say North and keep their GUID, so
    // the two sources now disagree.
    header.siteName = u"South";
    CDynArray<LogChannelHeader> channels;
    source.GetChannelHeaders(channels);
    source.SetDataHeaders(header, channels);
    ASSERT_EQ(source.Save(), 0u);
    // Loads in cursor mode this time, so the data header must be at hand there too and not only
    // after a full load.
    ASSERT_EQ(log.Load(At("a.vml"), kLoadCursor), 0u);
    ASSERT_EQ(log.GetSite(guid, name), 0u);
    EXPECT_EQ(name, u"South");
    // The GUID in the tags belongs to North, so it must not be handed out together with the name
    // South.
    EXPECT_TRUE(CGuid(guid).IsNull());
}
