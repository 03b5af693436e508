// The channel over a real serial transport on a pseudo-terminal, against an independent Modbus RTU
// server built on libmodbus, and the serial-line procedures against a scripted far end.

#include "modbus/CModbusComm.h"
#include "modbus/ModbusCommSettings.h"
#include "modbus/ModbusResultCodes.h"
#include "foundation/CProgressStatus.h"
#include "foundation/CRegistryKey.h"
#include "foundation/ResultCodes.h"
#include "peers/LibmodbusPeer.h"
#include "platform/SerialPortTable.h"
#include "support/FakeClock.h"
#include "support/HexBytes.h"
#include "support/PtyPair.h"
#include "support/ScopedEnvironment.h"
#include "support/ScriptedTransport.h"
#include "support/TempDir.h"
#include "transport/CIPComm.h"
#include "transport/CModemComm.h"
#include "transport/CSerialComm.h"
#include "transport/SerialTimingSetting.h"
#include "transport/TransportResultCodes.h"

#include <modbus/modbus-version.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <poll.h>
#include <unistd.h>

namespace {

// Drives the channel over a pseudo-terminal with different far ends behind a common fixture that
// owns the serial front and the channel. A libmodbus server checks reads, writes, exceptions and
// late answers in real time. For the reset broadcast and the device search, a thread on the master
// side takes the bytes instead, and the channel runs on a fake clock whose sleep callback waits
// until that thread has caught up with everything written. This keeps the long procedures fast and
// in step. A few tests without a line check how transports are attached and refused.
constexpr uint16_t kPort = platform::kFirstExtraSerialPort;

// SetUp only prepares the settings. A derived fixture calls Open itself, once its far end exists
// and has a path.
class SerialLine : public testing::Test
{
protected:
    void SetUp() override
    {
        // A short silence ends RTU answers that are shorter than expected (the libmodbus slave id).
        CRegistryKey key;
        ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, kModbusCommKey), 0u);
        ASSERT_EQ(key.SetDWORDValue(u"RTUInterCharacter TO", 30), 0u);
    }
    void TearDown() override
    {
        // The channel holds its own reference to the serial connection, so it is dropped before
        // the front is released.
        channel.reset();
        serial.Release();
    }

    // With an empty clock the channel runs in real time. A clock passed in may refer to members of
    // a derived fixture, so the channel must be gone before they are.
    void Open(const std::string& path, ModbusClock clock = {})
    {
        platform::SetExtraSerialPortPaths({path});
        ASSERT_EQ(serial.Open(kPort), 0u);
        channel = CModbusComm::Create(std::move(clock));
        ASSERT_EQ(channel->AttachConnectionTransport(serial), 0u);
        ASSERT_EQ(channel->SetTransmissionMode(kModbusRtu), 0u);
    }

    TempDir temp;
    ScopedEnvironment config{"VELMORA_CONFIG_DIR", temp.Path().string()};
    TWTools::CSerialComm serial;
    std::shared_ptr<CModbusComm> channel;
};

// Each test gets its own server, so register contents and the request count start afresh.
class LibmodbusRtu : public SerialLine
{
protected:
    void SetUp() override
    {
        SerialLine::SetUp();
        std::string error;
        ASSERT_TRUE(peer.StartRtu(error)) << error;
        Open(peer.SlavePath());
    }

    // Answers as unit 1, the address the tests use.
    LibmodbusPeer peer{1};
};

TEST_F(LibmodbusRtu, ChannelSharesTheConnectionOfTheFrontItWasGiven)
{
    // One reference is the fixture's front, the other the channel's; a copy adds a third until it
    // is destroyed.
    EXPECT_EQ(serial.GetRefCount(), 2u);
    std::unique_ptr<TWTools::IIOAbstract> copy = channel->GetTransportCopy();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetType(), TWTools::kTransportTypeSerial);
    EXPECT_EQ(serial.GetRefCount(), 3u);
    copy.reset();
    EXPECT_EQ(serial.GetRefCount(), 2u);
    // The preset 99 makes an output that was never written show up as a failure.
    uint32_t type = 99;
    ASSERT_EQ(channel->GetConnectionType(type), 0u);
    EXPECT_EQ(type, TWTools::kTransportTypeSerial);
}

