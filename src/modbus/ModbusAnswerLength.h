#pragma once
// How long a Modbus answer is, told from its first bytes, so that a read can end as soon as the answer
// is whole: an exception answer by its function code (RTU, ASCII), a Modbus-IP answer by its MBAP
// length field, anything else at the length a normal answer takes.

#include "foundation/CByteBuffer.h"

#include <cstdint>

// Bytes at the start of an answer that tell how long it is in the mode (0 RTU, 1 ASCII, 2 Modbus-IP):
// address and function (RTU), ":" and both as hex (ASCII), the MBAP header up to and with its length
// field (Modbus-IP).
uint32_t AnswerHeadLength(uint32_t mode);

// The length of the whole answer that begins with `head` (AnswerHeadLength bytes) when a normal answer
// takes `expected` bytes. Never more than `expected`.
uint32_t WholeAnswerLength(uint32_t mode, const CByteBuffer& head, uint32_t expected);
