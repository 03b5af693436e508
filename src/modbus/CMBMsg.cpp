/*
 * Builds Modbus requests, frames them for the line and checks the answers. A builder resets the
 * message, writes address, function and data to m_request and closes it with a CRC; BuildFrame
 * then derives the RTU, ASCII or Modbus-IP frame from those bytes. SetResponse checks the shape of
 * the received bytes, converts them to RTU form in m_response and compares them with the request,
 * so the getters deal with one layout whatever the framing. The order is builder, BuildFrame,
 * SetResponse, getters; m_frameBuilt, m_responseReceived and m_responseValid hold back calls that
 * come too early.
 */
#include "modbus/CMBMsg.h"

#include "modbus/ModbusRecords.h"
#include "modbus/ModbusResultCodes.h"
#include "foundation/CByteWriter.h"
#include "foundation/ResultCodes.h"
#include "platform/HexDigit.h"

#include <array>
#include <vector>

namespace {

constexpr uint8_t kFnReadHolding = 3;
constexpr uint8_t kFnReadInput = 4;
constexpr uint8_t kFnWriteRegisters = 16;
constexpr uint8_t kFnReportSlaveId = 17;
constexpr uint8_t kFnReadFileBlock = 100;
constexpr uint8_t kFnWriteFileBlock = 101;
constexpr uint8_t kFnExtendedFileSetup = 102;
constexpr uint8_t kFnReadLogDirRecord = 103;

// Answer lengths that the frame itself does not say.
constexpr uint32_t kReportSlaveIdAnswer = 28; // 23 data bytes
constexpr uint32_t kOpenAnswer = 1024;
constexpr uint32_t kLogDirRecordAnswer = 228; // 224-byte record

// Entry i is the CRC register after shifting byte i through eight steps, lowest bit first, with
// 0xA001 as the bit-reversed polynomial. Entry 1 runs 0xA001, 0xF001, 0xD801, 0xCC01, 0xC601,
// 0xC301, 0xC181 and ends at 0xC0C1. Crc16 relies on this bit order: it shifts right and indexes
// with the low byte.
constexpr std::array<uint16_t, 256> MakeCrcTable()
{
    std::array<uint16_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint16_t crc = static_cast<uint16_t>(i);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
        }
        table[i] = crc;
    }
    return table;
}

constexpr std::array<uint16_t, 256> kCrcTable = MakeCrcTable();

// Table k gives the CRC of a byte followed by k zero bytes, so that eight bytes are taken in one step
// (every answer and every request passes through here).
constexpr std::array<std::array<uint16_t, 256>, 8> MakeCrcSlices()
{
    std::array<std::array<uint16_t, 256>, 8> slices{};
    slices[0] = kCrcTable;
    for (size_t k = 1; k < slices.size(); ++k) {
        for (uint32_t i = 0; i < 256; ++i) {
            const uint16_t previous = slices[k - 1][i];
            // One more zero byte pushed through the register: the low byte picks the table entry
            // and the high byte moves down. Table k therefore needs table k - 1 complete.
            slices[k][i] = static_cast<uint16_t>((previous >> 8) ^ kCrcTable[previous & 0xFF]);
        }
    }
    return slices;
}

constexpr auto kCrcSlices = MakeCrcSlices();
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Reads a u16 high byte first, the order of Modbus fields but not of the CRC. The caller must have
// checked that two bytes are there.
uint16_t Word(const uint8_t* bytes)
{
    return static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
}

// Two hex pairs (characters i..i+1 and i+2..i+3) as a u16, high pair first.
uint16_t AsciiWord(const char* text, uint32_t i)
{
    return static_cast<uint16_t>((CMBMsg::HexPairToByte(text + i) << 8) |
                                 CMBMsg::HexPairToByte(text + i + 2));
}

} // namespace