TEST_F(LibmodbusRtu, ReadsHoldingAndInputRegisters)
{
    for (int i = 0; i < 125; ++i) {
        // The last register holds 0x100 + 124 = 0x17C, so the 250 bytes must end in 0x7C.
        peer.SetHolding(i, static_cast<uint16_t>(0x100 + i));
    }
    peer.SetInput(9, 0xBEEF);
    CByteBuffer data;
    ASSERT_EQ(channel->ReadRegisters(1, 40001, 125, data, 1000, 0), 0u);
    ASSERT_EQ(data.GetLength(), 250u);
    EXPECT_EQ(data.GetData()[0], 0x01);
    EXPECT_EQ(data.GetData()[249], 0x7C);
    uint16_t input = 0;
    ASSERT_EQ(channel->ReadUShort(1, 30010, input, 1000, 0), 0u);
    EXPECT_EQ(input, 0xBEEF);
}

TEST_F(LibmodbusRtu, TypedWritesArriveAndReadBack)
{
    ASSERT_EQ(channel->WriteULong(1, 40011, 0x12345678, 1000, 0), 0u);
    // Looking into the server pins the word order, high word first. Reading back alone would also
    // pass if both directions swapped the words.
    EXPECT_EQ(peer.GetHolding(10), 0x1234);
    EXPECT_EQ(peer.GetHolding(11), 0x5678);
    ASSERT_EQ(channel->WriteFloat(1, 40021, -2.5f, 1000, 0), 0u);
    float f = 0;
    ASSERT_EQ(channel->ReadFloat(1, 40021, f, 1000, 0), 0u);
    EXPECT_EQ(f, -2.5f);
    // One third fills the whole mantissa, so a lost or swapped word changes the value.
    ASSERT_EQ(channel->WriteDouble(1, 40031, 1.0 / 3, 1000, 0), 0u);
    double d = 0;
    ASSERT_EQ(channel->ReadDouble(1, 40031, d, 1000, 0), 0u);
    EXPECT_EQ(d, 1.0 / 3);
    // The last character lies outside ASCII and must survive the trip through the registers.
    ASSERT_EQ(channel->WriteString(1, 40101, CWideString(u"Site \u00c5"), 1000, 0), 0u);
    CWideString text;
    ASSERT_EQ(channel->ReadString(1, 40101, 32, text, 1000, 0), 0u);
    EXPECT_EQ(text, CWideString(u"Site \u00c5"));
}

TEST_F(LibmodbusRtu, BroadcastWriteGetsNoAnswerButIsApplied)
{
    const int before = peer.Requests();
    // Unit 0 addresses all units and none answers, so the write succeeds without waiting for a
    // reply, whatever retries are allowed.
    ASSERT_EQ(channel->WriteUShortAt(0, 40005, 77, 1000, 3), 0u);
    // The write can return before the server has handled the frame, so the register may only be
    // checked after this wait.
    ASSERT_TRUE(peer.WaitForRequests(before + 1, 5000));
    EXPECT_EQ(peer.GetHolding(4), 77);
}

TEST_F(LibmodbusRtu, ExceptionAnswerOfTheServer)
{
    // Register 2001 of the server does not exist: illegal data address.
    CByteBuffer data;
    EXPECT_EQ(channel->ReadRegisters(1, 40001 + LibmodbusPeer::kRegisterCount, 1, data, 1000, 3),
              kMbExceptionBase + 2);
    // An exception is a complete answer: the three allowed retries are not used.
    EXPECT_EQ(peer.Requests(), 1);
}

