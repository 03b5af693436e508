// Golden frames of the three framings and the cutting of a serial byte stream into requests.

#include "Framing.h"
#include "RequestSplitter.h"

#include <gtest/gtest.h>

using namespace velsim;

namespace {

Bytes Ascii(const char* s)
{
    return Bytes(s, s + std::strlen(s));
}

} // namespace

TEST(FramingTest, GoldenFramesOfOneRegisterRead)
{
    Adu adu;
    adu.unit = 1;
    adu.pdu = {0x03, 0x00, 0x00, 0x00, 0x01};
    EXPECT_EQ(EncodeFrame(Framing::Rtu, adu), (Bytes{0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A}));
    EXPECT_EQ(EncodeFrame(Framing::Ascii, adu), Ascii(":010300000001FB\r\n"));
    adu.transactionId = 1;
    EXPECT_EQ(EncodeFrame(Framing::Ip, adu),
              (Bytes{0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x01, 0x03, 0x00, 0x00, 0x00, 0x01}));
}

TEST(FramingTest, ChecksumsOfKnownFrames)
{
    // A read of ten registers and a write of one register, as published for Modbus RTU.
    const uint8_t read[] = {0x01, 0x03, 0x00, 0x00, 0x00, 0x0A};
    EXPECT_EQ(Crc16(read, 6), 0xCDC5); // sent C5 CD
    const uint8_t write[] = {0x11, 0x06, 0x00, 0x01, 0x00, 0x03};
    EXPECT_EQ(Crc16(write, 6), 0x9B9A); // sent 9A 9B
    const uint8_t lrcBytes[] = {0xF7, 0x03, 0x13, 0x89, 0x00, 0x0A};
    EXPECT_EQ(Lrc(lrcBytes, 6), 0x60);
}

TEST(FramingTest, DecodeRejectsDamagedFrames)
{
    Adu adu;
    EXPECT_EQ(DecodeFrame(Framing::Rtu, {0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0B}, adu),
              DecodeStatus::BadChecksum);
    EXPECT_EQ(DecodeFrame(Framing::Ascii, Ascii(":010300000001FC\r\n"), adu), DecodeStatus::BadChecksum);
    EXPECT_EQ(DecodeFrame(Framing::Ascii, Ascii(":010300000001FB\n"), adu), DecodeStatus::Malformed);
    // Lower-case digits are valid hex in a request.
    EXPECT_EQ(DecodeFrame(Framing::Ascii, Ascii(":010300000001fb\r\n"), adu), DecodeStatus::Ok);
    // Modbus-IP: the length field must match and the protocol id be 0.
    EXPECT_EQ(DecodeFrame(Framing::Ip, {0, 1, 0, 0, 0, 7, 1, 3, 0, 0, 0, 1}, adu), DecodeStatus::Malformed);
    EXPECT_EQ(DecodeFrame(Framing::Ip, {0, 1, 0, 1, 0, 6, 1, 3, 0, 0, 0, 1}, adu), DecodeStatus::Malformed);
    EXPECT_EQ(DecodeFrame(Framing::Ip, {0, 9, 0, 0, 0, 6, 1, 3, 0, 0, 0, 1}, adu), DecodeStatus::Ok);
    EXPECT_EQ(adu.transactionId, 9);
}

TEST(FramingTest, RtuStreamIsCutByFunctionLength)
{
    auto splitter = RequestSplitter::Create(Framing::Rtu);
    Adu read;
    read.unit = 1;
    read.pdu = {0x03, 0x00, 0x10, 0x00, 0x02};
    Adu write;
    write.unit = 1;
    write.pdu = {0x10, 0x00, 0x00, 0x00, 0x02, 0x04, 0xAA, 0xBB, 0xCC, 0xDD};
    Bytes stream = EncodeFrame(Framing::Rtu, read);
    Bytes second = EncodeFrame(Framing::Rtu, write);
    stream.insert(stream.end(), second.begin(), second.end());
    // A frame with a bad CRC in front is dropped whole.
    Bytes bad = EncodeFrame(Framing::Rtu, read);
    bad.back() ^= 1;
    stream.insert(stream.begin(), bad.begin(), bad.end());

    splitter->Feed(stream.data(), stream.size() - 3);
    Bytes frame;
    ASSERT_TRUE(splitter->Next(frame));
    EXPECT_EQ(frame, EncodeFrame(Framing::Rtu, read));
    EXPECT_FALSE(splitter->Next(frame));
    EXPECT_TRUE(splitter->HasPartial());
    splitter->Feed(stream.data() + stream.size() - 3, 3);
    ASSERT_TRUE(splitter->Next(frame));
    EXPECT_EQ(frame, second);

    // A silence drops a partial frame.
    splitter->Feed(stream.data() + bad.size(), 5);
    splitter->OnSilence();
    EXPECT_FALSE(splitter->HasPartial());
    EXPECT_FALSE(splitter->Next(frame));
}

TEST(FramingTest, AsciiStreamIsCutAtColonAndLineFeed)
{
    auto splitter = RequestSplitter::Create(Framing::Ascii);
    Bytes stream = Ascii("noise:0103\r\n:010300000001FB\r\n:0111");
    splitter->Feed(stream.data(), stream.size());
    Bytes frame;
    ASSERT_TRUE(splitter->Next(frame));
    EXPECT_EQ(frame, Ascii(":0103\r\n"));
    ASSERT_TRUE(splitter->Next(frame));
    EXPECT_EQ(frame, Ascii(":010300000001FB\r\n"));
    EXPECT_FALSE(splitter->Next(frame));
    EXPECT_TRUE(splitter->HasPartial());
}