// Starts at 0xFFFF, which is also the result for a null pointer or no bytes. For 01 03 00 00 00 0A
// the value is 0xCDC5, sent as C5 CD. The eight-byte loop and the single-byte loop compute the
// same function, so a change to one must be made to the other.
uint16_t CMBMsg::Crc16(const uint8_t* bytes, uint32_t n)
{
    uint16_t crc = 0xFFFF;
    if (!bytes) {
        return crc;
    }
    uint32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const uint8_t* b = bytes + i;
        // The register has 16 bits, so it folds into the first two bytes and the other six enter
        // unchanged. The word is put together by hand, low byte first, and does not depend on the
        // byte order of the host.
        const uint16_t low = static_cast<uint16_t>(crc ^ (b[0] | (b[1] << 8)));
        // Each byte uses the table for the number of bytes that follow it in the block: seven
        // after b[0], none after b[7]. The partial results combine by XOR because the CRC is
        // linear.
        crc = static_cast<uint16_t>(kCrcSlices[7][low & 0xFF] ^ kCrcSlices[6][low >> 8] ^
                                    kCrcSlices[5][b[2]] ^ kCrcSlices[4][b[3]] ^ kCrcSlices[3][b[4]] ^
                                    kCrcSlices[2][b[5]] ^ kCrcSlices[1][b[6]] ^ kCrcSlices[0][b[7]]);
    }
    for (; i < n; ++i) {
        crc = static_cast<uint16_t>((crc >> 8) ^ kCrcTable[(crc ^ bytes[i]) & 0xFF]);
    }
    return crc;
}

// The CRC covers what the buffer holds at the call, so nothing may be added afterwards. An empty
// buffer gets FF FF.
bool CMBMsg::AppendCrc16(CByteBuffer& buffer)
{
    const uint16_t crc = Crc16(buffer.GetData(), buffer.GetLength());
    const uint8_t bytes[2] = {static_cast<uint8_t>(crc), static_cast<uint8_t>(crc >> 8)};
    return buffer.Append(bytes, 2);
}

// The LRC is the two's complement of the byte sum modulo 256, with the two CRC bytes left out. For
// 01 03 00 00 00 0A the sum is 0x0E and the LRC 0xF2, written as the characters F and 2.
bool CMBMsg::CalcLrc(const CByteBuffer& withCrc, char text[2])
{
    if (withCrc.GetLength() < 3) {
        return false;
    }
    uint8_t sum = 0;
    const uint8_t* bytes = withCrc.GetData();
    for (uint32_t i = 0; i + 2 < withCrc.GetLength(); ++i) {
        sum = static_cast<uint8_t>(sum + bytes[i]);
    }
    const uint8_t lrc = static_cast<uint8_t>(-sum);
    text[0] = kHexDigits[lrc >> 4];
    text[1] = kHexDigits[lrc & 0x0F];
    return true;
}

uint8_t CMBMsg::HexPairToByte(const char* pair)
{
    if (!pair) {
        return 0;
    }
    const int high = platform::HexDigitValue(pair[0]);
    // The second character is read only once the first has proved to be a digit, so a text that
    // ends at pair[0] is not read past its terminator.
    const int low = high < 0 ? -1 : platform::HexDigitValue(pair[1]);
    return (high < 0 || low < 0) ? 0 : static_cast<uint8_t>((high << 4) | low);
}

// ASCII drops the two CRC bytes, doubles the rest and adds colon, LRC and CR LF: 2(n - 2) + 5 = 2n
// + 1. Modbus-IP drops the CRC and adds a six-byte header: n + 4. An RTU message of 8 bytes thus
// takes 17 characters or 12 bytes. CheckFrameShape and GetExpectedResponseLength both depend on
// these sums.
uint32_t CMBMsg::FramedLength(uint32_t mode, uint32_t rtuLength)
{
    switch (mode) {
    case kModbusAscii:
        return 2 * rtuLength + 1;
    case kModbusIp:
        return rtuLength + 4;
    default:
        return rtuLength;
    }
}

