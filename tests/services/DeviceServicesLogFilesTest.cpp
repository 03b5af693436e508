// Log set-ups, downloads and the SDI-12 set-up between the services, temporary files and the test
// instrument, and the log-file operations on disk.

#include "DeviceServicesSupport.h"

#include "support/WidePath.h"
#include "device/CSdi12ConfigFile.h"
#include "foundation/CGuid.h"
#include "foundation/ResultCodes.h"
#include "logfile/CTWLogFile.h"
#include "logfile/MetaTagIds.h"
#include "services/PrivateTempFolder.h"
#include "sitedb/CLogConfigurationData_s.h"

#include "support/SimFaults.h"

#include "logfile/LogFileResults.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// Moves log set-ups, recorded data and SDI-12 set-ups between the services, files on disk and a
// test instrument, and checks what arrives at the other end. The usual path is to serve an
// instrument, connect, read or download into the test's own folder, and then work on that file,
// often after disconnecting to show that no instrument is needed. The fixture also lists the
// private temporary folder, so that tests can tell which working files a call left behind. Results
// masked with 0x80000000 are checked for failure only, so a warning code passes there.
class ServicesLogFiles : public DeviceServicesTest
{
protected:
    // Files of the private temporary folder whose name starts with "log".
    static std::set<std::filesystem::path> TemporaryLogFilePaths()
    {
        std::set<std::filesystem::path> paths;
        std::filesystem::path folder;
        // Without a temporary folder the set is empty, which callers see as no files left.
        if (!GetPrivateTempFolder(folder)) {
            return paths;
        }
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            // Searching backwards from position 0 can match only at the start: "log12.tmp" gives
            // 0, while "catalog.tmp" gives npos and is skipped.
            if (entry.path().filename().string().rfind("log", 0) == 0) {
                paths.insert(entry.path());
            }
        }
        return paths;
    }
    static size_t TemporaryLogFiles() { return TemporaryLogFilePaths().size(); }

    // The sample set-up shared by the write tests: type 1 with an interval of 1 day, 2 hours and
    // 30 minutes, and two parameters of the sensor on port 1. The round-trip test compares against
    // these numbers, so a change here has to be made there too.
    static CLogConfigurationData_s LinearRecord()
    {
        CLogConfigurationData_s record;
        record.logName = u"River gauge";
        record.SetLogType(1);
        record.linearInterval = {1, 2, 30};
        record.startTime = COleDateTime(2030, 6, 1, 8, 0, 0);
        for (uint16_t number : {1, 2}) {
            WizardParameter_s p;
            p.sensorConnection = 1;
            p.parameterNumber = number;
            p.parameterId = number;
            // Parameter 1 gets unit 17 and parameter 2 gets unit 1.
            p.unitsId = number == 1 ? 17 : 1;
            record.AddParameter(p);
        }
        return record;
    }

    // A log set-up file read from the test instrument's log 1, the instrument disconnected after.
    CWideString SetUpFileOfLogOne(const char* name)
    {
        Serve(Instrument(1));
        // EXPECT is used because an ASSERT returns without a value and cannot stand in a function
        // that returns one. After a failure here the caller goes on with a path whose file may not
        // exist.
        EXPECT_EQ(ConnectTcp(), 0u);
        const CWideString file = WidePath(m_temp.Path() / name);
        EXPECT_EQ(services.ReadLogConfigurationFile(1, file), 0u);
        services.Disconnect();
        return file;
    }

};

