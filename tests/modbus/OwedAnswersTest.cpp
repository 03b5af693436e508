// The channel on a serial framing (RTU) over a scripted line, after requests whose answers did not come
// in time: an answer that would fit an earlier other request still owed is refused and the request sent
// again, and the frame refused is owed in its turn; an answer to an earlier sending of the same request is
// its answer, unless a write was owed between them; a request the line lost costs a refusal; what comes long after is no longer taken for an
// owed one; a write refused after an unanswered attempt is not told as refused.

#include "modbus/CMBMsg.h"
#include "modbus/CModbusComm.h"
#include "modbus/ModbusResultCodes.h"
#include "support/FakeClock.h"
#include "support/HexBytes.h"
#include "support/ScopedEnvironment.h"
#include "support/ScriptedTransport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace owed_answers_test {

using Line = ScriptedLine;

CByteBuffer Rtu(std::string_view hex)
{
    CByteBuffer bytes = HexBytes(hex);
    CMBMsg::AppendCrc16(bytes);
    return bytes;
}

// One word read of the register, or two (a 32-bit value), or with `written` a one-word write of that
// value, with the retry count; the replies of its frames; the clock moved before it; what it returns (a
// read: its value) and how many frames it sends.
struct Read
{
    uint16_t reg;
    uint16_t words;
    uint16_t retries;
    std::vector<Line::Reply> replies;
    uint32_t laterMs;
    uint32_t result;
    uint32_t value;
    size_t frames;
    std::optional<uint16_t> written = std::nullopt;
};

struct Case
{
    const char* name;
    std::vector<Read> reads;
};

class OwedAnswers : public testing::Test
{
protected:
    void SetUp() override
    {
        line->SetClock(&clock);
        channel = CModbusComm::Create(ModbusClock{clock.Ticks(), clock.Sleeper()});
        ASSERT_TRUE(channel);
        ASSERT_EQ(channel->AttachTransport(line->MakeFront()), 0u);
    }

    TempDir temp;
    ScopedEnvironment config{"VELMORA_CONFIG_DIR", (temp.Path() / "config").string()};
    ScopedEnvironment state{"XDG_STATE_HOME", (temp.Path() / "state").string()};
    FakeClock clock;
    std::shared_ptr<Line> line = std::make_shared<Line>();
    std::shared_ptr<CModbusComm> channel;
};

TEST_F(OwedAnswers, AnAnswerIsTakenOnlyWhereNoOtherRequestOwedCouldHaveIt)
{
    const uint32_t timeout = Line().TimeoutCode();
    const CByteBuffer first = Rtu("01 03 02 11 11");
    const CByteBuffer second = Rtu("01 03 02 22 22");
    const CByteBuffer wide = Rtu("01 03 04 33 33 44 44");
    const CByteBuffer written = Rtu("01 10 00 00 00 01");
    const Case cases[] = {
        {"the late answer of a read that timed out is refused, and the read sent again takes its own",
         {{40001, 1, 0, {Line::Silence()}, 0, timeout, 0, 1},
          {40002, 1, 0, {Line::Answer(first), Line::Answer(second)}, 0, 0, 0x2222, 2}}},
        {"an answer to an earlier sending of the same read is its answer",
         {{40001, 1, 1, {Line::Silence(), Line::Answer(first)}, 0, 0, 0x1111, 2}}},
        {"a read the line lost costs the next like it one refusal",
         {{40001, 1, 0, {Line::Silence()}, 0, timeout, 0, 1},
          {40002, 1, 0, {Line::Answer(second), Line::Answer(second)}, 0, 0, 0x2222, 2}}},
        {"two reads lost, two refusals, and every one pays and owes the frame it refused",
         {{40001, 1, 0, {Line::Silence()}, 0, timeout, 0, 1},
          {40003, 1, 0, {Line::Silence()}, 0, timeout, 0, 1},
          {40002, 1, 0, {Line::Answer(first), Line::Answer(first), Line::Answer(second)}, 0, 0, 0x2222, 3},
          {40004, 1, 0, {Line::Answer(first), Line::Answer(first)}, 0, 0, 0x1111, 2}}},
        {"an answer of another length is no other read's",
         {{40001, 1, 0, {Line::Silence()}, 0, timeout, 0, 1},
          {40002, 2, 0, {Line::Answer(wide)}, 0, 0, 0x33334444, 1}}},
        {"a read's late answer is not taken for the same read once a write was owed after it",
         {{40001, 1, 0, {Line::Silence()}, 0, timeout, 0, 1},
          {40001, 1, 0, {Line::Silence()}, 0, timeout, 0, 1, 0x2222},
          {40001, 1, 1, {Line::Answer(first), Line::Answer(written), Line::Answer(second)}, 0, 0, 0x2222, 3}}},
        {"a write sent again takes an earlier sending's answer: its other sendings owed change nothing more",
         {{40001, 1, 1, {Line::Silence(), Line::Silence()}, 0, timeout, 0, 2, 0x2222},
          {40001, 1, 0, {Line::Answer(written)}, 0, 0, 0, 1, 0x2222}}},
        {"a write whose attempt went unanswered and whose repeat was refused is told by the lost attempt",
         {{40001, 1, 1, {Line::Silence(), Line::Answer(Rtu("01 90 04"))}, 0, timeout, 0, 2, 0x2222}}},
        {"a read whose repeat was refused after an unanswered attempt is told as refused",
         {{40001, 1, 1, {Line::Silence(), Line::Answer(Rtu("01 83 02"))}, 0, kMbExceptionBase + 2, 0, 2}}},
        {"long after a read timed out, its answer is no longer waited for",
         {{40001, 1, 0, {Line::Silence()}, 0, timeout, 0, 1},
          {40002, 1, 0, {Line::Answer(second)}, 60000, 0, 0x2222, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        line = std::make_shared<Line>();
        SetUp();
        for (size_t i = 0; i < c.reads.size(); ++i) {
            const Read& r = c.reads[i];
            SCOPED_TRACE("read " + std::to_string(i + 1));
            clock.Advance(r.laterMs);
            for (const Line::Reply& reply : r.replies) {
                line->Queue(reply);
            }
            line->ClearEvents();
            uint32_t value = 0;
            uint32_t result = 0;
            if (r.written) {
                result = channel->WriteUShortAt(1, r.reg, *r.written, 500, r.retries);
            } else if (r.words == 2) {
                result = channel->ReadULong(1, r.reg, value, 500, r.retries);
            } else {
                uint16_t word = 0;
                result = channel->ReadUShort(1, r.reg, word, 500, r.retries);
                value = word;
            }
            EXPECT_EQ(result, r.result);
            EXPECT_EQ(value, r.value);
            EXPECT_EQ(line->WriteCount(), r.frames);
        }
    }
}

} // namespace owed_answers_test
