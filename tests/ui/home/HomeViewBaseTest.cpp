// The Home views' shared parts: a reading posted from another thread reaches the view whole and in
// order, a view destroyed with readings queued shows none of them, and the records' lookups.

#include "HomePanelFixture.h"

#include "ui/home/CDlgMainHomeViewBase.h"
#include "ui/home/HomeValueText.h"
#include "ui/home/IHomeViewHost.h"
#include "ui/home/ParamChannelMap_s.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <thread>
#include <vector>

namespace {

// Exercises the hand-over of readings from a polling thread to a view, without a panel.
// PostReading queues a reading from whichever thread calls it, and ShowReading runs later on the
// test's thread, when DeliverHandOvers or qWaitFor processes events. RecordingView copies what it
// is shown into a vector owned by the test, while NoHost supplies just enough of a host to
// construct the view. The last two tests need no view and check the lookups and number formatting
// directly.
class NoHost : public IHomeViewHost
{
public:
    void CopyCache(std::vector<CSensorReadingForAnInstance>& /*out*/) const override {}
    uint16_t GetParameterDigits(uint16_t /*parameterId*/) const override { return 0; }
    ParameterSettingArray<CParameterDisplaySetting_st> CopyDisplaySettings() const override { return {}; }
    bool IsPolling() const override { return false; }
    // A reference has no neutral value to return, so a view that asks for the services or the
    // settings ends the test run at once.
    CMVesk& Services() override { std::abort(); }
    ISettings& Settings() override { std::abort(); }
    void SetDataPanel(bool /*shown*/) override {}
    void LayOutViews() override {}
};

// Keeps a reference to the test's vector, not a vector of its own, so what was shown can still be
// checked after the view is gone. The vector must outlive the view.
class RecordingView : public CDlgMainHomeViewBase
{
public:
    explicit RecordingView(IHomeViewHost& host, std::vector<CSensorReadingForAnInstance>& shown)
        : CDlgMainHomeViewBase(host), m_shown(shown)
    {
    }
    int ShowReading(CSensorReadingForAnInstance* reading) override
    {
        // Copies the whole reading, so that each one can be compared after the view has moved on
        // to the next.
        m_shown.push_back(*reading);
        return reading->GetReadingCount() > 0 ? 1 : 0;
    }

private:
    std::vector<CSensorReadingForAnInstance>& m_shown;
};

// Derives the fields from the sequence number so that mixed-up readings show: sequence 1 opens the
// series at 2.0 s, and sequence 3 has 6.0 s and is not a new series.
CSensorReadingForAnInstance Reading(uint32_t sequence, float value)
{
    CSensorReadingForAnInstance reading;
    reading.sequenceNumber = sequence;
    reading.newSeries = sequence == 1;
    reading.elapsedSeconds = sequence * 2.0;
    reading.cycleTime.wYear = 2024;
    SensorReading_s record;
    record.parameterId = 1;
    record.value = value;
    reading.AddReading(record);
    return reading;
}

TEST(HomeViewBaseTest, ReadingsPostedFromAnotherThreadAreShownWholeAndInOrder)
{
    NoHost host;
    std::vector<CSensorReadingForAnInstance> shown;
    RecordingView view(host, shown);
    std::thread poller([&] {
        for (uint32_t i = 1; i <= 3; ++i) {
            view.PostReading(Reading(i, 20.0f + i));
        }
    });
    // All three readings are posted by now, yet none may be shown: this thread has not processed
    // its events.
    poller.join();
    EXPECT_TRUE(shown.empty()); // nothing before the user-interface thread is free
    DeliverHandOvers();

    ASSERT_EQ(shown.size(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(shown[i].sequenceNumber, i + 1);
        EXPECT_EQ(shown[i].elapsedSeconds, (i + 1) * 2.0);
        EXPECT_EQ(shown[i].cycleTime.wYear, 2024);
        ASSERT_EQ(shown[i].GetReadingCount(), 1);
        // Index i holds sequence i + 1, which was posted with 20 + (i + 1), so the first value is
        // 21.
        EXPECT_EQ(shown[i].GetReadingAt(0)->value, 21.0f + i);
    }
    EXPECT_TRUE(shown[0].newSeries);
    EXPECT_FALSE(shown[1].newSeries);
    ASSERT_NE(view.GetCurrentReading(), nullptr);
    // The current reading is the last one shown, not the first one queued.
    EXPECT_EQ(view.GetCurrentReading()->sequenceNumber, 3u);
}

// The polling thread goes on posting while the user-interface thread takes and shows the readings: each
// comes once, whole, in order (and under the race checker the hand-over between the two is seen).
TEST(HomeViewBaseTest, ReadingsPostedWhileTheViewShowsOthersAreShownOnceInOrder)
{
    constexpr uint32_t kReadings = 200;
    NoHost host;
    std::vector<CSensorReadingForAnInstance> shown;
    RecordingView view(host, shown);
    std::thread poller([&] {
        for (uint32_t i = 1; i <= kReadings; ++i) {
            view.PostReading(Reading(i, static_cast<float>(i)));
        }
    });
    // qWaitFor processes events on this thread while it waits, so ShowReading fills the vector on
    // the same thread that reads its size here, and the vector needs no lock. After 20 seconds it
    // gives up and returns false.
    const bool all = QTest::qWaitFor([&] { return shown.size() >= kReadings; }, 20000);
    // Joined before the first ASSERT, since a failed ASSERT leaves the function and destroying a
    // thread that is still joinable ends the program.
    poller.join();
    // Delivers whatever is still queued, so a reading shown twice would push the size past the
    // expected 200.
    DeliverHandOvers();

    ASSERT_TRUE(all);
    ASSERT_EQ(shown.size(), kReadings);
    for (uint32_t i = 0; i < kReadings; ++i) {
        EXPECT_EQ(shown[i].sequenceNumber, i + 1);
        ASSERT_EQ(shown[i].GetReadingCount(), 1);
        EXPECT_EQ(shown[i].GetReadingAt(0)->value, static_cast<float>(i + 1));
    }
}

TEST(HomeViewBaseTest, AViewDestroyedWithReadingsQueuedShowsNone)
{
    NoHost host;
    std::vector<CSensorReadingForAnInstance> shown;
    // Made with new so that it can be destroyed in mid-test, between the posts and the delivery.
    auto* view = new RecordingView(host, shown);
    view->PostReading(Reading(1, 1.0f));
    view->PostReading(Reading(2, 2.0f));
    delete view;
    // Runs the queue after the view is gone: the two readings must neither be shown nor reach the
    // deleted view.
    DeliverHandOvers();
    EXPECT_TRUE(shown.empty());
}

TEST(HomeViewBaseTest, ChannelMapEntriesAreFoundBySensorAndParameter)
{
    std::vector<ParamChannelMap_s> map(2);
    // The first field is the channel, and the third and fourth are the sensor and the parameter
    // that the lookup matches.
    map[0] = {3, -1, 1, 1, u"Temperature"};
    map[1] = {4, -1, 1, 2, u"Pressure"};
    ParamChannelMap_s found;
    EXPECT_TRUE(FindParamChannelMapEntry(map, 1, 2, &found));
    EXPECT_EQ(found.channel, 4);
    EXPECT_FALSE(FindParamChannelMapEntry(map, 2, 2, &found));
    // A failed lookup overwrites the result: the channel 4 found before becomes -1, so an old
    // match cannot be mistaken for a new one.
    EXPECT_EQ(found.channel, -1);
}

TEST(HomeViewBaseTest, ValuesTakeTheirParametersDigits)
{
    // Values are rounded to the digits asked for, 21.456 to 21.46 and 21.5 to 22, and padded with
    // zeros when they have fewer, as in -3.250.
    EXPECT_EQ(FormatValueWithDigits(21.456, 2), "21.46");
    EXPECT_EQ(FormatValueWithDigits(21.5f, 0), "22");
    EXPECT_EQ(FormatValueWithDigits(-3.25, 3), "-3.250");

    ParameterSettingArray<CParameterDigitSetting_st> digits;
    digits.push_back(std::make_unique<CParameterDigitSetting_st>(CParameterDigitSetting_st{2, 4}));
    uint16_t found = 9;
    EXPECT_EQ(LookupParameterSetting(1, &found, digits), 0);
    // Unlike the channel lookup, a miss here leaves the output alone. The 9 set beforehand
    // survives, so a caller can put its default there first.
    EXPECT_EQ(found, 9);
    EXPECT_EQ(LookupParameterSetting(2, &found, digits), 1);
    EXPECT_EQ(found, 4);
}

} // namespace
