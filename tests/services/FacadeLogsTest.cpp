// Log wrappers of the facade against the test instrument: the signed status of a set-up write and its
// boxes, the stop question, and the log-file operations on disk.

#include "FacadeTestSupport.h"

#include "support/WidePath.h"
#include "FaultPlan.h"
#include "modbus/ModbusResultCodes.h"
#include "sitedb/CLogConfigurationData_s.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

namespace {

// The tests' value for a running log. ConnectWithDemoLog moves the log's start time when it is
// given this status, and a failed set-up write returns this number in place of -1 while such a log
// runs.
constexpr uint16_t kRunning = 12;

class FacadeLogs : public FacadeTest
{
protected:
    // The demo log of the instrument in the given status; one heartbeat reading taken, then no more.
    void ConnectWithDemoLog(uint16_t status, uint32_t generatedRows = 24)
    {
        // The description is changed before Serve because Serve installs it in the host. The
        // status and row count belong to the first log, which the tests address as file 1.
        velsim::InstrumentDescription desc = Instrument();
        desc.logs.at(0).status = status;
        desc.logs.at(0).generatedRows = generatedRows;
        if (status == kRunning) {
            // A running log fills rows from its start on: a recent start keeps them few.
            desc.logs.at(0).start = velsim::DeviceTime{static_cast<uint32_t>(std::time(nullptr)) - 600, 0};
        }
        // With 60000 ms between readings there is time to wait for the first one and switch
        // polling off before a second is due.
        SetDashboardInterval(60000);
        Serve(desc);
        ASSERT_EQ(facade.Connect(TcpConnection()), 0u);
        // Polling may be switched off only after this wait, or the facade would hold no reading of
        // the log's status. The ASSERT macros return from the function they stand in, so the
        // helper has to be void.
        ASSERT_TRUE(notifier.WaitFor([](int lifeline, int) { return lifeline >= 1; }));
        facade.EnableHeartbeatPolling(false);
    }
    void FailEveryRequestWith(uint8_t exception)
    {
        // The rule starts at the present transaction count, so requests already answered for the
        // connect and the heartbeat are outside it. Polling is off by then, so no heartbeat moves
        // the count between reading it and adding the rule. The number of times is left at its
        // default, whereas the restart test sets it to 1 to refuse a single request.
        velsim::FaultRule rule;
        rule.kind = velsim::FaultKind::Exception;
        rule.value = exception;
        rule.from = host.Faults().Transactions();
        host.Faults().Add(rule);
    }
    static CLogConfigurationData_s LinearRecord()
    {
        CLogConfigurationData_s record;
        record.logName = u"River gauge";
        record.SetLogType(1);
        record.linearInterval = {0, 1, 0};
        record.startTime = COleDateTime(2030, 6, 1, 8, 0, 0);
        WizardParameter_s p;
        p.sensorConnection = 1;
        p.parameterNumber = 1;
        p.parameterId = 1;
        p.unitsId = 17;
        record.AddParameter(p);
        return record;
    }
};

TEST_F(FacadeLogs, AFullMemoryAnswerShowsItsTextAndTheCodeLine)
{
    // Status 14 is not the running status, so the failed write takes the path with a box and -1.
    // The exception byte 0xA1 is added to the Modbus base 0x81010000, which gives the 810100A1 in
    // the text.
    ConnectWithDemoLog(14);
    FailEveryRequestWith(0xA1);
    CLogConfigurationData_s record = LinearRecord();

    EXPECT_EQ(facade.WriteLogConfiguration(3, record), -1);
    // This has to be an ASSERT: back() on an empty vector is undefined.
    ASSERT_FALSE(BoxTexts().empty());
    EXPECT_EQ(BoxTexts().back(), "Insufficient memory on device.\nPlease delete a log!\n"
                                 "Original Error: [810100A1] Modbus Exception - Data log memory is full.");
}

TEST_F(FacadeLogs, TheSameFailureWhileALogRunsGivesTwelveWithoutABox)
{
    ConnectWithDemoLog(kRunning);
    // The facade must already hold a reading with status 12 before the requests start to fail.
    // Without this check a wrong result below could come from a missing reading and not from the
    // write.
    HeartbeatSnapshot_s reading;
    facade.GetLastHeartbeatTime(&reading);
    ASSERT_EQ(reading.activeFileStatus, kRunning);
    EXPECT_EQ(facade.GetLastDeviceStatus(), kRunning);
    // Counted just before the write, so that the comparison below measures the write's own boxes
    // and not those of the connect.
    const size_t boxes = sink.Requests().size();
    FailEveryRequestWith(0xA1);
    CLogConfigurationData_s record = LinearRecord();

    EXPECT_EQ(facade.WriteLogConfiguration(3, record), kRunning);
    // The streamed text is evaluated only when the comparison fails, so back() is not called on an
    // empty list in a passing run.
    EXPECT_EQ(sink.Requests().size(), boxes) << BoxTexts().back();
}

TEST_F(FacadeLogs, AWrittenSetUpGivesTheNewLogsStatusClass)
{
    ConnectWithDemoLog(14);
    CLogConfigurationData_s record = LinearRecord();
    // The result is compared with the status read back from file 3, the number the set-up was
    // written to, and not with a fixed value.
    const int status = facade.WriteLogConfiguration(3, record);
    uint16_t read = 0;
    ASSERT_EQ(facade.GetLogFileStatus(3, read), 0u);
    // Only statuses 1 to 5 come back as they are; any other gives 0. A read status of 3 expects 3,
    // while 12 expects 0.
    EXPECT_EQ(status, read >= 1 && read <= 5 ? read : 0);
    EXPECT_TRUE(sink.Requests().empty());
}

TEST_F(FacadeLogs, StopAsksFirstAndSendsNothingWhenDeclined)
{
    ConnectWithDemoLog(kRunning);
    // The sink answers Yes unless told otherwise, so the declined case has to set No before the
    // call.
    sink.SetAnswer(kMessageBoxIdNo);
    // Declining also returns 0, the same as a completed stop. Only the status read back from the
    // instrument tells the two apart, which is why both halves of the test read it.
    EXPECT_EQ(facade.StopLog(1), 0u);
    ASSERT_EQ(sink.Requests().size(), 1u);
    EXPECT_EQ(BoxTexts().back(), "Log will be permanently stopped.\nThe log cannot be restarted!\nContinue?");
    EXPECT_EQ(sink.Requests().back().style, kMessageBoxYesNo | kMessageBoxIconQuestion);
    uint16_t status = 0;
    ASSERT_EQ(facade.GetLogFileStatus(1, status), 0u);
    EXPECT_EQ(status, kRunning);

    sink.SetAnswer(kMessageBoxIdYes);
    EXPECT_EQ(facade.StopLog(1), 0u);
    ASSERT_EQ(facade.GetLogFileStatus(1, status), 0u);
    // Only the change away from running is required; the test does not fix which status a stopped
    // log takes.
    EXPECT_NE(status, kRunning);
}

TEST_F(FacadeLogs, ARefusedRestartSaysTheRunningLogWasNotRestarted)
{
    // A restarted log runs on: its state alone cannot tell whether the instrument refused the restart.
    ConnectWithDemoLog(kRunning);
    velsim::FaultRule refusal;
    refusal.kind = velsim::FaultKind::Exception;
    refusal.value = 4;
    refusal.from = host.Faults().Transactions();
    // Only one request is refused. Later ones are answered normally, so a status read after the
    // refusal can still succeed and the box can name the state as Running.
    refusal.times = 1;
    host.Faults().Add(refusal);
    EXPECT_EQ(facade.RestartLog(1), kMbExceptionBase + 4);
    ASSERT_EQ(sink.Requests().size(), 1u);
    const std::string box = BoxTexts().back();
    // rfind with position 0 can match only at the start, so this tests a prefix. The code in
    // brackets is the base 0x81010000 plus exception 4, the same value the call returns.
    EXPECT_EQ(box.rfind("Could not restart log!\nOriginal Error: [81010004]", 0), 0u) << box;
    EXPECT_NE(box.find(": Running. It refused the command, so it did not carry it out."), std::string::npos)
        << box;
}

TEST_F(FacadeLogs, AnEndedLogCannotBeStoppedOrSuspended)
{
    // The sink would answer Yes, so the empty box list at the end shows that the status is checked
    // before the stop question is asked.
    ConnectWithDemoLog(14);
    EXPECT_EQ(facade.StopLog(1), kServiceInvalidStatus);
    EXPECT_EQ(facade.SuspendLog(1), kServiceInvalidStatus);
    EXPECT_TRUE(sink.Requests().empty());
}

// Services whose export answers as given; the export's texts depend only on that result.
class ExportingServices : public CMVeskServices
{
public:
    // The clock's wait function returns at once, as in the fixture's own services.
    ExportingServices(CSlaveIdDiscovery& discovery, uint32_t result)
        : CMVeskServices(ModbusClock{{}, [](uint32_t) {}}, discovery), m_result(result)
    {
    }
    // Both paths are ignored, so the file names in the test need not exist and the facade's
    // handling of the result is tested alone.
    uint32_t ExportLogFile(const CWideString&, const CWideString&) override { return m_result; }

private:
    uint32_t m_result;
};

struct ExportCase
{
    // Becomes the last part of the test's name, so it must be unique within the table and hold
    // only letters, digits and underscores.
    const char* name;
    uint32_t servicesResult;
    uint32_t expected;
    const char* errorText;
};

class FacadeExport : public FacadeTest, public testing::WithParamInterface<ExportCase>
{
};

TEST_P(FacadeExport, TheResultChoosesTheErrorText)
{
    const ExportCase& c = GetParam();
    // A separate facade, because the fixture's one is already bound to the normal services. The
    // factory keeps references to the fixture and to the case; both outlive this local object.
    CMVesk exporting([this, &c] { return std::make_unique<ExportingServices>(discovery, c.servicesResult); });
    ASSERT_EQ(exporting.Initialize(), 0u);
    // Starts with text so that the cases expecting an empty string prove that the facade clears
    // it.
    CWideString error = u"stale";
    EXPECT_EQ(exporting.ExportLogFile(u"out.csv", u"in.vml", error), c.expected);
    EXPECT_EQ(error.ToUtf8(), c.errorText);
    EXPECT_TRUE(sink.Requests().empty());
}

// The result 0x01020082 passes through with its own text, while the other warning, 0x010200A9,
// counts as success with no text. The internal error 0x83010097 keeps its code, but 0x81020002 is
// replaced by kServiceUnknownError and its code survives only in the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, FacadeExport,
    testing::Values(ExportCase{"EmptyDataSection", 0x01020082, 0x01020082, "Empty data section!"},
                    ExportCase{"OtherWarning", 0x010200A9, 0, ""}, ExportCase{"Done", 0, 0, ""},
                    ExportCase{"InternalError", 0x83010097, 0x83010097,
                               "Internal error!\nOriginal Error: [83010097]"},
                    ExportCase{"Failed", 0x81020002, kServiceUnknownError,
                               "Unable to export log.\nOriginal Error: [81020002]"}),
    [](const testing::TestParamInfo<ExportCase>& info) { return info.param.name; });

