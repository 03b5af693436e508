// The Home panel's polling against the test instrument: the readings recorded to CSV, the cache
// bounded from the front, the wait between cycles, a single read while polling, sensor changes and
// a start right after a stop.

#include "HomePanelFixture.h"

#include "support/RecordingViewNotifier.h"
#include "support/ShortLineTimeOuts.h"
#include "support/SimFaults.h"
#include "support/Utf16File.h"

#include "FaultPlan.h"
#include "controls/CListCtrlEx.h"
#include "controls/WindowMessages.h"
#include "ui/home/CDlgMainHomeListView.h"
#include "ui/home/CDlgMainHomeMeterView.h"
#include "ui/home/HomePollTiming.h"
#include "ui/home/HomeValueText.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Runs the panel's polling thread in step with the test. The thread stops in the test clock's wait
// after each cycle; RunCycles or ReleaseWait lets it go on, and WaitForWaits blocks until it is
// back in a wait, counted from the start of the test. The cache, the CSV file and the recorded
// waits can then be read directly. What the thread shows in the list, the meters or a message box
// arrives through a queue, so those checks come after DeliverHandOvers.
std::vector<uint32_t> SequenceNumbers(const std::vector<CSensorReadingForAnInstance>& readings)
{
    std::vector<uint32_t> numbers;
    for (const auto& reading : readings) {
        numbers.push_back(reading.sequenceNumber);
    }
    return numbers;
}

TEST_F(HomePanelTest, RecordingAppendsAHeaderAndOneLinePerCycleToTheFile)
{
    ConnectInstrument();
    MakePanel();
    const std::filesystem::path csv = m_temp.Path() / "live.csv";
    // The file already has a line, so the expected text shows that recording appends to it and
    // still writes its header before the first reading.
    WriteBytes(csv, {'o', 'l', 'd', '\r', '\n'});
    prompts.AnswerFilePromptsWith(QString::fromStdString(csv.string()));
    panel->ToggleRecording();
    ASSERT_TRUE(panel->IsRecording());
    ASSERT_EQ(prompts.FilePrompts().size(), 1u);
    EXPECT_EQ(prompts.FilePrompts()[0].filter, "CSV (Comma delimited)(*.csv)");
    EXPECT_EQ(prompts.FilePrompts()[0].defaultSuffix, "csv");

    ASSERT_EQ(panel->StartPolling(), 0u);
    EXPECT_TRUE(CDlgMainHome::IsPollingRunning());
    RunCycles(3);
    EXPECT_EQ(panel->StopPolling(), 0u);
    EXPECT_FALSE(CDlgMainHome::IsPollingRunning());
    // The times are one second apart because the clock moves on by each wait that is released. The
    // third cycle's wait is reached but not released, so there is no fourth line.
    const std::string recorded = "old\r\n"
                                 "Date/Time,Temp(C),Pres(PSI)\r\n"
                                 "2024-03-01 12:00:00,21.5,14.7\r\n"
                                 "2024-03-01 12:00:01,21.5,14.7\r\n"
                                 "2024-03-01 12:00:02,21.5,14.7\r\n";
    EXPECT_EQ(ReadFileBytes(csv), recorded);
    // Reads cost no time on this clock unless CostPerFrame is set, so the full 1000 ms interval is
    // left to wait.
    EXPECT_EQ(clock.Waits(), (std::vector<uint32_t>{1000, 1000, 1000}));

    // Recording off: a snapshot asks nothing more and appends the newest reading without a header.
    panel->ToggleRecording();
    EXPECT_FALSE(panel->IsRecording());
    panel->RecordSnapshot();
    EXPECT_EQ(prompts.FilePrompts().size(), 1u);
    EXPECT_EQ(ReadFileBytes(csv), recorded + "2024-03-01 12:00:02,21.5,14.7\r\n");
    EXPECT_TRUE(prompts.Boxes().empty());
}

TEST_F(HomePanelTest, LargeValuesAreWrittenInExponentForm)
{
    velsim::InstrumentDescription desc = TwoParameterInstrument();
    // Seven significant digits, one more than the file keeps: 1234567 is written as 1.23457e+06,
    // while 14.7 in the same line stays in plain form.
    desc.sensors[0].parameters[0].value = 1234567.0f;
    ConnectInstrument(desc);
    MakePanel();
    // Puts one reading in the cache; a snapshot of an empty cache would end in a message box
    // instead of a file.
    EXPECT_EQ(panel->ReadSensorsOnce(), 1);
    const std::filesystem::path csv = m_temp.Path() / "snap.csv";
    prompts.AnswerFilePromptsWith(QString::fromStdString(csv.string()));
    panel->RecordSnapshot();
    const std::string text = ReadFileBytes(csv);
    // The 29 characters are the 27 of the header and its CR LF, so a snapshot into a new file
    // starts with the header.
    EXPECT_EQ(text.substr(0, 29), "Date/Time,Temp(C),Pres(PSI)\r\n");
    // The leading comma ties the match to the start of a field, and the time before it is left
    // unchecked.
    EXPECT_NE(text.find(",1.23457e+06,14.7\r\n"), std::string::npos) << text;
}