// A server whose first answer comes after the read time-out and every later one in time: no read
// takes the answer to the one before it.
TEST_F(LibmodbusRtu, EveryReadReturnsItsOwnRegistersOrAnError)
{
    constexpr uint32_t kTimeoutMs = 300;
    const uint16_t registers[] = {40001, 40011, 40021, 40031};
    for (const uint16_t retries : {0, 1}) {
        SCOPED_TRACE(retries);
        for (uint16_t i = 0; i < std::size(registers); ++i) {
            // Each register differs from its neighbours and from the round before: the second one
            // holds 0x101, then 0x201. A stale answer therefore cannot pass for the right one.
            peer.SetHolding(registers[i] - 40001, static_cast<uint16_t>(0x100 * (retries + 1) + i));
        }
        // The first answer comes after 450 ms, 150 ms past the read time-out, when the channel may
        // already be busy with the repeat or the next read.
        peer.DelayAnswers(450, 20);
        for (uint16_t i = 0; i < std::size(registers); ++i) {
            SCOPED_TRACE(registers[i]);
            uint16_t value = 0;
            // Only the first read, whose answer is late, gets the retries of this round. The
            // others must succeed at the first attempt.
            const uint32_t result = channel->ReadUShort(1, registers[i], value, kTimeoutMs, i == 0 ? retries : 0);
            // Only the read whose answer came late may fail.
            if (i > 0 || result == 0) {
                ASSERT_EQ(result, 0u);
                EXPECT_EQ(value, 0x100 * (retries + 1) + i);
            }
        }
    }
}

TEST_F(LibmodbusRtu, AnotherUnitStaysSilent)
{
    uint16_t value = 0;
    EXPECT_EQ(channel->ReadUShort(2, 40001, value, 100, 1), TWTools::kSerialReadTimeout);
}

TEST_F(LibmodbusRtu, ItsOwnSlaveIdIsNotOurInstrumentRecord)
{
    CByteBuffer data;
    ASSERT_EQ(channel->SendReportSlaveId(1, 1000, 0, data), 0u);
    // Libmodbus answers with its own id and version text, which is shorter than an instrument
    // record, so the 30 ms of silence set in SetUp ends the read.
    const std::string expected = std::string("\xB4\xFF") + "LMB" + LIBMODBUS_VERSION_STRING;
    EXPECT_EQ(ToText(data), expected);
    TWSlaveIdRecord_s record;
    record.serialNumber = 99;
    EXPECT_EQ(channel->ReportSlaveId(1, record, 1000, 0), kMbSlaveIdFormat);
    // The failed parse must not touch the record.
    EXPECT_EQ(record.serialNumber, 99u);
}

TEST_F(LibmodbusRtu, CharacterTimeFollowsTheBaudRate)
{
    ASSERT_EQ(serial.SetPortConfiguration(5, 1, 0, 0), 0u); // 9600
    // Ten bits are counted per character and the milliseconds are cut off: 28 * 10 / 9600 s is
    // 29.17 ms, and 1024 * 10 / 115200 s is 88.9 ms, giving 29 and 88.
    EXPECT_EQ(channel->CharacterTime(28), 29u);
    ASSERT_EQ(serial.SetPortConfiguration(9, 1, 0, 0), 0u); // 115200
    EXPECT_EQ(channel->CharacterTime(1024), 88u);
}

TEST_F(LibmodbusRtu, SerialSilenceComesFromTheSettings)
{
    EXPECT_EQ(TWTools::ReadRtuInterCharacterTimeoutMs(), 30u);
    CRegistryKey key;
    ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, kModbusCommKey), 0u);
    ASSERT_EQ(key.DeleteValue(u"RTUInterCharacter TO"), 0u);
    // Here the default returns as soon as the value is gone, unlike the getters that keep the last
    // value read.
    EXPECT_EQ(TWTools::ReadRtuInterCharacterTimeoutMs(), 250u);
}