TEST_F(FacadeLogs, ExportAndSummaryOfMissingFiles)
{
    // Nothing is served or connected here: both calls work on files alone. The number in the error
    // text is left open by comparing only the beginning.
    CWideString error = u"stale";
    const CWideString missing = WidePath(m_temp.Path() / "missing.vml");
    const uint32_t result = facade.ExportLogFile(WidePath(m_temp.Path() / "out.csv"), missing, error);
    EXPECT_EQ(result, kServiceUnknownError);
    EXPECT_EQ(error.ToUtf8().rfind("Unable to export log.\nOriginal Error: [", 0), 0u) << error.ToUtf8();

    CTarnixLogFileColumnHeaderRecord channels;
    CTarnixLogFileDataRow rows;
    LogFileSummary_s summary;
    EXPECT_EQ(facade.GetLogFileSummary(missing, channels, rows, summary), kServiceInvalidInput);
    EXPECT_TRUE(sink.Requests().empty());
}

TEST_F(FacadeLogs, DeleteKeepsTheWaitCursorAndRemovesTheLog)
{
    ConnectWithDemoLog(14);
    EXPECT_EQ(facade.DeleteLog(1), 0u);
    // The whole sequence is compared, so an additional change of the cursor fails the test as
    // well. The last entry must be false, or the cursor would stay on after the delete.
    EXPECT_EQ(notifier.waitCursorChanges, (std::vector<bool>{true, true, false}));
    CDynArray<TWDirectoryRecord_s> directory;
    ASSERT_EQ(facade.ReadLogDirectory(directory, false), 0u);
    for (uint32_t i = 0; i < directory.GetCount(); ++i) {
        uint16_t status = 0;
        ASSERT_EQ(facade.GetLogFileStatus(directory[i].fileNumber, status), 0u);
        // An entry numbered 1 may still be listed, provided its status is no longer 14. Entries
        // with other numbers pass whatever their status.
        EXPECT_TRUE(directory[i].fileNumber != 1 || status != 14) << status;
    }
    EXPECT_TRUE(sink.Requests().empty());
}