TEST_F(HomePanelTest, AFailedWriteIsReportedOnceAndEndsTheRecording)
{
    ConnectInstrument();
    MakePanel();
    bool stopped = false;
    QObject::connect(panel.get(), &CDlgMainHome::RecordingStopped, [&] { stopped = true; });
    // On Linux /dev/full can be opened but refuses written data with "no space left", so the
    // recording starts normally and fails later, at a write.
    prompts.AnswerFilePromptsWith("/dev/full");
    panel->ToggleRecording();
    ASSERT_TRUE(panel->IsRecording());
    ASSERT_EQ(panel->StartPolling(), 0u);
    // The second cycle is there to show that the failure is not reported again.
    RunCycles(2);
    panel->StopPolling();
    // The failure happens on the polling thread; the box and the end of the recording are checked
    // after its queued hand-overs have run here.
    DeliverHandOvers();
    EXPECT_FALSE(panel->IsRecording());
    EXPECT_TRUE(stopped);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].text.ToUtf8(), "Unable to write in file.");
}

TEST_F(HomePanelTest, ALineLostWhilePollingPostsTheLostLineNoticeOnce)
{
    RecordingViewNotifier notifier;
    ConnectInstrument();
    MakePanel();
    ASSERT_EQ(panel->StartPolling(), 0u);
    RunCycles(1);
    EXPECT_EQ(notifier.DeviceDisconnects(), 0);
    // One good cycle comes first, so the notice counted below is caused by losing a working line
    // and not by a failed start.
    server.Stop();
    // RunCycles(1) left the thread in wait 1, so the count goes on at 2. Releasing waits 1 to 4
    // gives four cycles without a line, and still one notice in all.
    for (size_t wait = 2; wait <= 5; ++wait) {
        clock.ReleaseWait();
        ASSERT_TRUE(clock.WaitForWaits(wait));
    }
    panel->StopPolling();
    EXPECT_EQ(notifier.DeviceDisconnects(), 1);
}

TEST_F(HomePanelTest, TheCacheKeepsTheNewestReadingsAndTheListShowsThemNewestFirst)
{
    // With room for three, five cycles push out readings 1 and 2 and leave 3, 4 and 5, oldest at
    // index 0.
    settings.SetCacheSize(3);
    ConnectInstrument();
    MakePanel();
    ASSERT_EQ(panel->StartPolling(), 0u);
    RunCycles(5);
    panel->StopPolling();
    std::vector<CSensorReadingForAnInstance> cache;
    panel->CopyCache(cache);
    EXPECT_EQ(SequenceNumbers(cache), (std::vector<uint32_t>{3, 4, 5}));
    // Reading 1, which opened the series, has been dropped, so the oldest one left is not marked
    // as a new series. Elapsed time still counts from that first reading: the fifth cycle at
    // one-second steps is at 4.0 s.
    EXPECT_TRUE(cache[0].newSeries == false && cache[2].elapsedSeconds == 4.0);
    // Valid indexes are 0 to 2; one past the end gives an empty optional.
    EXPECT_FALSE(panel->GetCachedReading(3).has_value());

    DeliverHandOvers();
    CDlgMainHomeListView& list = panel->ListView();
    ASSERT_EQ(list.List().GetItemCount(), 3);
    // Each row carries its reading's sequence number as item data, which shows the order without
    // parsing the cells: row 0 is the newest.
    EXPECT_EQ(list.GetRowItemData(0), 5);
    EXPECT_EQ(list.GetRowItemData(1), 4);
    EXPECT_EQ(list.GetRowItemData(2), 3);
    // Column 2 is the elapsed time with three decimals, and column 3 the first parameter with its
    // own number of digits.
    EXPECT_EQ(list.List().GetItemText(0, 2), "4.000");
    EXPECT_EQ(list.List().GetItemText(0, 3), FormatValueWithDigits(21.5, panel->GetParameterDigits(1)));
}