void CMBMsg::Reset()
{
    m_frameBuilt = false;
    m_responseReceived = false;
    m_responseValid = false;
    m_noAnswer = false;
    m_fixedLength = false;
    m_deviceAddress = 0;
    m_blockFormat = 0;
    m_mode = kModbusRtu;
    m_frame.Free();
    m_request.Free();
    m_rawResponse.Free();
    m_response.Free();
}

void CMBMsg::Clear()
{
    Reset();
    m_transactionId = 0;
}

// Runs before the builders check their arguments. A refused request therefore leaves an emptied
// message that holds the new address, not the previous request.
uint32_t CMBMsg::BeginRequest(uint16_t address)
{
    Reset();
    m_deviceAddress = address;
    return kResultOk;
}

// Has to be the last step of a builder, since the CRC must cover address, function and all data.
uint32_t CMBMsg::FinishRequest()
{
    return AppendCrc16(m_request) ? 0 : kOutOfMemory;
}

// Address 0 is refused because a broadcast brings no answer to read. The limit of 125 registers
// keeps the answer at 250 data bytes, which its one-byte count can hold. Address 1, offset 1,
// count 10 and function 3 give 01 03 00 00 00 0A C5 CD.
uint32_t CMBMsg::BuildReadRequest(uint16_t address, uint16_t offset, uint16_t count, uint8_t function)
{
    BeginRequest(address);
    if (address < 1 || address > 247) {
        return kMbInvalidDeviceAddress;
    }
    if (offset == 0) {
        return kMbInvalidDataAddress;
    }
    if (count > 125) {
        return kMbInvalidRegisterCount;
    }
    CByteWriter writer(m_request);
    const bool ok = writer.WriteUInt8(static_cast<uint8_t>(address)) && writer.WriteUInt8(function) &&
                    writer.WriteUInt16(static_cast<uint16_t>(offset - 1)) && writer.WriteUInt16(count);
    return ok ? FinishRequest() : kOutOfMemory;
}

// The data must hold exactly two bytes for each register, because the byte count sent is worked
// out from count and not from the buffer. At the limit of 120 registers that count is 240 and
// still fits its single byte.
uint32_t CMBMsg::BuildWriteRequest(uint16_t address, uint16_t offset, uint16_t count, const CByteBuffer& data)
{
    BeginRequest(address);
    if (address > 255) {
        return kMbInvalidModbusAddress;
    }
    if (offset == 0) {
        return kMbInvalidDataAddress;
    }
    if (count > 120) {
        return kMbInvalidRegisterCount;
    }
    // Address 0 is the broadcast, which no device answers. The flag is set after BeginRequest,
    // whose Reset would clear it, and CModbusComm returns straight after the write when it is set.
    m_noAnswer = address == 0;
    if (data.GetLength() != 2u * count) {
        return kMbInvalidWriteData;
    }
    CByteWriter writer(m_request);
    const bool ok = writer.WriteUInt8(static_cast<uint8_t>(address)) &&
                    writer.WriteUInt8(kFnWriteRegisters) &&
                    writer.WriteUInt16(static_cast<uint16_t>(offset - 1)) && writer.WriteUInt16(count) &&
                    writer.WriteUInt8(static_cast<uint8_t>(2 * count)) && m_request.Append(data);
    return ok ? FinishRequest() : kOutOfMemory;
}

// m_fixedLength makes GetExpectedResponseLength give 28 bytes for the answer instead of the open
// 1024, so a reader need not wait for bytes that do not come.
uint32_t CMBMsg::BuildReportSlaveIdRequest(uint16_t address)
{
    BeginRequest(address);
    m_fixedLength = true;
    CByteWriter writer(m_request);
    const bool ok = writer.WriteUInt8(static_cast<uint8_t>(address)) && writer.WriteUInt8(kFnReportSlaveId);
    return ok ? FinishRequest() : kOutOfMemory;
}

