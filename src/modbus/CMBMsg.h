#pragma once
// One Modbus request and its answer. A builder writes the request in RTU form (address, function,
// data, CRC-16); BuildFrame turns it into the frame of the framing mode; SetResponse checks the bytes
// received against the frame sent and keeps the answer in RTU form for the data and exception getters.
//
// Frames of an RTU request of n bytes (CRC included):
//   RTU        the n bytes, CRC low byte first                                          n bytes
//   ASCII      ':' + "%02X" of every byte but the CRC + LRC as "%02X" + CR LF           2n + 1 characters
//   Modbus-IP  transaction id, protocol id 0, length of the rest (u16 each), unit id,
//              function and data; no CRC                                                n + 4 bytes
// The transaction id survives Reset, so every frame of one message carries the next id.

#include "foundation/CByteBuffer.h"

#include <cstdint>

struct TWFileSetupRecord_s;

enum ModbusMode : uint32_t
{
    kModbusRtu = 0,
    kModbusAscii = 1,
    kModbusIp = 2,
};

class CMBMsg
{
public:
    CMBMsg() = default;

    // Request builders. Each starts with Reset. Register offsets are 1-based (start = offset - 1).
    uint32_t BuildReadRequest(uint16_t address, uint16_t offset, uint16_t count, uint8_t function);
    uint32_t BuildWriteRequest(uint16_t address, uint16_t offset, uint16_t count, const CByteBuffer& data);
    uint32_t BuildReportSlaveIdRequest(uint16_t address);
    uint32_t BuildReadFileBlockRequest(uint16_t address, uint32_t offset, uint16_t byteCount,
                                       uint16_t blockFormat, bool highWordFirst);
    uint32_t BuildWriteFileBlockRequest(uint16_t address, uint32_t offset, const CByteBuffer& data,
                                        bool highWordFirst);
    uint32_t BuildExtendedFileSetupRequest(const TWFileSetupRecord_s& record, uint16_t address,
                                           bool highWordFirst);
    uint32_t BuildReadLogDirRecordRequest(uint16_t address, uint16_t recordIndex);

    // Whether a request (address first) may change what the instrument holds: a write of registers or of a
    // file block, a file set-up. Its answer lost, it may have been carried out all the same.
    static bool ChangesInstrument(const CByteBuffer& request);

    // Frames the request for the mode (0 RTU, 1 ASCII, 2 Modbus-IP) and keeps a copy of the frame.
    uint32_t BuildFrame(uint32_t mode, CByteBuffer& frame);
    // Bytes the answer to the frame built takes in the mode; 0 for functions without a known length.
    uint32_t GetExpectedResponseLength(uint32_t mode, uint32_t& length) const;
    // Takes and checks an answer; 0 only when it is a valid answer to the frame built. A failed
    // conversion from ASCII or Modbus-IP keeps its own code (kMbInvalidAsciiMessage, kMbInvalidIpMessage).
    uint32_t SetResponse(const CByteBuffer& received);

    bool IsException() const;
    // kMbExceptionBase + the exception code of a valid exception answer, else 0.
    uint32_t GetExceptionCode() const;
    // The data of a valid normal answer; empty otherwise.
    void GetResponseData(CByteBuffer& data) const;

    // Largest number of data bytes of the function that fit into a packet of the given size; 0 when
    // none fit or the function is not known.
    static uint32_t CalcMaxDataBytes(uint8_t function, uint16_t packetSize, uint32_t mode,
                                     uint16_t blockFormat);
    static uint32_t FramedLength(uint32_t mode, uint32_t rtuLength);

    // Clears everything but the transaction id.
    void Reset();
    // Clears everything, the transaction id included.
    void Clear();

    // Checksum helpers. AppendCrc16 appends CRC-16/MODBUS low byte first.
    static uint16_t Crc16(const uint8_t* bytes, uint32_t n);
    static bool AppendCrc16(CByteBuffer& buffer);
    // The LRC of a buffer whose last two bytes are its CRC, as two upper-case hex characters in
    // text[0..1]; false (text untouched) for fewer than 3 bytes.
    static bool CalcLrc(const CByteBuffer& withCrc, char text[2]);
    // Two hex digits of either case; 0 for a null pointer or a character that is not a hex digit.
    static uint8_t HexPairToByte(const char* pair);

    uint16_t GetDeviceAddress() const { return m_deviceAddress; }
    uint16_t GetTransactionId() const { return m_transactionId; }
    uint32_t GetMode() const { return m_mode; }
    uint16_t GetBlockFormat() const { return m_blockFormat; }
    bool IsFrameBuilt() const { return m_frameBuilt; }
    bool IsResponseReceived() const { return m_responseReceived; }
    bool IsResponseValid() const { return m_responseValid; }
    bool IsNoAnswer() const { return m_noAnswer; }
    bool IsFixedLength() const { return m_fixedLength; }
    const CByteBuffer& GetFrame() const { return m_frame; }
    const CByteBuffer& GetRequest() const { return m_request; }
    const CByteBuffer& GetRawResponse() const { return m_rawResponse; }
    const CByteBuffer& GetResponse() const { return m_response; }

private:
    uint32_t BeginRequest(uint16_t address);
    uint32_t FinishRequest();
    bool IsValidPduLength() const;
    uint32_t RtuToAscii();
    uint32_t RtuToIp();
    bool CheckFrameShape() const;
    uint32_t DecodeResponse();
    uint32_t AsciiToRtu();
    uint32_t IpToRtu();
    uint8_t RequestFunction() const;

    bool m_frameBuilt = false;
    bool m_responseReceived = false;
    bool m_responseValid = false;
    bool m_noAnswer = false;
    bool m_fixedLength = false;
    uint16_t m_deviceAddress = 0;
    uint16_t m_blockFormat = 0;
    uint16_t m_transactionId = 0;
    uint32_t m_mode = kModbusRtu;
    CByteBuffer m_frame;
    CByteBuffer m_request;
    CByteBuffer m_rawResponse;
    CByteBuffer m_response;
};
