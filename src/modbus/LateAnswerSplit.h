#pragma once
// Bytes that came on a serial line while no answer was awaited, told apart into the answers they hold,
// so that each pays the one owed request it answers (OwedAnswers). RTU: a run whose length follows from
// its function (an exception 5 bytes, a read 5 + its byte count, a write 8; any length for another
// function) and whose CRC holds. ASCII: a ':' up to its line end whose LRC holds. Bytes outside every
// such answer are the rest of an answer read before, or noise: they pay nothing, unless no answer was
// found in bytes as long as an answer (a garbled one).

#include "foundation/CByteBuffer.h"

#include <cstdint>
#include <vector>

struct LateAnswers
{
    std::vector<CByteBuffer> answers; // address, function, data, CRC (as CMBMsg holds a response)
    bool garbled = false;
};

LateAnswers SplitLateAnswers(uint32_t mode, const CByteBuffer& bytes);