// The block format does not go into the request. It is kept because the answer's layout depends on
// it, and the length, shape and data methods all look it up later. The word order applies to the
// 32-bit offset.
uint32_t CMBMsg::BuildReadFileBlockRequest(uint16_t address, uint32_t offset, uint16_t byteCount,
                                           uint16_t blockFormat, bool highWordFirst)
{
    BeginRequest(address);
    if (address < 1 || address > 247) {
        return kMbInvalidDeviceAddress;
    }
    m_blockFormat = blockFormat;
    CByteWriter writer(m_request);
    writer.SetHighWordFirst(highWordFirst);
    const bool ok = writer.WriteUInt8(static_cast<uint8_t>(address)) && writer.WriteUInt8(kFnReadFileBlock) &&
                    writer.WriteUInt32(offset) && writer.WriteUInt16(byteCount);
    return ok ? FinishRequest() : kOutOfMemory;
}

uint32_t CMBMsg::BuildWriteFileBlockRequest(uint16_t address, uint32_t offset, const CByteBuffer& data,
                                            bool highWordFirst)
{
    BeginRequest(address);
    if (address > 255) {
        return kMbInvalidModbusAddress;
    }
    m_noAnswer = address == 0;
    // The length field has 16 bits; a longer block would go out with a length that lies.
    if (data.GetLength() > 0xFFFF) {
        return kMbInvalidWriteData;
    }
    CByteWriter writer(m_request);
    writer.SetHighWordFirst(highWordFirst);
    const bool ok = writer.WriteUInt8(static_cast<uint8_t>(address)) &&
                    writer.WriteUInt8(kFnWriteFileBlock) && writer.WriteUInt32(offset) &&
                    writer.WriteUInt16(static_cast<uint16_t>(data.GetLength())) && m_request.Append(data);
    return ok ? FinishRequest() : kOutOfMemory;
}

// IsValidPduLength accepts this function at 24 bytes only, so for ASCII and Modbus-IP the record
// has to write exactly 20 bytes between the function code and the CRC.
uint32_t CMBMsg::BuildExtendedFileSetupRequest(const TWFileSetupRecord_s& record, uint16_t address,
                                               bool highWordFirst)
{
    BeginRequest(address);
    if (address < 1 || address > 247) {
        return kMbInvalidDeviceAddress;
    }
    CByteWriter writer(m_request);
    writer.SetHighWordFirst(highWordFirst);
    const bool ok = writer.WriteUInt8(static_cast<uint8_t>(address)) &&
                    writer.WriteUInt8(kFnExtendedFileSetup) && record.Write(writer);
    return ok ? FinishRequest() : kOutOfMemory;
}

uint32_t CMBMsg::BuildReadLogDirRecordRequest(uint16_t address, uint16_t recordIndex)
{
    BeginRequest(address);
    if (address < 1 || address > 247) {
        return kMbInvalidDeviceAddress;
    }
    CByteWriter writer(m_request);
    const bool ok = writer.WriteUInt8(static_cast<uint8_t>(address)) &&
                    writer.WriteUInt8(kFnReadLogDirRecord) && writer.WriteUInt16(recordIndex);
    return ok ? FinishRequest() : kOutOfMemory;
}

bool CMBMsg::ChangesInstrument(const CByteBuffer& request)
{
    if (request.GetLength() < 2) {
        return false;
    }
    const uint8_t function = request.GetData()[1];
    return function == kFnWriteRegisters || function == kFnWriteFileBlock || function == kFnExtendedFileSetup;
}

// Gives 0 for a request too short to hold a function code, which the switches on it send to their
// default case.
uint8_t CMBMsg::RequestFunction() const
{
    return m_request.GetLength() > 1 ? m_request.GetData()[1] : 0;
}

// Lengths include address, function and CRC, for example 8 = 1 + 1 + 2 + 2 + 2 for a read. The
// least length of 4 also protects the callers, which subtract the CRC from the length and need an
// LRC. RTU frames are copied without this check.
bool CMBMsg::IsValidPduLength() const
{
    const uint32_t n = m_request.GetLength();
    if (n < 4) {
        return false;
    }
    switch (RequestFunction()) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
        return n == 8;
    case 17:
        return n == 4;
    case 15:
    case 16:
        return n >= 9;
    case 22:
    case 100:
        return n == 10;
    case 101:
        return n >= 10;
    case 102:
        return n == 24;
    case 103:
        return n == 6;
    default:
        return true;
    }
}

