/*
 * Drives a CHidComm over a fake HID device and checks both the results of the calls and what
 * reached the device. The device, its timing and the test share one state object, in which tests
 * queue answers and failures and find the reports sent and the polls made. A write goes out in
 * reports of up to eight data bytes; a read polls until a message from ":" to line feed is
 * complete. Time moves with the polls, so time-outs need no real waiting.
 */
#include "transport/CHidComm.h"

#include "support/TestBytes.h"
#include "support/FakeHidDevice.h"
#include "support/TempDir.h"
#include "transport/TransportResultCodes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

using namespace TWTools;

namespace {

class HidCommTest : public ::testing::Test
{
protected:
    // m_state is declared before m_hid and so exists when the device and timing are built from it.
    // The fixture keeps its own reference, so the state can still be checked after the device is
    // gone.
    HidCommTest()
        : m_state(std::make_shared<FakeHidState>()),
          m_hid(std::make_unique<FakeHidDevice>(m_state), u"/dev/hidraw7", FakeHidTiming(m_state))
    {
    }

    std::shared_ptr<FakeHidState> m_state;
    CHidComm m_hid;
};

const std::vector<uint8_t> kReadRequest = {0x65, 0x3F, 0x00, 0x08, 0x00, 0x00, 0x00, 0x03};

} // namespace

TEST_F(HidCommTest, FrontSharesTheDeviceAndAnswersAsHid)
{
    EXPECT_TRUE(m_hid.IsValid());
    EXPECT_TRUE(m_hid.IsOpen());
    EXPECT_EQ(m_hid.GetName(), CWideString(u"HID"));
    EXPECT_EQ(m_hid.GetType(), kTransportTypeHid);
    EXPECT_EQ(CHidComm::GetLiveCount(), 1u);
    IIOAbstract& transport = m_hid;
    ASSERT_NE(transport.AsHid(), nullptr);
    EXPECT_EQ(transport.AsSerial(), nullptr);
    EXPECT_EQ(transport.AsIP(), nullptr);
    EXPECT_EQ(transport.AsModem(), nullptr);
    {
        CHidComm copy(*transport.AsHid());
        EXPECT_EQ(m_hid.GetRefCount(), 2u);
    }
    EXPECT_EQ(m_hid.GetRefCount(), 1u);
    EXPECT_EQ(m_hid.PurgeAll(), 0u);
    EXPECT_TRUE(m_state->sent.empty()) << "purges do not touch the device";

    CHidComm none(nullptr, u"none");
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(none.Write(CByteBuffer(), 0), kHidInvalidObject);
    EXPECT_EQ(none.GetName(), CWideString());

    m_hid.Release();
    EXPECT_FALSE(m_hid.IsValid());
    EXPECT_TRUE(m_state->destroyed);
    // Zero although m_hid and none are both still in scope, so front objects are not what is
    // counted.
    EXPECT_EQ(CHidComm::GetLiveCount(), 0u);
}

TEST_F(HidCommTest, SeventeenBytesGoOutAsThreeChunkReports)
{
    const std::string frame = ":010300000001FB\r\n";
    ASSERT_EQ(frame.size(), 17u);
    const CByteBuffer bytes(reinterpret_cast<const uint8_t*>(frame.data()), 17);
    ASSERT_EQ(m_hid.Write(bytes, 1234), 0u);
    ASSERT_EQ(m_state->sent.size(), 3u);
    // Builds a 16-byte report with the number of data bytes at index 3 and the data from index 8.
    // The 17 bytes split into 8 + 8 + 1, so the last report carries the line feed and seven zeros.
    const auto report = [&](uint8_t n, const std::string& data) {
        std::vector<uint8_t> expected(16, 0);
        expected[0] = 0x66;
        expected[1] = 0x3C;
        expected[2] = 0x02;
        expected[3] = n;
        for (size_t i = 0; i < data.size(); ++i) {
            expected[8 + i] = static_cast<uint8_t>(data[i]);
        }
        return expected;
    };
    EXPECT_EQ(m_state->sent[0], report(8, ":0103000"));
    EXPECT_EQ(m_state->sent[1], report(8, "00001FB\r"));
    EXPECT_EQ(m_state->sent[2], report(1, "\n"));
    uint32_t written = 0, read = 0, again = 0;
    m_hid.GetStatistics(written, read, again);
    EXPECT_EQ(written, 17u);

    // Three reports are out already, so the failure falls within the second write.
    m_state->failSetAt = 4;
    EXPECT_EQ(m_hid.Write(bytes, 0), kHidWriteError);
    EXPECT_EQ(m_hid.GetLastErrorCode(), static_cast<uint32_t>(EIO));
    EXPECT_EQ(m_hid.GetLastErrorText(), CWideString(u"LE: 5 (Input/output error)"));
}

