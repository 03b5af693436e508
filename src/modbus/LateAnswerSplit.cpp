/*
 * Cuts a run of serial bytes into the answers it holds by trying position after position as the
 * start of one. RTU answers are told by length and CRC, ASCII answers by frame marks and LRC. A
 * failed try moves on by one byte, so noise ahead of an answer does not hide it. ASCII answers are
 * rebuilt with a CRC, so both paths fill the list in one form.
 */
#include "modbus/LateAnswerSplit.h"

#include "modbus/CMBMsg.h"
#include "platform/HexDigit.h"

#include <optional>

namespace {

constexpr uint32_t kShortestAnswer = 5; // address, function, one byte, CRC

bool CrcHolds(const uint8_t* bytes, uint32_t n)
{
    // The CRC travels low byte first. The length check comes first, as n - 2 would wrap for a
    // shorter run.
    return n >= 4 && CMBMsg::Crc16(bytes, n - 2) == (bytes[n - 2] | bytes[n - 1] << 8);
}

// The length of the RTU answer that starts at bytes[0], when its CRC holds.
std::optional<uint32_t> RtuAnswerAt(const uint8_t* bytes, uint32_t left)
{
    if (left < kShortestAnswer) {
        return std::nullopt;
    }
    const uint8_t function = bytes[1];
    uint32_t length = 0;
    if (function & 0x80) {
        length = kShortestAnswer;
    } else if (function >= 1 && function <= 4) {
        // A read of two registers has byte count 4, so its answer takes 5 + 4 = 9 bytes.
        length = kShortestAnswer + bytes[2];
    } else if (function == 5 || function == 6 || function == 15 || function == 16) {
        length = 8;
    }
    if (length != 0) {
        return length <= left && CrcHolds(bytes, length) ? std::optional(length) : std::nullopt;
    }
    // With no length to go by, the shortest run whose CRC holds is taken.
    for (uint32_t n = kShortestAnswer; n <= left; ++n) {
        if (CrcHolds(bytes, n)) {
            return n;
        }
    }
    return std::nullopt;
}

void SplitRtu(const CByteBuffer& bytes, LateAnswers& late)
{
    const uint8_t* data = bytes.GetData();
    const uint32_t size = bytes.GetLength();
    for (uint32_t at = 0; at < size;) {
        if (const std::optional<uint32_t> length = RtuAnswerAt(data + at, size - at)) {
            late.answers.emplace_back();
            late.answers.back().Assign(data + at, *length);
            at += *length;
        } else {
            ++at;
        }
    }
}

// ":" address, function, data, LRC as hex pairs, CR LF.
void SplitAscii(const CByteBuffer& bytes, LateAnswers& late)
{
    const char* text = reinterpret_cast<const char*>(bytes.GetData());
    const uint32_t size = bytes.GetLength();
    for (uint32_t at = 0; at < size; ++at) {
        if (text[at] != ':') {
            continue;
        }
        std::vector<uint8_t> decoded;
        uint32_t i = at + 1;
        for (; i + 1 < size && platform::HexDigitValue(text[i]) >= 0 &&
               platform::HexDigitValue(text[i + 1]) >= 0;
             i += 2) {
            decoded.push_back(CMBMsg::HexPairToByte(text + i));
        }
        if (decoded.size() < 3 || i + 1 >= size || text[i] != '\r' || text[i + 1] != '\n') {
            continue;
        }
        uint8_t sum = 0;
        for (uint8_t b : decoded) {
            sum = static_cast<uint8_t>(sum + b);
        }
        // The LRC is the negated sum of the bytes before it, so all of them add up to 0 modulo
        // 256: 01 + 03 + FC = 100 hex.
        if (sum != 0) {
            continue;
        }
        CByteBuffer answer;
        answer.Assign(decoded.data(), static_cast<uint32_t>(decoded.size() - 1));
        CMBMsg::AppendCrc16(answer);
        late.answers.push_back(std::move(answer));
        // Leaves the index on the LF; the loop's increment then steps to the next frame.
        at = i + 1;
    }
}

} // namespace

LateAnswers SplitLateAnswers(uint32_t mode, const CByteBuffer& bytes)
{
    LateAnswers late;
    if (mode == kModbusAscii) {
        SplitAscii(bytes, late);
    } else {
        SplitRtu(bytes, late);
    }
    late.garbled = late.answers.empty() && bytes.GetLength() >= CMBMsg::FramedLength(mode, kShortestAnswer);
    return late;
}