// The request 01 03 00 00 00 0A C5 CD becomes :01030000000AF2 and CR LF, 17 characters. The result
// of CalcLrc needs no test, as the length check has already ensured more than the three bytes it
// asks for.
uint32_t CMBMsg::RtuToAscii()
{
    if (!IsValidPduLength()) {
        return kMbInvalidRtuMessage;
    }
    char lrc[2];
    CalcLrc(m_request, lrc);
    const uint32_t n = m_request.GetLength() - 2;
    std::vector<uint8_t> text;
    text.reserve(2 * static_cast<size_t>(n) + 5);
    text.push_back(':');
    const uint8_t* bytes = m_request.GetData();
    for (uint32_t i = 0; i < n; ++i) {
        text.push_back(static_cast<uint8_t>(kHexDigits[bytes[i] >> 4]));
        text.push_back(static_cast<uint8_t>(kHexDigits[bytes[i] & 0x0F]));
    }
    text.push_back(static_cast<uint8_t>(lrc[0]));
    text.push_back(static_cast<uint8_t>(lrc[1]));
    text.push_back('\r');
    text.push_back('\n');
    return m_frame.Assign(text.data(), static_cast<uint32_t>(text.size())) ? 0 : kOutOfMemory;
}

uint32_t CMBMsg::RtuToIp()
{
    if (!IsValidPduLength()) {
        return kMbInvalidRtuMessage;
    }
    const uint32_t n = m_request.GetLength() - 2;
    // The header's length field has 16 bits. A file block of 65535 bytes passes its builder, but
    // with the 8 bytes in front of it n is 65543, so Modbus-IP refuses it here.
    if (n > 0xFFFF) {
        return kMbInvalidRtuMessage;
    }
    // Counted up before use, so the first frame after Clear carries id 1. After 65535 the id wraps
    // to 0.
    ++m_transactionId;
    const uint8_t header[6] = {static_cast<uint8_t>(m_transactionId >> 8),
                               static_cast<uint8_t>(m_transactionId),
                               0,
                               0,
                               static_cast<uint8_t>(n >> 8),
                               static_cast<uint8_t>(n)};
    const bool ok = m_frame.Assign(header, sizeof header) && m_frame.Append(m_request.GetData(), n);
    return ok ? 0 : kOutOfMemory;
}

uint32_t CMBMsg::BuildFrame(uint32_t mode, CByteBuffer& frame)
{
    if (mode > kModbusIp) {
        return kMbInvalidMode;
    }
    m_rawResponse.Free();
    m_frame.Free();
    // A new frame has no answer yet, whatever the previous one got.
    m_response.Free();
    m_responseReceived = false;
    m_responseValid = false;
    uint32_t result = 0;
    switch (mode) {
    case kModbusRtu:
        if (!m_request.IsEmpty() && !m_frame.Assign(m_request.GetData(), m_request.GetLength())) {
            result = kOutOfMemory;
        }
        break;
    case kModbusAscii:
        result = RtuToAscii();
        break;
    default:
        result = RtuToIp();
        break;
    }
    if (result != 0) {
        return result;
    }
    m_frameBuilt = true;
    // Stored only once the frame exists, because SetResponse reads the answer by the framing of
    // the frame sent and not by a mode handed in later.
    m_mode = mode;
    frame = m_frame;
    return 0;
}