TEST_F(ServicesLogFiles, AWizardRecordWrittenToALogReadsBackWithItsIntervalAndChannels)
{
    Serve(Instrument(1));
    ASSERT_EQ(ConnectTcp(), 0u);
    CLogConfigurationData_s record = LinearRecord();
    ASSERT_EQ(services.WriteLogConfiguration(3, record), 0u);

    // A fresh record, so that the values below can only come from what log 3 now holds.
    CLogConfigurationData_s back;
    ASSERT_EQ(services.GetLogConfiguration(3, back), 0u);
    EXPECT_EQ(back.logType, 1);
    EXPECT_EQ(back.linearInterval.days, 1u);
    EXPECT_EQ(back.linearInterval.hours, 2u);
    EXPECT_EQ(back.linearInterval.minutes, 30u);
    EXPECT_EQ(back.logName.ToUtf8(), "River gauge");
    ASSERT_EQ(back.GetParameterCount(), 2);
    EXPECT_EQ(back.GetParameterAt(0)->sensorConnection, 1);
    EXPECT_EQ(back.GetParameterAt(0)->parameterNumber, 1);
    EXPECT_EQ(back.GetParameterAt(1)->parameterNumber, 2);
    // The identity stamped from the instrument.
    EXPECT_EQ(back.deviceTypeId, 1);
    // Neither writing nor reading the set-up may leave a working file in the private folder.
    EXPECT_EQ(TemporaryLogFiles(), 0u);
}

TEST_F(ServicesLogFiles, ASetUpReadWithoutAnInstrumentKeepsItsChannels)
{
    const CWideString file = SetUpFileOfLogOne("setup.vml");

    CLogConfigurationData_s record;
    // The services are disconnected by now, so the channels have to come from the file alone.
    ASSERT_EQ(services.BuildDataLogFromFile(record, file), 0u);
    ASSERT_EQ(record.GetParameterCount(), 3); // the demo log's three channels
    EXPECT_EQ(record.GetParameterAt(2)->sensorConnection, 1);
    EXPECT_EQ(record.GetParameterAt(2)->parameterNumber, 3);

    // And such a record makes a file with the same channels again.
    const CWideString rebuilt = WidePath(m_temp.Path() / "rebuilt.vml");
    ASSERT_EQ(services.BuildLogFileFromDataLog(record, rebuilt), 0u);
    TWSystem::CTWLogFile log;
    ASSERT_EQ(log.Load(rebuilt, kLoadConfiguration), 0u);
    EXPECT_EQ(log.GetChannels().GetCount(), 3u);
}

TEST_F(ServicesLogFiles, ASetUpClaimingMoreChannelsThanALogHoldsIsRefused)
{
    const CWideString file = SetUpFileOfLogOne("damaged.vml");
    {
        // The inner scope ends the life of this log object before the services open the same file.
        TWSystem::CTWLogFile log;
        ASSERT_EQ(log.Load(file, kLoadFull) & 0x80000000u, 0u);
        // Only the count is changed: the tag claims 60000 channels while the file still has its
        // real ones. Code that trusted the tag would read far past them.
        ASSERT_EQ(log.SetMetaTagValue(kMetaTagLogChannelCount, CVariant(uint16_t{60000})), 0u);
        ASSERT_EQ(log.Save() & 0x80000000u, 0u);
    }
    CLogConfigurationData_s record;
    EXPECT_EQ(services.BuildDataLogFromFile(record, file), kInvalidArgument);
    // The false count must not carry over into the record either, even though the call has already
    // failed.
    EXPECT_LE(record.GetParameterCount(), 64);
}

TEST_F(ServicesLogFiles, ExportOfALogWithoutRowsSaysSo)
{
    const CWideString file = SetUpFileOfLogOne("setup.vml"); // the set-up alone, no data rows
    const std::filesystem::path exported = m_temp.Path() / "export.txt";
    // The code reports the missing rows, but the export file is created all the same, so a caller
    // cannot take the file's existence as a sign that data was exported.
    EXPECT_EQ(services.ExportLogFile(WidePath(exported), file), kLogNoDataRows);
    EXPECT_TRUE(std::filesystem::exists(exported));
}