TEST(ChannelTransport, ModemAndTcpFrontsAreCopiedByType)
{
    TWTools::CModemComm modem;
    TWTools::CIPComm ip;
    // Neither front is opened: attaching and copying work on the type and the reference count
    // alone.
    for (TWTools::IIOAbstract* front : std::initializer_list<TWTools::IIOAbstract*>{&modem, &ip}) {
        auto channel = CModbusComm::Create();
        ASSERT_EQ(channel->AttachConnectionTransport(*front), 0u);
        EXPECT_EQ(front->GetRefCount(), 2u);
        auto copy = channel->GetTransportCopy();
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->GetType(), front->GetType());
        EXPECT_EQ(front->GetRefCount(), 3u);
        copy.reset();
        channel.reset();
        // The count back at 1 shows that both the copy and the channel gave up their references.
        EXPECT_EQ(front->GetRefCount(), 1u);
    }
}

TEST(ChannelTransport, UnknownTransportTypeIsRefused)
{
    auto line = std::make_shared<ScriptedLine>();
    line->SetType(2);
    auto front = line->MakeFront();
    auto channel = CModbusComm::Create();
    EXPECT_EQ(channel->AttachConnectionTransport(*front), kFailure);
    // A refused front leaves the channel without a transport, not with a half-attached one.
    EXPECT_FALSE(channel->HasTransport());
}

// The reset broadcast, with the far end a plain pseudo-terminal whose every byte a reader thread
// collects. Each wait of the channel runs on a fake clock but first lets the reader take all bytes
// written so far: a real line would have sent them by then, while a pty keeps them until read, and the
// purge before the next frame would discard them.
class LineProcedures : public SerialLine
{
protected:
    void SetUp() override
    {
        SerialLine::SetUp();
        // The reader starts before the line is opened, so nothing the channel writes has to wait
        // for it.
        reader = std::thread([this] { Collect(); });
        Open(pty.SlavePath(), ModbusClock{clock.Ticks(), [this](uint32_t ms) {
                                              clock.Sleep(ms);
                                              WaitUntilSent();
                                          }});
    }
    void TearDown() override
    {
        // The channel and the line close while the reader still runs, since a last wait of the
        // channel depends on it. Then the flag ends the loop, and the thread must be joined before
        // its object is destroyed.
        SerialLine::TearDown();
        stop = true;
        reader.join();
    }

    void Collect()
    {
        while (!stop) {
            // The 20 ms limit lets the loop notice the stop flag on a quiet line.
            pollfd p{pty.MasterFd(), POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) {
                continue;
            }
            uint8_t bytes[4096];
            const ssize_t n = ::read(pty.MasterFd(), bytes, sizeof bytes);
            // On Linux, reading the master fails while no one has the slave side open; the loop
            // just tries again.
            if (n <= 0) {
                continue;
            }
            std::lock_guard guard(lock);
            received.insert(received.end(), bytes, bytes + n);
            arrived.notify_all();
        }
    }
    // Compares totals: the bytes the serial front counts as written and all bytes collected since
    // the start, so received must never be cleared. After five seconds it gives up, and a lost
    // byte shows in the test's checks and not as a hang.
    void WaitUntilSent()
    {
        uint32_t written = 0, read = 0, alsoRead = 0;
        serial.GetStatistics(written, read, alsoRead);
        std::unique_lock guard(lock);
        arrived.wait_for(guard, std::chrono::seconds(5), [&] { return received.size() >= written; });
    }
    std::string Received()
    {
        // Taken only after WaitUntilSent has returned, because that locks the same non-recursive
        // mutex.
        WaitUntilSent();
        std::lock_guard guard(lock);
        return std::string(received.begin(), received.end());
    }

    PtyPair pty;
    FakeClock clock;
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<uint8_t> received;
    std::atomic<bool> stop{false};
    std::thread reader;
};