// The read-back after a note's write: the log's last user note, as the instrument holds it.
TEST_F(FacadeLogs, TheLogsLastNoteIsReadBackFromTheInstrument)
{
    ConnectWithDemoLog(kRunning);
    // Preset to the opposite of the expected answer, so the first check fails if the call returns
    // 0 without setting it.
    bool holds = true;
    ASSERT_EQ(facade.ReadLogEndsWithNote(1, u"Level checked", holds), 0u);
    EXPECT_FALSE(holds);
    ASSERT_EQ(facade.WriteLogFileNote(1, u"Level checked"), 0u);
    ASSERT_EQ(facade.ReadLogEndsWithNote(1, u"Level checked", holds), 0u);
    EXPECT_TRUE(holds);
    // The shorter text is a prefix of the stored note, so a comparison of the beginning alone
    // would wrongly report a match.
    ASSERT_EQ(facade.ReadLogEndsWithNote(1, u"Level check", holds), 0u);
    EXPECT_FALSE(holds);
    EXPECT_TRUE(sink.Requests().empty());
}

TEST_F(FacadeLogs, AnExceptionForTheActiveLogReadsAsFileNumberZero)
{
    ConnectWithDemoLog(14);
    FailEveryRequestWith(2);
    // Any value but 0 serves here: it shows that the call writes the zero itself when the
    // instrument answers with an exception.
    uint16_t fileNumber = 7;
    EXPECT_EQ(facade.GetActiveLogFileNumber(&fileNumber), 0u);
    EXPECT_EQ(fileNumber, 0);
    EXPECT_TRUE(sink.Requests().empty());
}