// An instrument whose log set-up carries the TDS factor: a factor the wizard could not read from it is
// not written over the one it holds; one it read or the user entered is.
TEST_F(ServicesLogFiles, ALogSetUpWritesTheTdsFactorOnlyWhereItIsKnown)
{
    // Being a constant expression, it can be used inside the lambdas below without a capture.
    constexpr uint16_t kTdsFactorRegister = 40152;
    for (const bool known : {false, true}) {
        SCOPED_TRACE(known ? "known" : "unread");
        Serve(Instrument(5));
        ASSERT_EQ(ConnectTcp(), 0u);
        // The instrument's value differs from the record's 0.65, so both outcomes can be told
        // apart: 0.8 remains when the factor is unknown, and 0.65 replaces it when it is known. It
        // is set after connecting and before the write under test.
        host.With([](velsim::Instrument& i) { i.Bank().SetF32(kTdsFactorRegister, 0.8f); });
        CLogConfigurationData_s record = LinearRecord();
        record.tdsFactor = 0.65f;
        record.tdsFactorKnown = known;
        ASSERT_EQ(services.WriteLogConfiguration(3, record), 0u);
        EXPECT_FLOAT_EQ(host.With([](velsim::Instrument& i) { return i.Bank().GetF32(kTdsFactorRegister); }),
                        known ? 0.65f : 0.8f);
        services.Disconnect();
        // Stopped so that the next pass can serve a new instrument that the first write has not
        // touched.
        server.Stop();
    }
}

TEST_F(ServicesLogFiles, WriteLogConfigurationFromFileStampsTheGivenGuid)
{
    Serve(Instrument(1));
    ASSERT_EQ(ConnectTcp(), 0u);
    const CWideString file = WidePath(m_temp.Path() / "setup.vml");
    ASSERT_EQ(services.ReadLogConfigurationFile(1, file), 0u);
    // Taken just before the write. Comparing the folder with this set afterwards singles out the
    // file the call added, whatever older files are there.
    const std::set<std::filesystem::path> before = TemporaryLogFilePaths();
    const CWideString guid = u"{0A1B2C3D-4E5F-4A6B-8C7D-8E9FA0B1C2D3}";
    ASSERT_EQ(services.WriteLogConfigurationFromFile(5, file, guid), 0u);

    // The programmed copy stays, stamped with the given GUID (the instrument then gives the log its own).
    std::vector<std::filesystem::path> added;
    for (const std::filesystem::path& path : TemporaryLogFilePaths()) {
        if (!before.count(path)) {
            added.push_back(path);
        }
    }
    // Asserted because the next step opens the first element; exactly one new file is expected.
    ASSERT_EQ(added.size(), 1u);
    TWSystem::CTWLogFile sent;
    // The GUID is checked in the file that was sent, since the instrument replaces it with one of
    // its own.
    ASSERT_EQ(sent.Load(WidePath(added[0]), kLoadConfiguration), 0u);
    LogMetaTag stamped;
    ASSERT_EQ(sent.GetMetaTagValue(kMetaTagLogGuid, stamped), 0u);
    EXPECT_EQ(stamped.GetValueAsText().ToUtf8(), guid.ToUtf8());
    CLogConfigurationData_s back;
    EXPECT_EQ(services.GetLogConfiguration(5, back), 0u);
}

TEST_F(ServicesLogFiles, DownloadGivesALogFileThatLoads)
{
    Serve(Instrument(1));
    ASSERT_EQ(ConnectTcp(), 0u);
    const CWideString target = WidePath(m_temp.Path() / "download.vml");
    ASSERT_EQ(services.DownloadLogFile(1, target) & 0x80000000u, 0u);
    TWSystem::CTWLogFile log;
    EXPECT_EQ(log.Load(target, kLoadFull) & 0x80000000u, 0u);
    // The demo log holds 24 rows, and the other download and summary tests count on the same
    // number.
    EXPECT_EQ(log.GetDataRowCount(), 24u);

    SYSTEMTIME last{};
    EXPECT_EQ(services.GetLogFileLastRecordTime(target, last), 0u);
    EXPECT_GE(last.wYear, 2024);
    CWideString guid;
    EXPECT_EQ(services.GetLogFileHeaderText(target, guid), 0u);
    // A GUID in braces: 32 hexadecimal digits, 4 hyphens and 2 braces make 38 characters.
    EXPECT_EQ(guid.GetLength(), 38);
}

TEST_F(ServicesLogFiles, AFailedDownloadLeavesNoTargetFile)
{
    Serve(Instrument(1));
    ASSERT_EQ(ConnectTcp(), 0u);
    const std::filesystem::path target = m_temp.Path() / "download.vml";
    // Added only after the connect has succeeded, so that the fault strikes the download and not
    // the connection.
    AddFaultFromNow(host, "drop:5,fn=100,times=1");
    EXPECT_NE(services.DownloadLogFile(1, WidePath(target)) & 0x80000000u, 0u);
    EXPECT_FALSE(std::filesystem::exists(target));
}

