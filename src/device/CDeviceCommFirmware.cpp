// Firmware update: the instrument is sent into its boot code, the checked image goes to file 65000 in
// blocks that end at line ends, and after the instrument restarted its application it is identified
// again.

#include "device/CDeviceComm.h"

#include "device/CDeviceCommInternal.h"
#include "device/CFileCmdSeq.h"
#include "device/CFirmwareImage.h"
#include "foundation/LineClock.h"
#include "foundation/Paths.h"
#include "foundation/ResultCodes.h"
#include "modbus/CMBMsg.h"
#include "modbus/ModbusCommSettings.h"

#include <algorithm>
#include <cstdio>

namespace TWSystem {

namespace {

// Serves both as the pause before each identification poll in SwitchToBootCode and as the divisor
// that turns the reboot delay into a poll limit.
constexpr uint32_t kBootPollIntervalMs = 200;
// Ends a record of the image text; WriteFlashBlocks cuts its blocks right after this byte.
constexpr uint8_t kLineFeed = 0x0A;

} // namespace

// RunTransfer holds the device and transfer locks and marks the transfer active, which
// CancelFileTransfer needs to post a request. FlashFirmware then enters Guarded a second time on
// the same thread, so m_lock has to admit its owner again.
uint32_t CDeviceComm::UpdateFirmware(const CWideString& path)
{
    // No application check: the instrument may be in its boot code already.
    return RunTransfer([&]() { return FlashFirmware(path); }, false);
}

// Works in phases: check path and image, bring the instrument into boot code, send the blocks,
// wait for the restart, identify again. All refusals that concern the file or the hardware come
// before the first write to the instrument.
uint32_t CDeviceComm::FlashFirmware(const CWideString& path)
{
    if (const uint32_t result = CheckObject(); result != 0) {
        return result;
    }
    if (path.IsNull()) {
        return kNullArgument;
    }
    if (path.IsEmpty()) {
        return kDevInvalidPath;
    }
    if (!FileExists(path)) {
        return kDevFileDoesNotExist;
    }
    return Guarded(false, [&]() -> uint32_t {
        Trace(1) << u" - begin flash\n\tFile: " << path << kTraceEnd;
        m_transferStatus->Start();
        m_progress.Reset();
        if (const uint32_t result = CheckDeviceChanged(); result != 0) {
            return result;
        }
        if (IsCancelRequested()) {
            Trace(1) << u" - Flash cancelled" << kTraceEnd;
            return kDevCancelled;
        }
        // The bytes sent are the ones checked here, record by record: a second read of the file could
        // meet another file.
        CFirmwareImage image;
        // The loader's own code goes to the trace; the caller gets kDevInvalidFlashFile whatever
        // the cause was.
        if (const uint32_t result = image.Load(path); result != 0) {
            Trace(1) << u"Failed to load flash file - " << kTraceHex << result << kTraceEnd;
            return kDevInvalidFlashFile;
        }
        const uint16_t hardware = m_record.hardwareVersion;
        // Both range ends are allowed: an image for 3 to 7 is accepted on hardware 3 and 7 and
        // refused on 8. The device type must match as well.
        if (image.GetDeviceTypeId() != m_record.deviceTypeId || hardware < image.GetRangeLow() ||
            hardware > image.GetRangeHigh()) {
            Trace(1) << u" - Hardware incompatibility" << kTraceEnd;
            return kDevInvalidFlashVersion;
        }
        const CByteBuffer bytes(image.GetData(), image.GetSize());
        // Tested before the boot switch, because afterwards the instrument would sit in its boot
        // code with nothing to load.
        if (bytes.IsEmpty()) {
            Trace(1) << u"Failed to load flash file - " << kTraceEnd;
            return kDevInvalidFlashFile;
        }
        // Results of an earlier attempt are cleared before the first step that can change the
        // instrument, so what is found afterwards belongs to this update.
        m_leftInBootCode = false;
        {
            std::lock_guard lock(m_firmwareFoundLock);
            m_firmwareFound = {};
        }
        // A run indicator of zero means the boot code is running already; the switch is skipped
        // and m_record describes the boot code as it stands.
        if (m_record.runIndicator != 0) {
            if (const uint32_t result = SwitchToBootCode(); result != 0) {
                // A cancel came after a poll's answer, which says what runs.
                if (result != kDevCancelled) {
                    ReadBackAfterFailedFlash();
                }
                return result;
            }
        }
        // From here on a failure leaves the instrument in its boot code until an image is loaded.
        m_leftInBootCode = true;
        uint32_t mode = kModbusRtu;
        // The largest block depends on the transmission mode, so the transfer cannot be sized
        // without it. A failure here returns with m_leftInBootCode still true.
        if (const uint32_t result = Channel().GetTransmissionMode(mode); result != 0) {
            Trace(1) << u" - failed to get protocol mode - hr: " << kTraceHex << result << kTraceEnd;
            return result;
        }
        // Register map version and packet size are the boot code's now.
        const uint32_t blockSize =
            std::min<uint32_t>(CMBMsg::CalcMaxDataBytes(101, PacketSize(), mode, 1), 0xFFFF);
        m_transferStatus->SetTotalBytes(bytes.GetLength());
        const uint32_t result = m_record.registerMapVersion < 3
                                    ? FlashFirmwareRegisterProtocol(bytes, blockSize)
                                    : FlashFirmwareExtended(bytes, blockSize);
        // The wait comes before the result is looked at, so the read-back after a failure also
        // meets an instrument that had time to restart.
        Sleep(GetRebootToAppDelay());
        if (result != 0) {
            Trace(1) << u"Failed to update the device with new application firmware - " << kTraceHex << result
                     << kTraceEnd;
            ReadBackAfterFailedFlash();
            return result;
        }
        const uint32_t finished = FinishFlash();
        // A failure to identify or cache the new application counts as "still in boot code" until
        // ReadBackAfterFailedFlash gets an answer that says otherwise.
        m_leftInBootCode = finished != 0;
        if (finished != 0) {
            ReadBackAfterFailedFlash();
        }
        return finished;
    });
}

// Reads into a local record, so m_record keeps what the sequence left there. An answer from a
// running application sets m_leftInBootCode to false even though the update returns an error.
void CDeviceComm::ReadBackAfterFailedFlash()
{
    // A lost answer may hide a step the instrument carried out (the boot switch, the image taken): its
    // identification says what it runs now. No answer leaves what the sequence came to.
    TWSlaveIdRecord_s record;
    const uint32_t readBack = Channel().ReportSlaveId(m_address, record, m_readTimeout, m_retryCount);
    if (readBack == 0) {
        m_leftInBootCode = !record.IsApplicationRunning();
    }
    std::lock_guard lock(m_firmwareFoundLock);
    m_firmwareFound = {true, readBack, readBack == 0 && !record.IsApplicationRunning(),
                       record.firmwareVersion};
}

// Writes the switch to the device command register, then polls the identification until something
// answers or the reboot delay is over. Success needs an answer with run indicator zero, and
// m_record is then the boot code's.
uint32_t CDeviceComm::SwitchToBootCode()
{
    Trace(1) << u" - kicking down to boot code" << kTraceEnd;
    const uint16_t reg = Reg(RegisterEntry::DeviceCommand);
    const bool commandSequence = m_record.registerMapVersion < 3;
    uint32_t result = 0;
    const auto write = [&](uint16_t value) {
        return Channel().WriteUShortAt(m_address, reg, value, m_writeTimeout, m_retryCount);
    };
    // Maps below version 3 need the start value first. On later maps the left side is false,
    // nothing is written and result stays 0.
    if (commandSequence && (result = write(GetBootCmdStartValue())) != 0) {
        Trace(1) << u"Failed to start device command - " << kTraceHex << result << kTraceEnd;
    }
    if (result == 0 && !IsCancelRequested()) {
        result = write(GetBootSwitchValue());
    }
    if (result == 0 && !IsCancelRequested()) {
        // The boot code answers once the instrument restarted into it; the record it gives (run
        // indicator, register map, packet size) is the one the transfer then goes by.
        CStopWatch stopwatch(m_ticks ? m_ticks : LineClock::Ticks());
        stopwatch.Start();
        const uint32_t delay = GetRebootToBootDelay();
        // A delay of 3000 ms allows 3000 / 200 + 1 = 16 polls. The count ends the loop even if the
        // tick source does not advance, while the stopwatch ends it earlier when unanswered polls
        // use up the time.
        const uint32_t maxPolls = delay / kBootPollIntervalMs + 1;
        for (uint32_t poll = 0; poll < maxPolls && stopwatch.GetElapsedMs() < delay; ++poll) {
            Sleep(kBootPollIntervalMs);
            TWSlaveIdRecord_s record;
            // No retries inside a poll, since the loop is the retry. Each round overwrites result,
            // so after the loop it holds the last poll's outcome.
            result = Channel().ReportSlaveId(m_address, record, m_readTimeout, 0);
            if (result == 0) {
                record.maxPacketSize = ClampPacketSize(record.maxPacketSize);
                m_record = record;
                RecordChanged();
                break;
            }
        }
    }
    const char* message = nullptr;
    // A communication error takes precedence over a cancel, and a cancel over a wrong run
    // indicator. Because the loop does not look at the cancel, a request made during polling is
    // noticed here.
    if (result != 0) {
        message = "Device: %d - failed to read slave-id after reboot";
    } else if (IsCancelRequested()) {
        result = kDevCancelled;
        message = "Device: %d - flash operation cancelled";
    } else if (m_record.runIndicator != 0) {
        result = kDevBootSwitchFailed;
        message = "Device: %d - switch to boot failed";
    }
    if (result == 0) {
        return 0;
    }
    char text[96];
    std::snprintf(text, sizeof text, message, m_address);
    Trace(1) << CWideString::FromUtf8(text) << kTraceEnd;
    // The idle command closes the command sequence on older maps. Its own result is dropped so
    // that the caller sees the error that caused it.
    if (commandSequence) {
        write(kCmdIdle);
    }
    return result;
}

// The order is fixed: begin, transfer size, write command, blocks. The sequence object lives in
// the function's scope, so its end comes after the last block went out, and on every early return
// too.
uint32_t CDeviceComm::FlashFirmwareRegisterProtocol(const CByteBuffer& image, uint32_t blockSize)
{
    if (image.IsEmpty()) {
        return kDevInvalidFlashFile;
    }
    Trace(1) << u" - in boot code - starting flash update SIS 1&2" << kTraceEnd;
    CFileCmdSeq sequence(m_address, m_writeTimeout, m_channel.get(), kFirmwareFile, m_readTimeout,
                         m_retryCount);
    AttachTransferStatus(sequence);
    uint32_t result = sequence.Begin();
    if (result != 0) {
        Trace(1) << u" - Failed to init write file xfer command - " << kTraceHex << result << kTraceEnd;
        return result;
    }
    if ((result = sequence.WriteTransferSize(image.GetLength())) != 0) {
        Trace(1) << u" - failed to set xfer size - " << kTraceHex << result << kTraceEnd;
        return result;
    }
    if (IsCancelRequested()) {
        Trace(1) << u" - flash cancelled" << kTraceEnd;
        return kDevCancelled;
    }
    if ((result = sequence.SendWriteFileCmd()) != 0) {
        Trace(1) << u" - failed write file cmd - " << kTraceHex << result << kTraceEnd;
        return result;
    }
    if (IsCancelRequested()) {
        Trace(1) << u" - flash cancelled" << kTraceEnd;
        return kDevCancelled;
    }
    // The sequence's end (command 0) commits the image.
    return WriteFlashBlocks(image, blockSize);
}

// One setup record carries command, file number and size, where the register protocol needs
// separate steps. After an accepted setup each way out sends the idle record.
uint32_t CDeviceComm::FlashFirmwareExtended(const CByteBuffer& image, uint32_t blockSize)
{
    if (image.IsEmpty()) {
        return kDevInvalidFlashFile;
    }
    Trace(1) << u" - in boot code - starting flash update SIS 3" << kTraceEnd;
    TWFileSetupRecord_s record;
    record.command = kCmdWriteFile;
    record.fileNumber = kFirmwareFile;
    record.size = image.GetLength();
    uint32_t result =
        Channel().SendExtendedFileSetup(m_address, record, GetFileWriteCfgCmdTO(), m_retryCount);
    if (result != 0) {
        Trace(1) << u" - failed extended file setup write cmd - error: " << kTraceHex << result << kTraceEnd;
        return result;
    }
    if (IsCancelRequested()) {
        Trace(1) << u" - write file transfer cancelled." << kTraceEnd;
        SendIdleRecord(kFirmwareFile);
        return kDevCancelled;
    }
    result = WriteFlashBlocks(image, blockSize);
    // Sent after a failed or cancelled block as well; the outcome of the blocks is what gets
    // returned.
    SendIdleRecord(kFirmwareFile);
    return result;
}

// Cuts greedily: with 44-byte records and a block size of 100, the last line feed in the window is
// byte 88, so 88 bytes go out and the next window starts at offset 88.
uint32_t CDeviceComm::WriteFlashBlocks(const CByteBuffer& image, uint32_t blockSize)
{
    // Without this test a zero size would give an empty window and count would stay 1, sending
    // bytes that do not fit a packet.
    if (blockSize == 0) {
        return kDevMaxPacketExceeded;
    }
    const uint8_t* bytes = image.GetData();
    const uint32_t length = image.GetLength();
    uint32_t result = 0;
    uint32_t offset = 0;
    while (offset < length) {
        // Whole hex records in every block: up to the window's last line feed, or one byte.
        const uint32_t window = std::min(blockSize, length - offset);
        // Starting at 1 guarantees progress: a window without a line feed sends a single byte and
        // the search repeats from the next one.
        uint32_t count = 1;
        for (uint32_t i = window; i > 0; --i) {
            if (bytes[offset + i - 1] == kLineFeed) {
                count = i;
                break;
            }
        }
        // The instrument erases its application on the first block.
        const uint32_t timeout = offset == 0 ? GetFlashEraseAppTO() : GetFlashBlkWriteTO();
        const CByteBuffer block(bytes + offset, count);
        result = Channel().WriteFileBlock(m_address, offset, block, timeout, m_retryCount);
        if (result != 0) {
            Trace(1) << u" - failed to write flash blk at byte: " << offset << u" hr: " << kTraceHex << result
                     << kTraceEnd;
            return result;
        }
        // A cancel after the last block still ends as cancelled, and the block just written is not
        // added to the progress.
        if (IsCancelRequested()) {
            Trace(1) << u" - flash cancelled" << kTraceEnd;
            return kDevCancelled;
        }
        offset += count;
        m_transferStatus->SetBytesDone(offset);
    }
    return result;
}

// Drops what was cached from the former application, identifies the new one, then sets up the
// register map before UpdateCache fills the cache through it.
uint32_t CDeviceComm::FinishFlash()
{
    Trace(1) << u" - flash success." << kTraceEnd;
    m_cache->Reset();
    m_sensorCache.reset();
    if (const uint32_t result = UpdateSlaveId(); result != 0) {
        Trace(1) << u"Failed to update the slave id record after flash - " << kTraceHex << result
                 << kTraceEnd;
        return result;
    }
    uint16_t templateVersion = 0;
    // The outcome is not checked: a map without this register answers kDevNotSupported, and that
    // does not fail the update.
    GetRegisterMapTemplateVersion(templateVersion);
    InitRegisterMap();
    if (const uint32_t result = UpdateCache(); result != 0) {
        Trace(1) << u"Failed to cache static values after flash - " << kTraceHex << result << kTraceEnd;
        return result;
    }
    Trace(1) << u" - flash complete" << kTraceEnd;
    return 0;
}

} // namespace TWSystem