TEST_F(LineProcedures, ResetBroadcastWalksEverySettingAndEndsAt19200Even)
{
    CProgressStatus progress;
    ASSERT_EQ(channel->BroadcastDefaultCommSettings(&progress), 0u);

    // The wake-up, then per combination a line feed and the broadcast of 18 to 49201: 24 in RTU,
    // 48 in ASCII (seven data bits only carry ASCII); last the broadcast of 1 to 49200 in RTU.
    const std::string rtu = ToText(HexBytes("00 10 23 F0 00 01 02 00 12 2D FF"));
    const std::string ascii = ":001023F00001020012C8\r\n";
    const std::string last = ToText(HexBytes("00 10 23 EF 00 01 02 00 01 6E 5D"));
    const std::string text = Received();
    // The RTU frame has 11 bytes and the ASCII one 23, so this is 4 + 72 + 264 + 1104 + 11 = 1455.
    ASSERT_EQ(text.size(), 4 + 72 + 24 * rtu.size() + 48 * ascii.size() + last.size());
    EXPECT_EQ(text.substr(0, 4), ToText(HexBytes("C8 11 96 7C")));
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
    size_t at = 4;
    int rtuCount = 0;
    int asciiCount = 0;
    while (at < text.size() - last.size()) {
        ASSERT_EQ(text[at], '\n') << at;
        ++at;
        // An RTU frame starts with a zero byte and an ASCII one with a colon, so the two cannot be
        // confused.
        if (text.compare(at, rtu.size(), rtu) == 0) {
            at += rtu.size();
            ++rtuCount;
        } else {
            ASSERT_EQ(text.substr(at, ascii.size()), ascii) << at;
            at += ascii.size();
            ++asciiCount;
        }
    }
    EXPECT_EQ(rtuCount, 24);
    EXPECT_EQ(asciiCount, 48);
    // All 96 combinations count as steps: the 72 that were sent and the 24 with seven data bits in
    // RTU that were skipped.
    EXPECT_EQ(progress.GetTotal(), 96u);
    EXPECT_EQ(progress.GetCount(), 96u);

    // Parity, stop bits and mode start at 9, so a value that is never filled in cannot pass for
    // the expected one.
    uint32_t baud = 0, dataBits = 0, parity = 9, stopBits = 9, mode = 9;
    ASSERT_EQ(serial.GetPortConfiguration(baud, dataBits, parity, stopBits), 0u);
    EXPECT_EQ(baud, 6u);
    EXPECT_EQ(dataBits, 1u);
    EXPECT_EQ(parity, 0u);
    EXPECT_EQ(stopBits, 0u);
    ASSERT_EQ(channel->GetTransmissionMode(mode), 0u);
    EXPECT_EQ(mode, kModbusRtu);
}

TEST_F(LineProcedures, CancelledBroadcastStillEndsAtTheDefaults)
{
    // Starts with every setting different from the defaults, so the values at the end must come
    // from the broadcast.
    ASSERT_EQ(serial.SetPortConfiguration(8, 0, 2, 1), 0u);
    CProgressStatus progress;
    progress.SetCancel(1);
    // A cancelled broadcast still reports success, whereas a cancelled search has a result code of
    // its own.
    EXPECT_EQ(channel->BroadcastCommSettingsAllRates(&progress), 0u);
    // The first combination (7 data bits, RTU) is skipped: only the wake-up went out.
    EXPECT_EQ(Received().size(), 4u);
    EXPECT_EQ(progress.GetCount(), 1u);
    uint32_t baud = 0, dataBits = 0, parity = 9, stopBits = 9;
    ASSERT_EQ(serial.GetPortConfiguration(baud, dataBits, parity, stopBits), 0u);
    EXPECT_EQ(baud, 6u);
    EXPECT_EQ(dataBits, 1u);
}

// The device search against a far end that answers Report Slave ID requests on the pty: with an
// exception to every request but the n-th one to the instrument's address, which gets its record.
class SearchLine : public SerialLine
{
protected:
    void SetUp() override
    {
        SerialLine::SetUp();
        farEnd = std::thread([this] { Serve(); });
        Open(pty.SlavePath(), ModbusClock{clock.Ticks(), [this](uint32_t ms) {
                                              clock.Sleep(ms);
                                              WaitUntilTaken();
                                          }});
    }
    void TearDown() override
    {
        SerialLine::TearDown();
        stop = true;
        farEnd.join();
    }