// Each download call, failing over a file the user already has at its path.
struct FailedDownloadCase
{
    const char* name;
    // A plain function pointer, which lambdas without captures convert to. A case therefore
    // carries no state, and its log number and dates are fixed inside the lambda.
    uint32_t (*call)(CMVeskServices& services, const CWideString& path);
};

// Joins the log-file fixture with a test parameter, so that one test body runs over the different
// download calls.
class ServicesFailedDownloads : public ServicesLogFiles,
                                public ::testing::WithParamInterface<FailedDownloadCase>
{
};

TEST_P(ServicesFailedDownloads, KeepAFileThatWasThereBeforeByteForByte)
{
    Serve(Instrument(1));
    ASSERT_EQ(ConnectTcp(), 0u);
    const std::filesystem::path target = m_temp.Path() / "season.vml";
    const std::string before = "last season's data";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the download starts.
    std::ofstream(target, std::ios::binary) << before;
    AddFaultFromNow(host, "drop:5,fn=100,times=1");
    EXPECT_NE(GetParam().call(services, WidePath(target)) & 0x80000000u, 0u);
    ASSERT_TRUE(std::filesystem::exists(target));
    std::ifstream in(target, std::ios::binary);
    // Compares the full content, so a file that was truncated, extended or partly overwritten
    // fails as well as one that was replaced.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
}

// The last argument names each run after its case, so a failure is reported under Whole, Since or
// Range instead of an index. The names must be unique and made of characters that are valid in a
// test name.
INSTANTIATE_TEST_SUITE_P(EachCall, ServicesFailedDownloads,
                         ::testing::Values(FailedDownloadCase{"Whole",
                                                              [](CMVeskServices& s, const CWideString& p) {
                                                                  return s.DownloadLogFile(1, p);
                                                              }},
                                           FailedDownloadCase{"Since",
                                                              [](CMVeskServices& s, const CWideString& p) {
                                                                  // The dates here and in the range case are valid, so
                                                                  // the calls get past their argument check and fail
                                                                  // through the fault.
                                                                  return s.DownloadLogFileSince(
                                                                      1, COleDateTime(2021, 1, 1, 0, 0, 0),
                                                                      p);
                                                              }},
                                           FailedDownloadCase{"Range",
                                                              [](CMVeskServices& s, const CWideString& p) {
                                                                  return s.DownloadLogFileRange(
                                                                      1, COleDateTime(2021, 1, 1, 0, 0, 0),
                                                                      COleDateTime(2031, 1, 1, 0, 0, 0), p);
                                                              }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServicesLogFiles, DownloadsRefuseAnInvalidDate)
{
    Serve(Instrument(1));
    ASSERT_EQ(ConnectTcp(), 0u);
    const CWideString target = WidePath(m_temp.Path() / "since.vml");
    // The date's status makes it invalid, not its value of 0.0, and the call has to refuse it with
    // its own code.
    EXPECT_EQ(services.DownloadLogFileSince(1, COleDateTime(0.0, COleDateTime::kInvalid), target),
              kInvalidArgument);
    // A start past 2020 reads to the end of the log.
    EXPECT_EQ(services.DownloadLogFileSince(1, COleDateTime(2021, 1, 1, 0, 0, 0), target) & 0x80000000u, 0u);
    TWSystem::CTWLogFile log;
    EXPECT_EQ(log.Load(target, kLoadFull) & 0x80000000u, 0u);
    // As many rows as the whole download gives, so a start in 2021 cuts nothing off the demo log.
    EXPECT_EQ(log.GetDataRowCount(), 24u);
}

TEST_F(ServicesLogFiles, Sdi12SetUpRoundTripsAndABadPairSendsNothing)
{
    Serve(Instrument(1));
    ASSERT_EQ(ConnectTcp(), 0u);
    // Three parameters of the sensor on port 1, numbered 1 to 3. Their order matters, since the
    // list read back is checked by position.
    std::vector<CSensorPortParameter_s> pairs(3);
    for (uint16_t i = 0; i < 3; ++i) {
        pairs[i].sensorPort = 1;
        pairs[i].parameterNumber = static_cast<uint16_t>(i + 1);
    }
    ASSERT_EQ(services.WriteSdi12Configuration(u'4', pairs), 0u);
    // The call chooses the file and returns its path; the two reads after it work on that file.
    CWideString path;
    ASSERT_EQ(services.ReadSdi12ConfigurationFile(path), 0u);
    uint16_t count = 0;
    ASSERT_EQ(services.ReadSdi12ParameterCount(path, count), 0u);
    EXPECT_EQ(count, 3);
    char16_t address = 0;
    std::vector<CSensorPortParameter_s> list;
    ASSERT_EQ(services.ReadSdi12ParameterList(path, address, list), 0u);
    EXPECT_EQ(address, u'4');
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2].parameterNumber, 3);

    // Taken after the valid exchange. If the count is the same at the end, both bad set-ups were
    // refused before a single frame went out.
    const uint64_t frames = host.Frames();
    // '#' is not an SDI-12 address. This gives the general failure code, while the bad port below
    // gives a more specific one.
    EXPECT_EQ(services.WriteSdi12Configuration(u'#', pairs), kFailure);
    // The first pair stays valid, so the check has to cover the whole list before anything is
    // sent.
    pairs[1].sensorPort = 40; // no such sensor port
    EXPECT_EQ(services.WriteSdi12Configuration(u'5', pairs), 0x81020077u);
    EXPECT_EQ(host.Frames(), frames);
    EXPECT_EQ(TemporaryLogFiles(), 1u); // only the file handed to the caller
}