TEST_F(FacadeLogs, TheSdi12SetUpReadsItsAddressAndPairs)
{
    velsim::InstrumentDescription desc = Instrument();
    // The address is a character, not a number: u'3' is 51, and the facade hands back that same
    // character code.
    desc.device.sdi12Address = u'3';
    desc.device.sdi12Pairs = {{1, 1}, {1, 3}};
    SetDashboardInterval(60000);
    Serve(desc);
    ASSERT_EQ(facade.Connect(TcpConnection()), 0u);

    uint16_t address = 0;
    std::vector<CSensorPortParameter_s> pairs;
    ASSERT_EQ(facade.ReadSdi12Configuration(&address, pairs), 0u);
    EXPECT_EQ(address, u'3');
    ASSERT_EQ(pairs.size(), 2u);
    // The second pair is checked because its two numbers differ: {1, 3} would show a swap of port
    // and parameter, which {1, 1} would hide.
    EXPECT_EQ(pairs[1].sensorPort, 1);
    EXPECT_EQ(pairs[1].parameterNumber, 3);
    EXPECT_TRUE(sink.Requests().empty());
}

TEST_F(FacadeLogs, FirmwareUpdateNeedsTheConnectionOnly)
{
    // Called before anything is connected, which gives -99. The later call, with a connection in
    // boot mode, gets as far as the image and gives -1, so the two refusals stay distinct.
    EXPECT_EQ(facade.UpdateFirmware(u"/nonexistent.bin"), -99);
    velsim::InstrumentDescription desc = Instrument();
    desc.device.bootMode = true;
    Serve(desc);
    ASSERT_EQ(facade.Connect(TcpConnection()), kServiceBootCodeRunning);
    // Not ready, yet the update runs: here it fails on the missing image, with its box.
    EXPECT_EQ(facade.UpdateFirmware(WidePath(m_temp.Path() / "missing.bin")), -1);
    // Two boxes over the three calls of this test; the last one belongs to the failed update.
    ASSERT_EQ(sink.Requests().size(), 2u);
    EXPECT_EQ(BoxTexts().back().rfind("Device update failed.\nOriginal Error: [", 0), 0u)
        << BoxTexts().back();
}

} // namespace
