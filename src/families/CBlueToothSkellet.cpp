/*
 * Runs the register operations of one device family: a battery voltage read, and a read and a
 * write each for passkey and scan schedule. Each operation hands its work as a lambda, with the
 * family tag, to FamilyOperation; the lambda returns 0 or the first failing result. The schedule
 * travels as packed words but reaches callers as one flag per bit. Reading and writing use the
 * same bit order, so a list that was read can be changed and written back.
 */
#include "families/CBlueToothSkellet.h"

#include "families/CFamilyDeviceCommInternal.h"
#include "foundation/CByteBuffer.h"

namespace TWSystem {

namespace {

constexpr uint16_t kScheduleWordCount = 9;

// Trace text only: 0x0001 and 0x00FF become "0001 00FF".
CWideString FormatWords(const CDynArray<uint16_t>& words)
{
    CWideString text;
    for (uint32_t i = 0; i < words.GetCount(); ++i) {
        text += CWideString(i == 0 ? u"%04X" : u" %04X", static_cast<uint32_t>(words[i]));
    }
    return text;
}

} // namespace

CBlueToothSkellet::CBlueToothSkellet(const TWSlaveIdRecord_s& record, TickSource ticks)
    : CFamilyDeviceComm(record, std::move(ticks)), m_scheduleWords(kScheduleWordCount)
{
    m_familyTag = kBlueToothSkelletTag;
}

uint32_t CBlueToothSkellet::ReadBatteryVoltage(uint16_t& millivolts)
{
    // Cleared outside the operation, so an old value does not remain if the lambda is never run.
    millivolts = 0;
    return FamilyOperation(kBlueToothSkelletTag, [&]() -> uint32_t {
        FamilyTrace() << u" - reading battery voltage" << kTraceEnd;
        if (const uint32_t result = ReadUShortRegister(kBatteryVoltageRegister, millivolts,
                                                       u" - failed to read battery voltage, EC: ");
            result != 0) {
            return result;
        }
        FamilyTrace(3) << u" - success: " << millivolts << u"(mv)" << kTraceEnd;
        return 0;
    });
}

uint32_t CBlueToothSkellet::ReadPasskey(uint16_t& passkey)
{
    passkey = 0;
    return FamilyOperation(kBlueToothSkelletTag, [&]() -> uint32_t {
        FamilyTrace() << u" - reading passkey" << kTraceEnd;
        if (const uint32_t result =
                ReadUShortRegister(kPasskeyRegister, passkey, u" - failed to read passkey, EC: ");
            result != 0) {
            return result;
        }
        // The key just read is left out here, as it is in the write below.
        FamilyTrace(3) << u" - success" << kTraceEnd;
        return 0;
    });
}

uint32_t CBlueToothSkellet::WritePasskey(uint16_t passkey)
{
    return FamilyOperation(kBlueToothSkelletTag, [&]() -> uint32_t {
        // The key opens the cable to anyone in range: it stays out of the trace files.
        FamilyTrace() << u" - writing passkey: ****" << kTraceEnd;
        if (const uint32_t result =
                WriteUShortRegister(kPasskeyRegister, passkey, u" - failed to write new passkey, EC: ");
            result != 0) {
            return result;
        }
        FamilyTrace() << u" - success" << kTraceEnd;
        return 0;
    });
}

uint32_t CBlueToothSkellet::ReadScanSchedule(CDynArray<uint32_t>& flags)
{
    return FamilyOperation(kBlueToothSkelletTag, [&]() -> uint32_t {
        FamilyTrace() << u" - reading scan schedule." << kTraceEnd;
        CByteBuffer data;
        if (const uint32_t result = AttachedChannel().ReadRegisters(
                ModbusAddress(), kScanScheduleRegister, m_scheduleWords, data, ReadTimeout(), Retries());
            result != 0) {
            return TraceFailure(u" - failed to read scan schedule blk - EC: ", result);
        }
        // A short answer yields fewer flags, an odd last byte is dropped, and a longer answer is
        // cut at the schedule size.
        const uint32_t wordCount = std::min<uint32_t>(data.GetLength() / 2, m_scheduleWords);
        CDynArray<uint16_t> words;
        // Emptied only after a good read, so a failed one leaves the caller's list as it was.
        flags.RemoveAll();
        for (uint32_t i = 0; i < wordCount; ++i) {
            const uint8_t* bytes = data.GetData() + 2 * i;
            const uint16_t word = static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
            words.Add(word);
            for (uint32_t bit = 0; bit < kSlotsPerWord; ++bit) {
                // Lowest bit first: flag i * kSlotsPerWord + bit, the index WriteScanSchedule
                // uses.
                flags.Add((word >> bit) & 1u);
            }
        }
        FamilyTrace(3) << u" - success: " << FormatWords(words) << kTraceEnd;
        return 0;
    });
}

uint32_t CBlueToothSkellet::WriteScanSchedule(CDynArray<uint32_t>& flags)
{
    return FamilyOperation(kBlueToothSkelletTag, [&]() -> uint32_t {
        // The loop below indexes the flags without checking their count, so a short list is first
        // grown, in the caller's own array. If that fails, no register has been written.
        if (flags.GetCount() < SlotCount() && !flags.SetSize(SlotCount())) {
            return kOutOfMemory;
        }
        CDynArray<uint16_t> words;
        for (uint32_t i = 0; i < m_scheduleWords; ++i) {
            uint16_t word = 0;
            for (uint32_t bit = 0; bit < kSlotsPerWord; ++bit) {
                // Any non-zero flag counts as set; flags 0 and 2 alone make the first word 0x0005.
                if (flags[i * kSlotsPerWord + bit] != 0) {
                    word |= static_cast<uint16_t>(1u << bit);
                }
            }
            words.Add(word);
        }
        FamilyTrace() << u" - writing scan schedule: " << FormatWords(words) << kTraceEnd;
        // One register per write, in ascending order. A failure at i = 3 returns at once, with
        // words 0 to 2 already written and those after 3 not sent.
        for (uint32_t i = 0; i < words.GetCount(); ++i) {
            const uint32_t result = AttachedChannel().WriteUShortAt(
                ModbusAddress(), static_cast<uint16_t>(kScanScheduleRegister + i), words[i], WriteTimeout(),
                Retries());
            if (result != 0) {
                FamilyTrace() << u" - failed to write scan schedule record: " << i << u" - EC: " << kTraceHex
                              << result << kTraceEnd;
                return result;
            }
        }
        FamilyTrace() << u" - success." << kTraceEnd;
        return 0;
    });
}

} // namespace TWSystem