TEST_F(ServicesLogFiles, AppendNeedsBothFiles)
{
    CWideString result;
    // Neither file has been created, so the call has to report the missing log rather than produce
    // a result.
    EXPECT_EQ(services.AppendLogFiles(WidePath(m_temp.Path() / "a.vml"), WidePath(m_temp.Path() / "b.vml"), result),
              kServiceNoLogFileFound);
}

// Takes log 1 through its states with the services' own commands: 10 is set up beforehand,
// StartLog leads to 12 and StopLog to 14. While it runs, the instrument also names it as the
// active log.
TEST_F(ServicesLogFiles, LogCommandsReachTheInstrument)
{
    velsim::InstrumentDescription desc = Instrument(1);
    desc.logs.front().status = 10; // ready
    Serve(desc);
    ASSERT_EQ(ConnectTcp(), 0u);
    ASSERT_EQ(services.StartLog(1), 0u);
    uint16_t status = 0;
    ASSERT_EQ(services.GetLogFileStatus(1, status), 0u);
    EXPECT_EQ(status, 12); // running
    uint16_t active = 0;
    ASSERT_EQ(services.GetActiveLogFileNumber(active), 0u);
    EXPECT_EQ(active, 1);
    ASSERT_EQ(services.StopLog(1), 0u);
    ASSERT_EQ(services.GetLogFileStatus(1, status), 0u);
    EXPECT_EQ(status, 14); // stopped
}