    // Takes a message without its checksum. The CRC is appended in either case; for ASCII its four
    // hex digits are cut off again and the LRC takes their place. For example, 05 91 01 becomes
    // ":05910169" and a line end, as 0x05 + 0x91 + 0x01 = 0x97 and 0x100 - 0x97 = 0x69.
    static std::string Framed(CByteBuffer rtu, bool ascii)
    {
        CMBMsg::AppendCrc16(rtu);
        if (!ascii) {
            return ToText(rtu);
        }
        char lrc[2];
        CMBMsg::CalcLrc(rtu, lrc);
        std::string hex = ToHex(rtu);
        std::erase(hex, ' ');
        return ":" + hex.substr(0, hex.size() - 4) + std::string(lrc, 2) + "\r\n";
    }

    // Gathers bytes in pending, since one read may end inside a frame or hold several, and then
    // handles each complete frame.
    void Serve()
    {
        std::string pending;
        while (!stop) {
            pollfd p{pty.MasterFd(), POLLIN, 0};
            if (poll(&p, 1, 20) > 0) {
                char bytes[256];
                const ssize_t n = ::read(pty.MasterFd(), bytes, sizeof bytes);
                if (n > 0) {
                    pending.append(bytes, static_cast<size_t>(n));
                }
            }
            // Report Slave ID frames: 4 bytes in RTU, ":" to LF in ASCII.
            for (;;) {
                size_t size = 0;
                // A colon is 0x3A, which is also RTU address 58. The searches in these tests never
                // get that far; one that did would need another way to tell the framings apart.
                const bool ascii = !pending.empty() && pending[0] == ':';
                if (ascii) {
                    const size_t end = pending.find('\n');
                    size = end == std::string::npos ? 0 : end + 1;
                } else {
                    size = pending.size() >= 4 ? 4 : 0;
                }
                if (size == 0) {
                    break;
                }
                const std::string frame = pending.substr(0, size);
                pending.erase(0, size);
                const uint8_t address =
                    ascii ? CMBMsg::HexPairToByte(frame.c_str() + 1) : static_cast<uint8_t>(frame[0]);
                // Address 200 belongs to the wake-up frame, which is taken from the line but
                // neither answered nor counted as an attempt.
                if (address != 200) {
                    ++attempts;
                    std::string answer;
                    if (address == instrument && attempts == answerAt) {
                        // The record carries address 5 in its first byte, so it only fits while
                        // instrument is 5. The third byte, 0x17, announces the 23 bytes after it.
                        answer = Framed(
                            HexBytes(std::string("05 11 17 ").append(
                                     "57 FF 01 54 57 00 05 00 7B 00 C9 00 03 00 04 00 01 23 45 02 00 00 01")),
                            ascii);
                    } else {
                        // 0x91 is function 0x11 with the exception bit set. Answering at once
                        // spares the search a time-out at each wrong setting.
                        CByteBuffer exception = HexBytes("00 91 01");
                        exception.GetData()[0] = address;
                        answer = Framed(exception, ascii);
                    }
                    pty.Write(answer);
                }
                std::lock_guard guard(lock);
                // Raised only after the answer is written, so once WaitUntilTaken returns the
                // answer is already on its way to the channel.
                taken += size;
                tookFrame.notify_all();
            }
        }
    }
    // Only complete frames count as taken, so the channel's wait lasts until its request has been
    // handled, or five seconds at most.
    void WaitUntilTaken()
    {
        uint32_t written = 0, read = 0, alsoRead = 0;
        serial.GetStatistics(written, read, alsoRead);
        std::unique_lock guard(lock);
        tookFrame.wait_for(guard, std::chrono::seconds(5), [&] { return taken >= written; });
    }

