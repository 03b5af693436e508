#pragma once
// Which failed readings of Home mean that the line to the instrument is gone: an error of the byte
// transport (serial port, modem, TCP/IP, USB) or of the channel without a connection, not an answer
// that the instrument gave.
#include <cstdint>

bool IsLostLineResult(uint32_t result);
// A read time-out of the byte transport: the instrument did not answer in time, but the line may
// still be there (a late or lost answer), so what it now holds can still be asked.
bool IsReadTimeoutResult(uint32_t result);