uint32_t CMBMsg::GetExpectedResponseLength(uint32_t mode, uint32_t& length) const
{
    length = 0;
    if (mode > kModbusIp) {
        return kMbInvalidMode;
    }
    if (!m_frameBuilt) {
        return kMbNotInitialized;
    }
    const uint8_t* request = m_request.GetData();
    const uint32_t requestLength = m_request.GetLength();
    uint32_t n = 0;
    switch (RequestFunction()) {
    case 1:
    case 2:
    case 3:
    case 4:
        // Two bytes for each register plus address, function, byte count and CRC. Ten registers
        // give 25 bytes in RTU, 51 characters in ASCII and 29 bytes in Modbus-IP.
        n = requestLength >= 6 ? 2u * Word(request + 4) + 5 : 0;
        break;
    case 5:
    case 6:
    case 15:
    case 16:
        n = 8;
        break;
    case 17:
        n = m_fixedLength ? kReportSlaveIdAnswer : kOpenAnswer;
        break;
    case 22:
    case 101:
        n = 10;
        break;
    case 100:
        if (requestLength >= 8) {
            // In the short form 6 bytes surround the block: address, function, a 16-bit length and
            // the CRC. From format 2 on there are 11. CheckFrameShape and CalcMaxDataBytes use the
            // same pair of numbers.
            n = Word(request + 6) + (m_blockFormat < 2 ? 6u : 11u);
        }
        break;
    case 102:
        n = 24;
        break;
    case 103:
        n = kLogDirRecordAnswer;
        break;
    default:
        n = 0;
        break;
    }
    length = FramedLength(mode, n);
    return 0;
}

// Compares the length received with the length the frame itself implies, before any checksum is
// looked at. The header value is the size of an exception answer, the shortest frame accepted: 5
// bytes in RTU, 11 characters in ASCII, 9 bytes in Modbus-IP. That first test also makes the fixed
// positions read below it valid.
bool CMBMsg::CheckFrameShape() const
{
    const uint32_t length = m_rawResponse.GetLength();
    const uint8_t* raw = m_rawResponse.GetData();
    const char* text = reinterpret_cast<const char*>(raw);
    uint32_t header = 5;
    if (m_mode == kModbusAscii) {
        header = 11;
    } else if (m_mode == kModbusIp) {
        header = 9;
    }
    if (length < header) {
        return false;
    }

    uint8_t function = 0;
    uint32_t byteCount = 0;    // as the rules use it: ASCII counts characters
    uint32_t rawByteCount = 0; // the byte count field itself
    switch (m_mode) {
    case kModbusAscii:
        if (raw[0] != ':' || raw[length - 2] != '\r' || raw[length - 1] != '\n') {
            return false;
        }
        function = HexPairToByte(text + 3);
        rawByteCount = HexPairToByte(text + 5);
        byteCount = 2 * rawByteCount;
        break;
    case kModbusIp:
        // The header must say protocol 0 and count exactly the bytes that follow it.
        if (Word(raw + 2) != 0 || Word(raw + 4) != length - 6) {
            return false;
        }
        function = raw[7];
        rawByteCount = byteCount = raw[8];
        break;
    default:
        function = raw[1];
        rawByteCount = byteCount = raw[2];
        break;
    }

    if (function & 0x80) {
        return length == header;
    }
    switch (function) {
    case 3:
    case 4:
        // An exception code and a byte count sit in the same place, so the header already includes
        // the count and only the data is added: 20 data bytes make 25 in RTU and 11 + 40 = 51 in
        // ASCII.
        return length == header + byteCount;
    case 17: {
        const uint32_t minimum = m_mode == kModbusAscii ? 15 : (m_mode == kModbusIp ? 11 : 7);
        const uint32_t expected =
            m_mode == kModbusAscii ? 2 * rawByteCount + 11 : rawByteCount + (m_mode == kModbusIp ? 9 : 5);
        return length >= minimum && rawByteCount >= 2 && length == expected;
    }
    case 6:
    case 16:
        return length >= FramedLength(m_mode, 8);
    case 22:
    case 101:
        return length == FramedLength(m_mode, 10);
    case 100: {
        const bool longForm = m_blockFormat >= 2;
        const uint32_t minimum = FramedLength(m_mode, longForm ? 11 : 6);
        // Tested first because the length field of the long form lies beyond the header checked
        // above. Byte 2 or 6 of the RTU form is byte 8 or 12 behind the Modbus-IP header, and
        // character 5 or 13 in ASCII.
        if (length < minimum) {
            return false;
        }
        uint32_t blockBytes = 0;
        if (m_mode == kModbusAscii) {
            blockBytes = 2u * AsciiWord(text, longForm ? 13 : 5);
        } else if (m_mode == kModbusIp) {
            blockBytes = Word(raw + (longForm ? 12 : 8));
        } else {
            blockBytes = Word(raw + (longForm ? 6 : 2));
        }
        return length == minimum + blockBytes;
    }
    case 102:
        return length == FramedLength(m_mode, 24);
    case 103:
        return length == FramedLength(m_mode, kLogDirRecordAnswer);
    default:
        return true;
    }
}