TEST_F(HomePanelTest, TheWaitIsTheIntervalLessTheCyclesOwnTime)
{
    const struct
    {
        uint32_t interval;
        uint32_t cycle;
        // A cycle shorter than the interval is subtracted from it: 5 s less 1200 ms leaves 3800. A
        // cycle that takes the whole interval or more gets a full interval of wait, so 5000 and
        // 6000 ms both give 5000, not zero.
        uint32_t wait;
    } cases[] = {{5, 1200, 3800}, {5, 6000, 5000}, {5, 5000, 5000}, {1, 0, 1000}};
    for (const auto& c : cases) {
        EXPECT_EQ(PollWaitMs(c.interval, c.cycle), c.wait) << c.interval << " s, " << c.cycle << " ms";
    }
    const SYSTEMTIME start = UnixTimeToSystemTime(kStartSeconds);
    // Halves round away from zero: 2.5 s gives 3, 2.4 s gives 2, and a clock that ran back by 2.5
    // s gives -3.
    EXPECT_EQ(ElapsedWholeSeconds(start, UnixTimeToSystemTime(kStartSeconds + 2, 500)), 3.0);
    EXPECT_EQ(ElapsedWholeSeconds(start, UnixTimeToSystemTime(kStartSeconds + 2, 400)), 2.0);
    EXPECT_EQ(ElapsedWholeSeconds(UnixTimeToSystemTime(kStartSeconds + 2, 500), start), -3.0);

    // On the thread: the reads' time comes off the wait; the interval is read at every cycle.
    settings.SetDefaultPollUpdateRate(5);
    ConnectInstrument();
    MakePanel();
    // Each frame the instrument host counts costs 100 ms of clock time, so a cycle's length
    // follows from the number of frames it sent.
    clock.CostPerFrame(100, [this] { return host.Frames(); });
    ASSERT_EQ(panel->StartPolling(), 0u);
    const uint64_t before = host.Frames();
    ASSERT_TRUE(clock.WaitForWaits(1));
    const uint64_t cycleFrames = host.Frames() - before;
    ASSERT_GT(cycleFrames, 0u);
    // Changed while the thread is held in its first wait, so the new value can show first in the
    // second wait.
    settings.SetDefaultPollUpdateRate(2);
    clock.ReleaseWait();
    ASSERT_TRUE(clock.WaitForWaits(2));
    panel->StopPolling();
    const std::vector<uint32_t> waits = clock.Waits();
    EXPECT_EQ(waits[0], 5000 - cycleFrames * 100);
    // Repeats the rule of the table for a 2 s interval, because a cycle's frame count is not fixed
    // here and 20 frames or more would use up the interval.
    EXPECT_EQ(waits[1], cycleFrames * 100 < 2000 ? 2000 - cycleFrames * 100 : 2000);
}

TEST_F(HomePanelTest, AReadOnceWhilePollingSendsNothing)
{
    ConnectInstrument();
    MakePanel();
    ASSERT_EQ(panel->StartPolling(), 0u);
    RunCycles(1);
    // The thread is held in its wait, so another frame counted after this could come only from the
    // single read below.
    const uint64_t frames = host.Frames();
    EXPECT_EQ(panel->ReadSensorsOnce(), 1);
    EXPECT_EQ(host.Frames(), frames);
    panel->StopPolling();

    // Not polling: the meter view shows the reading, which is cached with sequence number 0.
    EXPECT_EQ(panel->ReadSensorsOnce(), 1);
    std::vector<CSensorReadingForAnInstance> cache;
    panel->CopyCache(cache);
    // One reading is from the polled cycle and one from the read after the stop. The read made
    // while polling reported success but added nothing.
    ASSERT_EQ(cache.size(), 2u);
    EXPECT_EQ(cache[1].sequenceNumber, 0u);
}

TEST_F(HomePanelTest, AChangedUnitEmptiesTheCacheAndRebuildsTheListColumns)
{
    ConnectInstrument();
    MakePanel();
    panel->RefreshSensorParameters(); // as the main view does after connecting
    ASSERT_EQ(panel->StartPolling(), 0u);
    RunCycles(2);
    panel->StopPolling();
    CListCtrlEx& list = panel->ListView().List();
    QString before;
    // Column 4 holds the second parameter, the pressure, whose unit is changed below.
    ASSERT_TRUE(list.GetColumnTitle(4, before));

    // A failed read of the sensor list resets nothing.
    host.Faults().Add({velsim::FaultKind::Exception, 2, 0, 50, -1});
    WindowMessageEvent changed(WindowMessage::SensorCalibrationChanged, 0, 0);
    // sendEvent handles the message before it returns, so the sensor list is read while the fault
    // is in force. A posted message would be handled after Clear and meet a working instrument.
    QCoreApplication::sendEvent(panel.get(), &changed);
    host.Faults().Clear();
    std::vector<CSensorReadingForAnInstance> cache;
    panel->CopyCache(cache);
    EXPECT_EQ(cache.size(), 2u);

    // The user sets the pressure's other unit.
    std::vector<CSensorPortParameter_s> parameters;
    ASSERT_EQ(services.RefreshSensorParameters(parameters, false), 0u);
    ASSERT_EQ(parameters.size(), 2u);
    CDynArray<uint16_t> units;
    ASSERT_EQ(services.GetSupportedUnits(parameters[1].sensorPort, parameters[1].parameterNumber, units), 0u);
    ASSERT_GE(units.GetCount(), 2u);
    // Takes whichever of the first two supported units is not the current one, so the write is a
    // real change. This is why at least two units are required above.
    parameters[1].unitId = units[0] == parameters[1].unitId ? units[1] : units[0];
    ASSERT_EQ(services.SetParameterUnit(parameters[1]), 0u);
    PostRegisteredMessage(panel.get(), WindowMessage::SensorCalibrationChanged);
    // The second message takes the posted route; this runs it now instead of waiting for an event
    // loop.
    QCoreApplication::sendPostedEvents(panel.get());
    panel->CopyCache(cache);
    EXPECT_TRUE(cache.empty());
    QString after;
    ASSERT_TRUE(list.GetColumnTitle(4, after));
    EXPECT_NE(before, after);
    // The title is the name followed by the unit in brackets. The part before the bracket must
    // stay, so the difference found above lies in the unit.
    EXPECT_TRUE(after.startsWith(before.left(before.indexOf('('))));
}