TEST_F(HidCommTest, ReadPollsUntilTheLineFeedAndDropsTheRestOfThatAnswer)
{
    m_state->Answer(std::string(8, '\0'));
    m_state->Answer("\x3C"
                    "x:01030");
    m_state->Answer("2\r\n:99AA");
    CByteBuffer out;
    ASSERT_EQ(m_hid.Read(1, out, 5000, nullptr), 0u);
    // The read asked for 1 byte and got all 9, so the count does not cut a message short. What
    // precedes the ":" is dropped, six bytes come from the second answer and three from the third.
    EXPECT_EQ(Text(out), ":010302\r\n");
    ASSERT_EQ(m_state->sent.size(), 3u);
    for (const auto& request : m_state->sent) {
        EXPECT_EQ(request, kReadRequest);
    }
    ASSERT_EQ(m_state->fetched.size(), 3u);
    EXPECT_EQ(m_state->fetched[0], std::vector<uint8_t>({0x3C, 0, 0, 0, 0, 0, 0, 0}));
    uint32_t written = 0, read = 0, again = 0;
    m_hid.GetStatistics(written, read, again);
    EXPECT_EQ(read, 9u);
    EXPECT_EQ(again, 9u);

    // A second ":" before any line feed starts the message again.
    m_state->Answer(":AB:01\r\n");
    // The ":99AA" that followed the previous line feed must not show up here.
    ASSERT_EQ(m_hid.Read(17, out, 5000, nullptr), 0u);
    EXPECT_EQ(Text(out), ":01\r\n");

    const uint32_t polls = m_state->polls;
    EXPECT_EQ(m_hid.Read(0, out, 5000, nullptr), 0u);
    EXPECT_EQ(m_state->polls, polls) << "a read of nothing does not poll";
}

TEST_F(HidCommTest, TimeOutCancelAndPollFailure)
{
    m_state->Answer(":0103");
    CByteBuffer out;
    EXPECT_EQ(m_hid.Read(17, out, 100, nullptr), kHidReadTimeout);
    // Every byte after the ":" is kept, the idle polls' zeros too.
    EXPECT_EQ(Text(out).substr(0, 5), ":0103");

    CProgressStatus cancel;
    cancel.SetCancel(1);
    EXPECT_EQ(m_hid.Read(17, out, 100, &cancel), kHidReadCancelled);

    // The number of fetches so far is the index of the next one, so the next poll fails however
    // many the reads above used.
    m_state->failGetAt = static_cast<int>(m_state->fetched.size());
    EXPECT_EQ(m_hid.Read(17, out, 100, nullptr), kHidReadFailure);
    EXPECT_EQ(m_hid.GetLastErrorCode(), static_cast<uint32_t>(EIO));
}

TEST_F(HidCommTest, CloseDuringAReadWaitsForItAndFreesTheDeviceAfterwards)
{
    CHidComm other(m_hid);
    CByteBuffer out;
    uint32_t result = 0;
    // The fake clock only moves with the polls, so this read runs until it is stopped.
    std::thread reader([&] { result = m_hid.Read(17, out, 0xFFFFFFFF, nullptr); });
    {
        // Holds Close back until the reader has polled at least once, so that it meets a read in
        // progress. The predicate also covers a poll made before this wait began.
        std::unique_lock guard(m_state->lock);
        m_state->changed.wait(guard, [&] { return m_state->polls > 0; });
    }
    // Closing through the second front reaches the read running on m_hid, as both share one
    // implementation. That read ends as cancelled although it was given no progress status.
    EXPECT_EQ(other.Close(), 0u);
    reader.join();
    EXPECT_EQ(result, kHidReadCancelled);
    EXPECT_TRUE(m_state->destroyed);
    EXPECT_FALSE(m_state->usedAfterDestroy);
    EXPECT_FALSE(m_hid.IsOpen());

    EXPECT_EQ(m_hid.Read(17, out, 100, nullptr), kHidPortClosed);
    const uint8_t byte = ':';
    EXPECT_EQ(m_hid.Write(CByteBuffer(&byte, 1), 0), kHidPortClosed);
    EXPECT_EQ(m_hid.Write(CByteBuffer(), 0), kHidPortClosed);
    EXPECT_EQ(m_hid.Close(), 0u);
}

TEST_F(HidCommTest, TraceLinesOfTheTransfers)
{
    TempDir dir;
    const auto path = dir.Path() / "HID_TraceLog.txt";
    ASSERT_EQ(m_hid.OpenTraceLog(CWideString::FromUtf8(path.string())), 0u);
    const uint8_t frame[] = {':', '0', '1', '\r', '\n'};
    ASSERT_EQ(m_hid.Write(CByteBuffer(frame, 5), 0), 0u);
    m_state->Answer(":01\r\n");
    CByteBuffer out;
    ASSERT_EQ(m_hid.Read(5, out, 1000, nullptr), 0u);
    m_hid.CloseTraceLog();
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    const std::string trace = s.str();
    // The time after "Time: " varies, so parts of lines are looked for. The 10 ms can be exact
    // because it comes from the fake clock.
    for (const char* line : {"Module: CHidCommImpl Time: ", "   Starting port write - 5 bytes:",
                             "   I2C Write - 5 bytes:\r\n   :01<CR> <LF>", "   Write Completed",
                             "   Starting port read - Bytes: 5 Timeout(ms): 1000", "   I2C Read - 8 bytes:",
                             "   Read complete - Total Packet Time(ms): 10 #Bytes read: 5"}) {
        EXPECT_NE(trace.find(line), std::string::npos) << line << "\n---\n" << trace;
    }
}