// Every digit pair between the colon and the LRC becomes a byte, and a fresh CRC completes the RTU
// form. The LRC is then computed from those bytes and compared as text, so the data digits may
// have either case but the LRC must be in upper case. After a wrong LRC m_response stays filled,
// while m_responseValid remains false.
uint32_t CMBMsg::AsciiToRtu()
{
    const uint32_t length = m_rawResponse.GetLength();
    if (length < 5 || (length - 5) % 2 != 0) {
        return kMbInvalidAsciiMessage;
    }
    const char* text = reinterpret_cast<const char*>(m_rawResponse.GetData());
    const uint32_t n = (length - 5) / 2;
    std::vector<uint8_t> bytes(n);
    for (uint32_t i = 0; i < n; ++i) {
        const char* pair = text + 1 + 2 * i;
        // HexPairToByte gives 0 for a bad character, which looks the same as a real 00, so the
        // digits are tested here first.
        if (platform::HexDigitValue(pair[0]) < 0 || platform::HexDigitValue(pair[1]) < 0) {
            return kMbInvalidAsciiMessage;
        }
        bytes[i] = HexPairToByte(pair);
    }
    m_response.Free();
    if ((n > 0 && !m_response.Assign(bytes.data(), n)) || !AppendCrc16(m_response)) {
        return kOutOfMemory;
    }
    char lrc[2];
    if (!CalcLrc(m_response, lrc) || lrc[0] != text[length - 4] || lrc[1] != text[length - 3]) {
        return kMbInvalidResponseCrc;
    }
    return 0;
}

// Drops the six header bytes and appends a CRC made here. That CRC only gives the answer the RTU
// layout; it says nothing about the transmission.
uint32_t CMBMsg::IpToRtu()
{
    const uint32_t length = m_rawResponse.GetLength();
    if (length < 6) {
        return kMbInvalidIpMessage;
    }
    m_response.Free();
    if ((length > 6 && !m_response.Assign(m_rawResponse.GetData() + 6, length - 6)) ||
        !AppendCrc16(m_response)) {
        return kOutOfMemory;
    }
    return 0;
}

uint32_t CMBMsg::DecodeResponse()
{
    if (!m_responseReceived) {
        return kMbNotInitialized;
    }
    switch (m_mode) {
    case kModbusAscii:
        return AsciiToRtu();
    case kModbusIp:
        return IpToRtu();
    case kModbusRtu: {
        const uint32_t length = m_rawResponse.GetLength();
        if (length < 2) {
            return kMbInvalidResponseCrc;
        }
        const uint8_t* raw = m_rawResponse.GetData();
        const uint16_t crc = Crc16(raw, length - 2);
        if (raw[length - 2] != static_cast<uint8_t>(crc) ||
            raw[length - 1] != static_cast<uint8_t>(crc >> 8)) {
            return kMbInvalidResponseCrc;
        }
        return m_response.Assign(raw, length) ? 0 : kOutOfMemory;
    }
    default:
        return 0;
    }
}