TEST_F(ServicesLogFiles, SummaryRaisesTheLevelColumnByTheOffsetOfAnOffsetReference)
{
    velsim::InstrumentDescription desc = Instrument(1);
    // Changed before serving, so that the downloaded file already has a level column at index 2.
    desc.sensors.at(0).parameters.at(2).parameterId = 4; // depth to water: a level column
    Serve(desc);
    ASSERT_EQ(ConnectTcp(), 0u);
    const CWideString plain = WidePath(m_temp.Path() / "plain.vml");
    ASSERT_EQ(services.DownloadLogFile(1, plain) & 0x80000000u, 0u);
    services.Disconnect();

    struct Case
    {
        uint16_t referenceMode;
        float expectedRaise;
    };
    // Mode 1 adds the offset and mode 3 does not. With the offset of 0.5, a level of 12.0 is
    // expected as 12.5 in mode 1 and as 12.0 in mode 3.
    for (const Case& c : {Case{1, 0.5f}, Case{3, 0.0f}}) {
        SCOPED_TRACE(c.referenceMode);
        const CWideString tagged = WidePath(m_temp.Path() / "tagged.vml");
        {
            TWSystem::CTWLogFile log;
            // Each pass starts again from the untouched download, so the tags of one case do not
            // carry over to the next.
            ASSERT_EQ(log.Load(plain, kLoadFull) & 0x80000000u, 0u);
            // Tag 20 takes the reference mode and tag 35 the offset. Both cases get the same
            // offset, so the mode alone decides the result.
            ASSERT_EQ(log.SetMetaTagValue(20, CVariant(c.referenceMode)), 0u);
            ASSERT_EQ(log.SetMetaTagValue(35, CVariant(0.5f)), 0u);
            ASSERT_EQ(log.SaveAs(tagged, true, true), 0u);
        }
        CTarnixLogFileColumnHeaderRecord plainChannels, channels;
        CTarnixLogFileDataRow plainRows, rows;
        LogFileSummary_s plainSummary, summary;
        ASSERT_EQ(services.GetLogFileSummary(plain, plainChannels, plainRows, plainSummary), 0u);
        ASSERT_EQ(services.GetLogFileSummary(tagged, channels, rows, summary), 0u);
        // The counts are asserted before the loop reads columns 0 and 2 of each row.
        ASSERT_EQ(channels.GetCount(), 3u);
        ASSERT_EQ(rows.GetCount(), 24u);
        ASSERT_EQ(rows.GetCellsPerRow(), 3u);
        EXPECT_EQ(summary.logName.ToUtf8(), "Demo log");
        EXPECT_EQ(summary.logType, 1u);
        for (size_t r = 0; r < rows.GetCount(); ++r) {
            const LogDataValue before = plainRows.GetCell(r, 2);
            const LogDataValue after = rows.GetCell(r, 2);
            // Column 0 is the control: it must stay the same in both modes, which shows that the
            // offset reaches the level column and is not added to the whole row.
            const LogDataValue pressureBefore = plainRows.GetCell(r, 0);
            const LogDataValue pressureAfter = rows.GetCell(r, 0);
            EXPECT_FLOAT_EQ(after.value, before.value + c.expectedRaise);
            EXPECT_FLOAT_EQ(pressureAfter.value, pressureBefore.value);
        }
    }
}

TEST_F(ServicesLogFiles, SiteAndLastRowOfALogFile)
{
    Serve(Instrument(1));
    ASSERT_EQ(ConnectTcp(), 0u);
    const CWideString file = WidePath(m_temp.Path() / "site.vml");
    ASSERT_EQ(services.DownloadLogFile(1, file) & 0x80000000u, 0u);
    services.Disconnect();

    bool match = false;
    COleDateTime last;
    // A different site is not an error: the call returns 0 and reports the mismatch only through
    // the flag, so a caller has to check both.
    ASSERT_EQ(services.FindLogFileRecordByTime(file, u"Elsewhere", match, last), 0u);
    EXPECT_FALSE(match);
    // The file stores "Test site", so this match shows that the comparison ignores case.
    ASSERT_EQ(services.FindLogFileRecordByTime(file, u"TEST SITE", match, last), 0u);
    EXPECT_TRUE(match);
    SYSTEMTIME lastUtc{};
    ASSERT_EQ(services.GetLogFileLastRecordTime(file, lastUtc), 0u);
    // Two separate calls have to agree on the time of the last row, one giving it as a date object
    // and the other as a system time.
    EXPECT_EQ(last, COleDateTime(lastUtc));

    LogDataSiteHeader header;
    ASSERT_EQ(services.GetLogFileDataInfo(file, header), 0u);
    EXPECT_EQ(header.siteName.ToUtf8(), "Test site");

    const std::filesystem::path exported = m_temp.Path() / "export.csv";
    // Unlike the export of a bare set-up, this file has rows, so the result is plain success and
    // the output is not empty.
    EXPECT_EQ(services.ExportLogFile(WidePath(exported), file), 0u);
    EXPECT_GT(std::filesystem::file_size(exported), 0u);
}

} // namespace