    PtyPair pty;
    FakeClock clock;
    std::mutex lock;
    std::condition_variable tookFrame;
    size_t taken = 0;
    std::atomic<int> attempts{0};
    // Read by the far-end thread without the lock, so a test changes it only before the channel
    // sends its first request.
    uint8_t instrument = 5;
    int answerAt = 8;
    std::atomic<bool> stop{false};
    std::thread farEnd;
};

TEST_F(SearchLine, FindsTheInstrumentAtTheSettingItAnswered)
{
    CProgressStatus progress;
    TWCommSettings_s found;
    ASSERT_EQ(channel->SearchForDevice(found, 5, &progress), 0u);
    // Six ASCII attempts at 7 data bits, then 8 data bits, even parity, one stop bit: RTU, then ASCII.
    EXPECT_EQ(found.address, 5);
    EXPECT_EQ(found.baudIndex, 5u);
    EXPECT_EQ(found.dataBitsIndex, 1u);
    EXPECT_EQ(found.parityIndex, 0u);
    EXPECT_EQ(found.stopBitsIndex, 0u);
    EXPECT_EQ(found.framingIndex, 1u);
    EXPECT_EQ(attempts.load(), 8);
    // Addresses 5 to 247 with 96 combinations each.
    EXPECT_EQ(progress.GetTotal(), (248u - 5) * 96);
    // Twelve steps at 7 data bits, of which the six in RTU are skipped without an attempt, and two
    // at 8 data bits: 14 steps but 8 attempts.
    EXPECT_EQ(progress.GetCount(), 14u);
}

TEST_F(SearchLine, NobodyFromAddress247)
{
    // No searched address is 0, so every request gets an exception. One address takes 96 steps, of
    // which 24 are skipped, leaving 72 attempts.
    instrument = 0;
    CProgressStatus progress;
    TWCommSettings_s found;
    EXPECT_EQ(channel->SearchForDevice(found, 247, &progress), kMbSearchNotFound);
    EXPECT_EQ(attempts.load(), 72);
    EXPECT_EQ(progress.GetCount(), 96u);
    EXPECT_EQ(found, TWCommSettings_s());
}

TEST_F(SearchLine, CancelBeforeAnAnswer)
{
    CProgressStatus progress;
    progress.SetCancel(1);
    TWCommSettings_s found;
    EXPECT_EQ(channel->SearchForDevice(found, 1, &progress), kMbSearchCancelled);
    // The cancel takes effect after the first step is counted and before anything is asked.
    EXPECT_EQ(progress.GetCount(), 1u);
    EXPECT_EQ(attempts.load(), 0);
    // Past the last address there is nothing to try, and nothing to count.
    CProgressStatus none;
    EXPECT_EQ(channel->SearchForDevice(found, 248, &none), kMbSearchNotFound);
    EXPECT_EQ(none.GetTotal(), 0u);
}

TEST_F(LineProcedures, ProceduresNeedASerialLineWithoutExtraResponseTime)
{
    // Any extra response time rules the procedures out, even on this serial line.
    ASSERT_EQ(channel->SetTransmissionDelay(10), 0u);
    EXPECT_EQ(channel->BroadcastDefaultCommSettings(nullptr), kMbInvalidConnectionType);
    TWCommSettings_s found;
    EXPECT_EQ(channel->SearchForDevice(found, 1, nullptr), kMbInvalidConnectionType);
    auto other = CModbusComm::Create();
    // Having no transport at all is reported differently from having one of the wrong kind.
    EXPECT_EQ(other->BroadcastCommSettingsAllRates(nullptr), kMbNoConnection);
    auto line = std::make_shared<ScriptedLine>();
    // AttachTransport takes over the scripted front itself, so the refusal comes from the
    // procedure and not from attaching.
    ASSERT_EQ(other->AttachTransport(line->MakeFront()), 0u);
    EXPECT_EQ(other->BroadcastCommSettingsAllRates(nullptr), kMbInvalidConnectionType);
}

} // namespace