// The checks build on one another: the shape test makes the transaction id and the fields
// readable, decoding proves the checksum, and only then are address and function compared.
// m_responseValid is cleared first and set last, so an answer refused at any step yields neither
// data nor an exception code.
uint32_t CMBMsg::SetResponse(const CByteBuffer& received)
{
    if (!m_frameBuilt) {
        return kMbNotInitialized;
    }
    m_responseValid = false;
    m_response.Free();
    m_rawResponse = received;
    m_responseReceived = true;
    if (!CheckFrameShape()) {
        return kMbInvalidResponseFormat;
    }
    if (m_mode == kModbusIp && (m_rawResponse.GetData()[0] != m_frame.GetData()[0] ||
                                m_rawResponse.GetData()[1] != m_frame.GetData()[1])) {
        return kMbIpSequence;
    }
    // A failed ASCII or Modbus-IP conversion keeps its own code; a bad CRC or LRC is its own too.
    if (const uint32_t decoded = DecodeResponse(); decoded != 0) {
        return decoded;
    }
    const uint8_t* response = m_response.GetData();
    if (m_response.GetLength() < 5) {
        return kMbInvalidResponseLength;
    }
    const uint8_t* request = m_request.GetData();
    if (m_request.GetLength() < 2) {
        return kMbInvalidResponseAddress;
    }
    if (response[0] != request[0]) {
        return kMbInvalidResponseAddress;
    }
    // An exception answer repeats the function code with the top bit set, so 0x83 has to match a
    // request with 0x03.
    if ((response[1] & 0x7F) != request[1]) {
        return kMbInvalidResponseFunction;
    }
    m_responseValid = true;
    return 0;
}

bool CMBMsg::IsException() const
{
    return m_responseValid && (m_response.GetData()[1] & 0x80) != 0;
}

uint32_t CMBMsg::GetExceptionCode() const
{
    return IsException() ? kMbExceptionBase + m_response.GetData()[2] : 0;
}

// Cuts the CRC from the end and the leading fields from the front. Reads and function 17 lose
// address, function and byte count; writes, the set-up and the directory record lose address and
// function alone. The answer to a register write therefore yields its four bytes of start and
// count. An answer with nothing behind the header leaves the buffer empty.
void CMBMsg::GetResponseData(CByteBuffer& data) const
{
    data.Free();
    if (!m_responseValid || IsException()) {
        return;
    }
    const uint32_t length = m_response.GetLength() - 2;
    uint32_t header = 0;
    switch (m_response.GetData()[1]) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 17:
        header = 3;
        break;
    case 100:
        header = m_blockFormat < 2 ? 4 : 8;
        break;
    case 5:
    case 6:
    case 15:
    case 16:
    case 22:
    case 101:
    case 102:
    case 103:
        header = 2;
        break;
    default:
        header = 0;
        break;
    }
    if (header < length) {
        data.Assign(m_response.GetData() + header, length - header);
    }
}

// The overhead is counted in RTU bytes and converted for the framing. For function 3 and a packet
// of 256, RTU leaves 256 - 5 = 251 bytes, ASCII (256 - 11) / 2 = 122 and Modbus-IP 256 - 9 = 247.
uint32_t CMBMsg::CalcMaxDataBytes(uint8_t function, uint16_t packetSize, uint32_t mode, uint16_t blockFormat)
{
    int32_t overhead = 0;
    switch (function) {
    case 1:
    case 2:
    case 5:
    case 15:
        overhead = 0;
        break;
    case 3:
    case 4:
        overhead = 5;
        break;
    case 6:
        overhead = 6;
        break;
    case 16:
        overhead = 9;
        break;
    case 17:
        overhead = 4;
        break;
    case 22:
    case 101:
        overhead = 10;
        break;
    case 100:
        overhead = blockFormat < 2 ? 6 : 11;
        break;
    default:
        return 0;
    }
    // Signed, so that a packet smaller than the overhead gives a negative result, returned as 0,
    // and does not wrap to a huge size.
    const int32_t p = packetSize;
    int32_t result = 0;
    switch (mode) {
    case kModbusRtu:
        result = p - overhead;
        break;
    case kModbusAscii:
        result = (p - (2 * overhead + 1)) / 2;
        break;
    case kModbusIp:
        result = p - (overhead + 4);
        break;
    default:
        return 0;
    }
    return (result < 0 || result >= p) ? 0 : static_cast<uint32_t>(result);
}
