/*
 * Loads instrument descriptions from fixture files and sends requests to a host by direct call,
 * with no serial line between. Master's requests go through Send, which frames the PDU, has the
 * host answer it and sorts the result into a Reply; Read, Write, Setup and the block calls build
 * PDUs and pick the answers apart. The two ReadFile methods chain these calls: select the file,
 * learn its size, read blocks up to it, then send command 0.
 */
#pragma once
// Helpers of the simulator tests: fixtures and a small frame-level master that talks to an
// instrument in process (RTU frames, answers checked by their own CRC).

#include "Description.h"
#include "FrameInstrument.h"
#include "InstrumentHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace simtest {

using velsim::Bytes;

inline std::string FixturePath(const std::string& name)
{
    // Without the variable the path is relative, so the tests must then run from the folder that
    // holds tests/data.
    const char* root = std::getenv("VELMORA_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/simulator/" + name;
}

inline velsim::InstrumentDescription LoadFixture(const std::string& name)
{
    velsim::InstrumentDescription desc;
    std::string error;
    // A failed load is reported but doesn't stop the test, which goes on with desc as it stands.
    EXPECT_TRUE(velsim::LoadDescription(FixturePath(name), desc, error)) << error;
    return desc;
}

// Answer of one request: the PDU, or the exception code.
struct Reply
{
    Bytes pdu;
    // Stays 0 both for a normal answer and for none at all; answered tells the two apart.
    uint8_t exception = 0;
    bool answered = false;
};

class Master
{
public:
    Master(velsim::InstrumentHost& host, uint8_t address) : m_host(host), m_address(address) {}

    Reply Send(const Bytes& pdu)
    {
        velsim::Adu adu;
        adu.unit = m_address;
        adu.pdu = pdu;
        velsim::FrameAnswer a =
            m_host.Transact(velsim::Framing::Rtu, velsim::EncodeFrame(velsim::Framing::Rtu, adu));
        Reply r;
        if (a.bytes.empty()) {
            return r;
        }
        velsim::Adu back;
        EXPECT_EQ(velsim::DecodeFrame(velsim::Framing::Rtu, a.bytes, back), velsim::DecodeStatus::Ok);
        r.answered = true;
        r.pdu = back.pdu;
        // A set top bit in the function code marks an exception answer: 83 02 is function 3
        // refused with code 2.
        if (!back.pdu.empty() && (back.pdu[0] & 0x80)) {
            r.exception = back.pdu.size() > 1 ? back.pdu[1] : 0;
        }
        return r;
    }

    std::vector<uint16_t> Read(uint16_t reg, uint16_t count, uint8_t* exception = nullptr)
    {
        // Registers from 40001 are read with function 3, lower ones with function 4, each range
        // counted from 0: 40001 gives start 0, 30005 gives start 4.
        uint16_t start = static_cast<uint16_t>(reg - (reg >= 40001 ? 40001 : 30001));
        Reply r =
            Send({static_cast<uint8_t>(reg >= 40001 ? 3 : 4), Hi(start), Lo(start), Hi(count), Lo(count)});
        if (exception) {
            *exception = r.exception;
        }
        std::vector<uint16_t> out;
        // Skips the function code and the byte count; an exception leaves the list empty.
        for (size_t i = 2; r.exception == 0 && i + 1 < r.pdu.size(); i += 2) {
            out.push_back(static_cast<uint16_t>(r.pdu[i] << 8 | r.pdu[i + 1]));
        }
        return out;
    }

    uint8_t Write(uint16_t reg, const std::vector<uint16_t>& values)
    {
        uint16_t start = static_cast<uint16_t>(reg - 40001);
        uint16_t n = static_cast<uint16_t>(values.size());
        // The byte count has one byte, so values may hold at most 127 registers.
        Bytes pdu{16, Hi(start), Lo(start), Hi(n), Lo(n), static_cast<uint8_t>(2 * n)};
        for (uint16_t v : values) {
            pdu.push_back(Hi(v));
            pdu.push_back(Lo(v));
        }
        return Send(pdu).exception;
    }

    // Function 102; returns the answer's size field.
    uint32_t Setup(uint16_t command, uint16_t file, uint32_t size = 0, uint32_t start = 0, uint32_t stop = 0,
                   uint8_t* exception = nullptr)
    {
        Bytes pdu{102};
        velsim::ByteWriter w(pdu);
        w.U16(command);
        w.U16(file);
        w.U32(size);
        w.U32(start);
        w.U16(0);
        w.U32(stop);
        w.U16(0);
        Reply r = Send(pdu);
        if (exception) {
            *exception = r.exception;
        }
        // A good answer has 21 bytes, as the request does; the size follows the function code,
        // command and file, 1 + 2 + 2 bytes in.
        return r.exception == 0 && r.pdu.size() == 21 ? velsim::GetU32(&r.pdu[5]) : 0;
    }

    // Function 100; the data bytes as sent (long form: with its further byte).
    Bytes ReadBlock(uint32_t offset, uint16_t count, bool longForm, uint8_t* exception = nullptr)
    {
        Bytes pdu{100};
        velsim::ByteWriter w(pdu);
        w.U32(offset);
        w.U16(count);
        Reply r = Send(pdu);
        if (exception) {
            *exception = r.exception;
        }
        if (r.exception) {
            return {};
        }
        // The count is the last two bytes of either header: at offset 5 in the long form, at
        // offset 1 in the short one.
        size_t header = longForm ? 7 : 3;
        EXPECT_GE(r.pdu.size(), header);
        uint16_t n = velsim::GetU16(&r.pdu[header - 2]);
        EXPECT_EQ(r.pdu.size(), header + n + (longForm ? 1 : 0));
        return Bytes(r.pdu.begin() + static_cast<long>(header), r.pdu.end());
    }

    uint8_t WriteBlock(uint32_t offset, const Bytes& data)
    {
        Bytes pdu{101};
        velsim::ByteWriter w(pdu);
        w.U32(offset);
        w.U16(static_cast<uint16_t>(data.size()));
        w.Raw(data);
        return Send(pdu).exception;
    }

    // A whole file read on the extended path (function 102 announces it).
    Bytes ReadFileExtended(uint16_t command, uint16_t file, uint16_t block = 200, uint32_t start = 0,
                           uint32_t stop = 0)
    {
        uint8_t ex = 0;
        uint32_t size = Setup(command, file, 0, start, stop, &ex);
        EXPECT_EQ(ex, 0);
        Bytes out;
        while (out.size() < size) {
            Bytes b = ReadBlock(static_cast<uint32_t>(out.size()), block, true, &ex);
            EXPECT_EQ(ex, 0);
            // No data came, at most the further byte: without this exit the offset would stand
            // still and the loop would not end.
            if (b.size() < 2) {
                break;
            }
            // Drops the further byte, which isn't part of the file.
            out.insert(out.end(), b.begin(), b.end() - 1);
        }
        Setup(0, file);
        return out;
    }

    // A whole file read on the register protocol (command words on 49150..).
    Bytes ReadFileRegisters(uint16_t command, uint16_t file, uint16_t block = 200)
    {
        EXPECT_EQ(Write(49150, {0}), 0);
        EXPECT_EQ(Write(49150, {1}), 0);
        EXPECT_EQ(Write(49151, {file}), 0);
        EXPECT_EQ(Write(49150, {command}), 0);
        std::vector<uint16_t> size = Read(49152, 2);
        EXPECT_EQ(size.size(), 2u);
        // High word first: registers 1 and 2 make 65538.
        uint32_t n = size.size() == 2 ? uint32_t(size[0]) << 16 | size[1] : 0;
        Bytes out;
        while (out.size() < n) {
            Bytes b = ReadBlock(static_cast<uint32_t>(out.size()), block, false);
            if (b.empty()) {
                break;
            }
            out.insert(out.end(), b.begin(), b.end());
        }
        EXPECT_EQ(Write(49150, {0}), 0);
        return out;
    }

    static uint8_t Hi(uint16_t v) { return static_cast<uint8_t>(v >> 8); }
    static uint8_t Lo(uint16_t v) { return static_cast<uint8_t>(v); }

private:
    // Held by reference, so the host must outlive the Master.
    velsim::InstrumentHost& m_host;
    uint8_t m_address;
};

// One UTF-16 unit per register; a zero register ends the text, and without one all registers
// count.
inline std::u16string RegistersToText(const std::vector<uint16_t>& regs)
{
    std::u16string s;
    for (uint16_t r : regs) {
        if (r == 0) {
            break;
        }
        s.push_back(static_cast<char16_t>(r));
    }
    return s;
}

} // namespace simtest