TEST_F(HomePanelTest, AStartRightAfterAStopKeepsPolling)
{
    ConnectInstrument();
    MakePanel();
    ASSERT_EQ(panel->StartPolling(), 0u);
    RunCycles(1);
    panel->StopPolling();
    ASSERT_EQ(panel->StartPolling(), 0u);
    // Checked here and again after more cycles, because a stop meant for the first thread could
    // take effect late and end the second.
    EXPECT_TRUE(CDlgMainHome::IsPollingRunning());
    RunCycles(3); // the new thread's two cycles after the old one's wait
    EXPECT_TRUE(CDlgMainHome::IsPollingRunning());
    panel->StopPolling();
    EXPECT_FALSE(CDlgMainHome::IsPollingRunning());
}

TEST_F(HomePanelTest, StartWithoutAnInstrumentStartsNothing)
{
    MakePanel();
    // No instrument was connected, so the start is refused with its own code and the running state
    // stays off.
    EXPECT_EQ(panel->StartPolling(), kHomeNoDeviceReady);
    EXPECT_FALSE(CDlgMainHome::IsPollingRunning());
    // The cache is still empty, and the snapshot says so in a box.
    panel->RecordSnapshot();
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].text.ToUtf8(), "There are no readings in the cache to record");
}

} // namespace

namespace home_panel_polling_refusals {

// An instrument that answers busy or with an exception is still there: each cycle shows its values as
// failed readings in the meters and the list, as for a failed read, never an empty cycle.
class HomePanelRefusalTest : public WithShortLineTimeOuts<HomePanelTest>
{
};

TEST_F(HomePanelRefusalTest, BusyOrExceptionAnswersShowAsFailedReadings)
{
    ConnectInstrument();
    MakePanel();
    ASSERT_EQ(panel->StartPolling(), 0u);
    RunCycles(1);
    // Counts the waits since the test began. Each fault uses two of them, a failing cycle and a
    // good one: 2 and 3, then 4 and 5, then 6 and 7.
    size_t waits = 1;
    for (const char* fault : {"busy", "exception:4", "exception:4,fn=3"}) {
        SCOPED_TRACE(fault);
        // Set while the thread is held in its wait, so the whole of the next cycle meets the
        // fault. It is cleared below once the thread is waiting again.
        AddFaultFromNow(host, fault);
        clock.ReleaseWait();
        ASSERT_TRUE(clock.WaitForWaits(++waits));
        host.Faults().Clear();
        std::vector<CSensorReadingForAnInstance> cache;
        panel->CopyCache(cache);
        ASSERT_FALSE(cache.empty());
        const CSensorReadingForAnInstance& failed = cache.back();
        // Both parameters are still present in the failed reading; each carries the failure as its
        // result instead of being left out.
        ASSERT_EQ(failed.GetReadingCount(), 2);
        for (int i = 0; i < failed.GetReadingCount(); ++i) {
            EXPECT_EQ(failed.GetReadingAt(i)->result, kReadingFailed);
        }
        // The queue may also hold the good reading of the cycle before. The failed one was posted
        // last, so it is what the meters and the list's top row end up showing.
        DeliverHandOvers();
        EXPECT_TRUE(panel->MeterView().GetTextLines().contains(QStringLiteral("????")))
            << panel->MeterView().GetTextLines().join('|').toStdString();
        EXPECT_EQ(panel->ListView().List().GetItemText(0, 3), "????");
        // The next cycle reads again.
        clock.ReleaseWait();
        ASSERT_TRUE(clock.WaitForWaits(++waits));
        panel->CopyCache(cache);
        EXPECT_EQ(cache.back().GetReadingAt(0)->result, 0u);
    }
    panel->StopPolling();
}

} // namespace home_panel_polling_refusals
