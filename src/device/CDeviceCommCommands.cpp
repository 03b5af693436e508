// Device commands and communication settings: status and counters, power management, factory
// defaults, the instrument's Modbus address and serial settings, EOM and EOS, the I/O configuration
// queries and the scratch pad.

#include "device/CDeviceComm.h"

#include "device/CDeviceCommInternal.h"
#include "device/CFileCmdSeq.h"
#include "device/CSensorConnection.h"
#include "device/DeviceModels.h"
#include "modbus/ModbusCommSettings.h"
#include "modbus/ModbusResultCodes.h"
#include "device/SensorResultCodes.h"
#include "foundation/ResultCodes.h"
#include "transport/CSerialComm.h"

#include <algorithm>

namespace TWSystem {

namespace {

// Values for the DeviceCommand register. RunDeviceCommand sends the first four; the factory
// restore is written by RestoreFactoryDefaults itself, because it needs a timeout of its own and
// no retries.
constexpr uint16_t kCmdClearMessageCounters = 0xD006;
constexpr uint16_t kCmdDisablePowerManagement = 0xD007;
constexpr uint16_t kCmdEnablePowerManagement = 0xD008;
constexpr uint16_t kCmdClearDeviceStatus = 0xD00B;
constexpr uint16_t kCmdRestoreFactoryDefaults = 0xD00C;

// The pad's length in bytes and in registers. A Modbus register holds two bytes, so 20 bytes fill
// 10 registers; change the two constants together.
constexpr uint32_t kScratchPadBytes = 20;
constexpr uint16_t kScratchPadRegisters = 10;

// The serial settings word can carry only these.
constexpr uint32_t kFirstWordBaudId = 5;
// Ids 5 to 8 are stored as 0 to 3, which is what the two bits at positions 1 and 2 of the word can
// hold.
constexpr uint32_t kLastWordBaudId = 8;

} // namespace

// Sends one command to the DeviceCommand register in the way the instrument's register map asks
// for, and returns the code of the first step that failed, or 0.
uint32_t CDeviceComm::RunDeviceCommand(uint16_t command)
{
    const uint16_t reg = Reg(RegisterEntry::DeviceCommand);
    // From map version 3 on, a single write is the whole command, with no start before it and no
    // idle value after it.
    if (m_record.registerMapVersion >= 3) {
        return Channel().WriteUShortAt(m_address, reg, command, m_writeTimeout, m_retryCount);
    }
    // Older maps take a command only inside a started sequence; the sequence's end writes 0.
    CCmdSequenceWrapper sequence(m_channel.get(), reg, m_address, m_writeTimeout, m_readTimeout,
                                 m_retryCount);
    // The sequence has to be started before the command is written. When Run fails, its code is
    // returned and the command is not sent.
    uint32_t result = sequence.Run();
    if (result == 0) {
        result = sequence.WriteCommandRegister(command, m_writeTimeout, m_retryCount);
    }
    return result;
}

// Status, counters, power management ------------------------------------------------------------------

uint32_t CDeviceComm::ClearDeviceStatus()
{
    return Guarded(true, [&]() -> uint32_t {
        const uint32_t result = RunDeviceCommand(kCmdClearDeviceStatus);
        if (result != 0) {
            Trace(1) << u" - failed to clear device status - " << kTraceHex << result << kTraceEnd;
            return result;
        }
        Trace(1) << u" - cleared device status" << kTraceEnd;
        return 0;
    });
}

uint32_t CDeviceComm::ClearMessageCounters()
{
    return Guarded(false, [&]() -> uint32_t {
        const uint32_t result = RunDeviceCommand(kCmdClearMessageCounters);
        if (result != 0) {
            Trace(1) << u" - failed to clear msg counters - " << kTraceHex << result << kTraceEnd;
            return result;
        }
        Trace(1) << u" - msg counters cleared" << kTraceEnd;
        return 0;
    });
}

// Map version 3 and later is refused before anything is sent, so the RunDeviceCommand call below
// takes the started-sequence path.
uint32_t CDeviceComm::EnablePowerManagement()
{
    return Guarded(true, [&]() -> uint32_t {
        if (m_record.registerMapVersion >= 3) {
            return kDevNotSupported;
        }
        const uint32_t result = RunDeviceCommand(kCmdEnablePowerManagement);
        if (result != 0) {
            Trace(1) << u" - failed to enable device power manangement - " << kTraceHex << result
                     << kTraceEnd;
            return result;
        }
        // The bit means disabled, so enabling clears it. The cached status changes only after the
        // instrument took the command; a failed command leaves the earlier state in place.
        m_cache->deviceStatus &= ~kStatusPowerManagementDisabled;
        Trace(1) << u" - power management enabled." << kTraceEnd;
        return 0;
    });
}

// Mirror image of EnablePowerManagement, with the same version limit. Here the cached bit is set,
// again only after the command succeeded.
uint32_t CDeviceComm::DisablePowerManagement()
{
    return Guarded(true, [&]() -> uint32_t {
        if (m_record.registerMapVersion >= 3) {
            return kDevNotSupported;
        }
        const uint32_t result = RunDeviceCommand(kCmdDisablePowerManagement);
        if (result != 0) {
            Trace(1) << u" - failed to disable device power manangement - " << kTraceHex << result
                     << kTraceEnd;
            return result;
        }
        m_cache->deviceStatus |= kStatusPowerManagementDisabled;
        Trace(1) << u" - power management disabled." << kTraceEnd;
        return 0;
    });
}

// The answer starts as true and turns false only when the status was read and has the disabled bit
// set. A failed read therefore also leaves true, so callers must look at the result code before
// they use the flag.
uint32_t CDeviceComm::IsPowerManagementEnabled(bool& enabled)
{
    enabled = true;
    uint32_t status = 0;
    const uint32_t result = GetDeviceStatus(status);
    if (result == 0 && (status & kStatusPowerManagementDisabled) != 0) {
        enabled = false;
    }
    return result;
}

// Factory defaults -------------------------------------------------------------------------------------

uint32_t CDeviceComm::RestoreFactoryDefaults()
{
    return Guarded(true, [&]() -> uint32_t {
        Trace(1) << u" - starting restore to factory defaults" << kTraceEnd;
        // Cleared ahead of the first check that can return, so after an early refusal these
        // members do not still describe a previous restore.
        m_restoreCommandSent = false;
        m_restoreCommandRefused = false;
        m_reloadAfterRestore = 0;
        if (m_transferActive.Get()) {
            return kDevTransferActive;
        }
        // Read before the reset, while a failure can still stop the operation with the instrument
        // unchanged. The value decides further down whether the serial port has to follow the new
        // settings.
        uint32_t connectionType = 0;
        uint32_t result = Channel().GetConnectionType(connectionType);
        if (result != 0) {
            Trace(1) << u" - failed to read connection type - " << kTraceHex << result << kTraceEnd;
            return result;
        }
        const uint16_t reg = Reg(RegisterEntry::DeviceCommand);
        // Older maps need the start command first. The steps are written out here instead of using
        // RunDeviceCommand, because the closing idle write must go to the new address and with the
        // new line settings.
        if (m_record.registerMapVersion < 3) {
            if ((result = Channel().WriteUShortAt(m_address, reg, kCmdStart, m_writeTimeout, m_retryCount)) !=
                0) {
                return result;
            }
        }
        // The instrument takes its time and must not get the command twice.
        m_restoreCommandSent = true;
        result =
            Channel().WriteUShortAt(m_address, reg, kCmdRestoreFactoryDefaults, GetFactoryRestoreTO(), 0);
        if (result != 0) {
            Trace(1) << u" - failed command to restore factory defaults - " << kTraceHex << result
                     << kTraceEnd;
            // The low byte holds the exception code, so masking it off matches any Modbus
            // exception: the instrument answered and refused. Other failures leave this flag false
            // while m_restoreCommandSent stays true, and the two together tell a refusal from an
            // unknown outcome.
            m_restoreCommandRefused = (result & 0xFFFFFF00u) == kMbExceptionBase;
            return result;
        }
        // The restored instrument answers at address 1. Both members must change before the idle
        // write below, which would otherwise go to the old address.
        m_address = 1;
        m_attachedAddress = 1;
        if (connectionType == TWTools::kTransportTypeSerial) {
            // The instrument now talks 19200 baud, 8 data bits, even parity, one stop bit, RTU.
            std::unique_ptr<TWTools::IIOAbstract> copy = Channel().GetTransportCopy();
            // The copy can be null or something other than a serial port; then the port is left as
            // it is and only the transmission mode changes. The arguments are setting ids in the
            // order baud, data bits, parity, stop bits: 6 is 19200 baud and 1 is 8 data bits.
            if (TWTools::CSerialComm* serial = copy ? copy->AsSerial() : nullptr) {
                serial->SetPortConfiguration(6, 1, 0, 0);
            }
            Channel().SetTransmissionMode(kModbusRtu);
        }
        // Closes the command at the new address and is the first exchange after the switch. If it
        // fails, the restore command itself had already been accepted, and m_address stays 1.
        result = Channel().WriteUShortAt(m_address, reg, kCmdIdle, m_writeTimeout, m_retryCount);
        if (result != 0) {
            Trace(1) << u" - failed to restore factory defaults - " << kTraceHex << result << kTraceEnd;
            return result;
        }
        // The reload has its own result member. A restore that worked but could not refresh the
        // cache still returns 0, and the reload's code is kept in m_reloadAfterRestore.
        m_reloadAfterRestore = ReloadAfterRestore();
        Trace(1) << u" - factory reset complete!!" << kTraceEnd;
        return 0;
    });
}

// Refreshes the device cache and then the connected sensors after a restore. It carries on past
// failures, so that one sensor that does not answer does not leave the others with old values.
uint32_t CDeviceComm::ReloadAfterRestore()
{
    return Guarded(true, [&]() -> uint32_t {
        uint32_t first = UpdateCache();
        if (m_sensorCache) {
            for (const std::shared_ptr<CSensorConnection>& connection : m_sensorCache->connections) {
                if (CSensorConnection::IsValid(connection.get())) {
                    const uint32_t header = connection->ReadSensorHeader();
                    const uint32_t blocks = connection->ReadAllParameterBlocks();
                    // Keeps the earliest failure. If UpdateCache gives 0 and the first sensor's
                    // header read fails, that header code is returned, even when its parameter
                    // blocks or a later sensor fail as well.
                    first = first != 0 ? first : (header != 0 ? header : blocks);
                }
            }
        }
        return first;
    });
}

// Changes only the address this object talks to. Nothing is written to the instrument and the
// range is not checked; moving the instrument itself is the work of SetDeviceAddress.
void CDeviceComm::TalkAtAddress(uint16_t address)
{
    m_address = address;
    m_attachedAddress = address;
}

// Address and serial settings --------------------------------------------------------------------------

uint32_t CDeviceComm::SetDeviceAddress(uint16_t address)
{
    return Guarded(false, [&]() -> uint32_t {
        // Modbus gives single devices the addresses 1 to 247. Address 0 is the broadcast address,
        // which no device answers, and those above 247 are reserved.
        if (address < 1 || address > 247) {
            return kMbInvalidDeviceAddress;
        }
        // This write still goes to the old address. The members follow only after it succeeded, so
        // after a failure the object keeps talking where it did before.
        const uint32_t result = WriteUShort(m_channel.get(), m_address, Reg(RegisterEntry::ModbusAddress),
                                            address, m_writeTimeout, m_retryCount);
        if (result != 0) {
            Trace(1) << u" - failed to set device address - " << kTraceHex << result << kTraceEnd;
            return result;
        }
        Trace(1) << u" - changed to: " << address << kTraceEnd;
        m_address = address;
        m_attachedAddress = address;
        return 0;
    });
}

// Checks the five setting ids, packs them into one register word and writes it. The cache takes
// the new values after a successful write. Unlike RestoreFactoryDefaults, no step here moves the
// port to the new settings.
uint32_t CDeviceComm::SetCommSettings(uint32_t mode, uint32_t baudId, uint32_t dataBitsId, uint32_t parityId,
                                      uint32_t stopBitsId)
{
    // Cleared before the checks, so it stays false when an id is refused and nothing reached the
    // line.
    m_commSettingsWriteSent = false;
    return Guarded(false, [&]() -> uint32_t {
        // Compared as signed numbers: a maxBaudId with its top bit set counts as negative and
        // refuses the ids 5 to 8. A baudId such as 0xFFFFFFFF counts as -1 and may pass here, but
        // the unsigned range check below stops it.
        if (static_cast<int32_t>(baudId) > static_cast<int32_t>(m_record.maxBaudId)) {
            return kDevInvalidBaudId;
        }
        // Each id has its own bit field in the instrument's word: a value that does not fit would land
        // in the neighbouring field.
        if (baudId < kFirstWordBaudId || baudId > kLastWordBaudId) {
            return kDevInvalidBaudId;
        }
        if (mode > kModbusAscii) {
            return kMbInvalidMode;
        }
        // RTU sends whole 8-bit bytes, so data bits id 0 is accepted only with ASCII.
        if (dataBitsId > 1 || (mode == kModbusRtu && dataBitsId == 0)) {
            return kDevInvalidDataBitsId;
        }
        if (parityId > 2) {
            return kDevInvalidParityId;
        }
        if (stopBitsId > 1) {
            return kDevInvalidStopBitsId;
        }
        // Mode starts at bit 0, baud at bit 1, data bits at bit 4, parity at bit 5 and stop bits
        // at bit 7; bit 3 stays 0. Shifts bind tighter than the or, so no further brackets are
        // needed. Mode 0 with baud id 8, data bits 1, parity 2 and stop bits 1 gives 6 + 16 + 64 +
        // 128 = 214, or 0xD6.
        const uint16_t word = static_cast<uint16_t>(mode | (baudId - kFirstWordBaudId) << 1 |
                                                    dataBitsId << 4 | parityId << 5 | stopBitsId << 7);
        // Set before the write: if the answer is lost, the instrument may already have changed its
        // settings, and the caller can tell this from a refused argument.
        m_commSettingsWriteSent = true;
        const uint32_t result = Channel().WriteUShortAt(m_address, Reg(RegisterEntry::SerialSettings), word,
                                                        m_writeTimeout, m_retryCount);
        if (result != 0) {
            Trace(1) << u" - failed to change device communications - " << kTraceHex << result << kTraceEnd;
            return result;
        }
        NoteCommSettings(mode, baudId, dataBitsId, parityId, stopBitsId);
        return result;
    });
}

// Asks the instrument itself, not the cache, whether it has exactly these five settings. After a
// failed read holds is false too, so the result code is needed to tell different settings from no
// answer.
uint32_t CDeviceComm::HoldsCommSettings(uint32_t mode, uint32_t baudId, uint32_t dataBitsId,
                                        uint32_t parityId, uint32_t stopBitsId, bool& holds)
{
    holds = false;
    return Guarded(false, [&]() -> uint32_t {
        uint16_t word = 0;
        if (const uint32_t result = ReadCommSettingsWord(word); result != 0) {
            return result;
        }
        // The order is mode, baud, data bits, parity, stop bits, and the comparison below relies
        // on it.
        uint32_t held[5] = {};
        DecodeCommSettingsWord(word, held[0], held[1], held[2], held[3], held[4]);
        holds = held[0] == mode && held[1] == baudId && held[2] == dataBitsId && held[3] == parityId &&
                held[4] == stopBitsId;
        return 0u;
    });
}

// Reads the packed settings word without decoding it. It does no guarding of its own;
// HoldsCommSettings and GetCommSettings call it from inside Guarded.
uint32_t CDeviceComm::ReadCommSettingsWord(uint16_t& word)
{
    const uint32_t result =
        Channel().ReadUShort(m_address, Reg(RegisterEntry::SerialSettings), word, m_readTimeout, m_retryCount);
    if (result != 0) {
        Trace(1) << u" - failed to read the communication register - " << kTraceHex << result << kTraceEnd;
    }
    return result;
}

// Records settings in the cache without any traffic to the instrument. It takes m_lock itself, so
// it does not depend on being called from SetCommSettings.
void CDeviceComm::NoteCommSettings(uint32_t mode, uint32_t baudId, uint32_t dataBitsId, uint32_t parityId,
                                   uint32_t stopBitsId)
{
    std::lock_guard guard(m_lock);
    CDeviceCache& cache = *m_cache;
    cache.transmissionMode = mode;
    cache.baudId = baudId;
    cache.dataBitsId = dataBitsId;
    cache.parityId = parityId;
    cache.stopBitsId = stopBitsId;
    Trace(1) << u" - comm settings changed to:\n\tTransmission Mode: " << mode << u"\n\tBaud: " << baudId
             << u"\n\tDataBits: " << dataBitsId << u"\n\tParity: " << parityId << u"\n\tStopBits: "
             << stopBitsId << kTraceEnd;
}

// Answers from the cache once that is initialised, and otherwise reads the register first. When
// the read fails, the five outputs are left as the caller passed them.
uint32_t CDeviceComm::GetCommSettings(uint32_t& mode, uint32_t& baudId, uint32_t& dataBitsId,
                                      uint32_t& parityId, uint32_t& stopBitsId)
{
    return Guarded(false, [&]() -> uint32_t {
        CDeviceCache& cache = *m_cache;
        if (!cache.initialised) {
            uint16_t word = 0;
            if (const uint32_t result = ReadCommSettingsWord(word); result != 0) {
                return result;
            }
            // Decodes straight into the cache, but leaves the initialised flag alone because the
            // rest of the cache has not been read. Until the flag is set elsewhere, a further call
            // reads the register again.
            DecodeCommSettingsWord(word, cache.transmissionMode, cache.baudId, cache.dataBitsId,
                                   cache.parityId, cache.stopBitsId);
        }
        mode = cache.transmissionMode;
        baudId = cache.baudId;
        dataBitsId = cache.dataBitsId;
        parityId = cache.parityId;
        stopBitsId = cache.stopBitsId;
        Trace(3) << u" - read serial cfg from cache:\n\tMode: " << mode << u"\n\tBaudId: " << baudId
                 << u"\n\tDataBitsId: " << dataBitsId << u"\n\tParityBitsId: " << parityId
                 << u"\n\tStopBitsId: " << stopBitsId << kTraceEnd;
        return 0;
    });
}

// EOM and EOS ------------------------------------------------------------------------------------------

uint32_t CDeviceComm::GetEom(uint16_t& eom)
{
    return Guarded(false, [&]() -> uint32_t {
        if (m_cache->initialised) {
            eom = m_cache->eom;
            Trace(3) << u" - read EOM from cache: " << eom << kTraceEnd;
            return 0;
        }
        // The value goes to the caller and not into the cache, so as long as the cache is not
        // initialised a repeated query costs another read.
        const uint32_t result =
            Channel().ReadUShort(m_address, Reg(RegisterEntry::Eom), eom, m_readTimeout, m_retryCount);
        if (result != 0) {
            Trace(1) << u" - failed to read EOM - " << kTraceHex << result << kTraceEnd;
            return result;
        }
        Trace(3) << u" - read EOM: " << eom << kTraceEnd;
        return 0;
    });
}

uint32_t CDeviceComm::GetEos(uint16_t& eos)
{
    return Guarded(false, [&]() -> uint32_t {
        // Same rule as GetEom: with an initialised cache there is no traffic. A caller that needs
        // the instrument's present value uses ReadEosFromInstrument.
        if (m_cache->initialised) {
            eos = m_cache->eos;
            Trace(3) << u" - read EOS from cache: " << eos << kTraceEnd;
            return 0;
        }
        const uint32_t result =
            Channel().ReadUShort(m_address, Reg(RegisterEntry::Eos), eos, m_readTimeout, m_retryCount);
        if (result != 0) {
            Trace(1) << u" - failed to read EOS - " << kTraceHex << result << kTraceEnd;
            return result;
        }
        Trace(3) << u" - read EOS: " << eos << kTraceEnd;
        return 0;
    });
}

// Reads the register even when the cache is initialised, and stores the value there on success, so
// that a later GetEos from the cache agrees with it. A failed read leaves the cached value alone.
uint32_t CDeviceComm::ReadEosFromInstrument(uint16_t& eos)
{
    return Guarded(false, [&]() -> uint32_t {
        const uint32_t result =
            Channel().ReadUShort(m_address, Reg(RegisterEntry::Eos), eos, m_readTimeout, m_retryCount);
        if (result != 0) {
            Trace(1) << u" - failed to read EOS - " << kTraceHex << result << kTraceEnd;
            return result;
        }
        m_cache->eos = eos;
        Trace(3) << u" - read EOS: " << eos << kTraceEnd;
        return 0;
    });
}

uint32_t CDeviceComm::SetEom(uint16_t eom)
{
    return Guarded(false, [&]() -> uint32_t {
        // Forgets the read-back of an earlier call, so LastTimeoutReadBack does not report it for
        // this one.
        m_timeoutReadBack = {};
        const uint32_t result = WriteUShort(m_channel.get(), m_address, Reg(RegisterEntry::Eom), eom,
                                            m_writeTimeout, m_retryCount);
        if (result != 0) {
            Trace(1) << u" - failed to set EOM - " << kTraceHex << result << kTraceEnd;
            // A reported failure does not prove that the register is unchanged, for example when
            // only the answer was lost. ConfirmTimeoutWrite settles it and may turn the failure
            // into 0.
            return ConfirmTimeoutWrite(RegisterEntry::Eom, eom, m_cache->eom, result);
        }
        m_cache->eom = eom;
        Trace(1) << u" - set EOM to: " << eom << kTraceEnd;
        return 0;
    });
}

// Writes the requested time or the lowest one this connection can work with, whichever is larger.
// The caller gets 0 in both cases; the value really used is in the trace and the cache.
uint32_t CDeviceComm::SetEos(uint16_t ms)
{
    return Guarded(false, [&]() -> uint32_t {
        m_timeoutReadBack = {};
        uint16_t extra = 0;
        uint32_t result = Channel().GetTransmissionDelay(extra);
        if (result != 0) {
            return result;
        }
        // An instrument that sleeps before its answer can arrive is never heard.
        const uint16_t floor = static_cast<uint16_t>(std::max(m_readTimeout, m_writeTimeout) + extra);
        // With a read timeout of 1000, a write timeout of 2000 and a delay of 50, the floor is
        // 2050. A request for 500 is then written as 2050, and one for 5000 stays 5000.
        const uint16_t value = std::max(ms, floor);
        result = WriteUShort(m_channel.get(), m_address, Reg(RegisterEntry::Eos), value, m_writeTimeout,
                             m_retryCount);
        if (result != 0) {
            Trace(1) << u" - failed to set EOS - " << kTraceHex << result << kTraceEnd;
            // Confirms against the raised value, since that is what was sent; comparing with ms
            // would report a failure for a write that had worked.
            return ConfirmTimeoutWrite(RegisterEntry::Eos, value, m_cache->eos, result);
        }
        m_cache->eos = value;
        Trace(1) << u" - set EOS to: " << value << kTraceEnd;
        return 0;
    });
}

// Decides whether a failed EOM or EOS write matters, first from the cache and then by reading the
// register back. The cached parameter refers to the field in m_cache, so assigning to it updates
// the cache.
uint32_t CDeviceComm::ConfirmTimeoutWrite(RegisterEntry entry, uint16_t value, uint16_t& cached,
                                          uint32_t failure)
{
    // A refused write keeps what the instrument had: when that is the value asked for, nothing failed.
    if ((failure & 0xFFFFFF00u) == kMbExceptionBase && m_cache->initialised && cached == value) {
        return 0;
    }
    uint16_t held = 0;
    const uint32_t read = Channel().ReadUShort(m_address, Reg(entry), held, m_readTimeout, m_retryCount);
    // Kept even when the read failed, with its code. The first member tells a read-back that took
    // place from none at all, which is also the case after the early return above.
    m_timeoutReadBack = {true, read, held};
    // The code of the write is returned, not that of the read. If 500 was sent and the register
    // reads 500, the call succeeds; if it reads 300 or cannot be read, the caller sees why the
    // write failed.
    if (read != 0 || held != value) {
        return failure;
    }
    Trace(1) << u" - the instrument holds " << value << u" all the same" << kTraceEnd;
    cached = value;
    return 0;
}

// Returns a copy taken under the lock. It describes the latest SetEom or SetEos, and is in its
// cleared state when that call needed no read-back.
CDeviceComm::TimeoutReadBack CDeviceComm::LastTimeoutReadBack() const
{
    std::lock_guard guard(m_lock);
    return m_timeoutReadBack;
}

// Message counters -------------------------------------------------------------------------------------

uint32_t CDeviceComm::GetGoodMessageCount(uint32_t& count)
{
    return Guarded(false, [&]() -> uint32_t {
        // This counter is 32 bits wide and is read with ReadULong. The bad and exception counters
        // are single 16-bit registers, so they cannot show more than 65535. None of the three goes
        // through the cache.
        const uint32_t result = Channel().ReadULong(m_address, Reg(RegisterEntry::GoodMessageCounter), count,
                                                    m_readTimeout, m_retryCount);
        if (result != 0) {
            Trace(1) << u" - failed to read good msg counter - " << kTraceHex << result << kTraceEnd;
            return result;
        }
        Trace(3) << u" - read good msg counter: " << count << kTraceEnd;
        return 0;
    });
}

uint32_t CDeviceComm::GetBadMessageCount(uint16_t& count)
{
    return Guarded(false, [&]() -> uint32_t {
        const uint32_t result = Channel().ReadUShort(m_address, Reg(RegisterEntry::BadMessageCounter), count,
                                                     m_readTimeout, m_retryCount);
        if (result != 0) {
            Trace(1) << u" - failed to read bad msg counter - " << kTraceHex << result << kTraceEnd;
            return result;
        }
        Trace(3) << u" - read bad msg counter: " << count << kTraceEnd;
        return 0;
    });
}

uint32_t CDeviceComm::GetExceptionMessageCount(uint16_t& count)
{
    return Guarded(false, [&]() -> uint32_t {
        const uint32_t result = Channel().ReadUShort(m_address, Reg(RegisterEntry::ExceptionMessageCounter),
                                                     count, m_readTimeout, m_retryCount);
        if (result != 0) {
            Trace(1) << u" - failed to read exception msg counter - " << kTraceHex << result << kTraceEnd;
            return result;
        }
        Trace(3) << u" - read exception msg counter: " << count << kTraceEnd;
        return 0;
    });
}

// I/O configuration ------------------------------------------------------------------------------------

uint32_t CDeviceComm::ReadIoFeature(uint16_t featureBit, bool& present)
{
    // Hardware does not change while connected: one read answers every later query, so the command
    // states that ask on each selection do not meet a failing line for it.
    CDeviceCache& cache = *m_cache;
    if (!cache.ioConfigRead) {
        uint16_t config = 0;
        const uint32_t result =
            Channel().ReadUShort(m_address, kIoConfigRegister, config, m_readTimeout, m_retryCount);
        if (result != 0) {
            Trace(1) << u" - failed to get IO Cfg register - " << kTraceHex << result << kTraceEnd;
            return result;
        }
        cache.ioConfig = config;
        // Set only after a successful read, so a failed one is tried again at the next query and
        // does not count as a missing feature.
        cache.ioConfigRead = true;
    }
    present = (cache.ioConfig & featureBit) != 0;
    return 0;
}

// Gives a plain yes or no and drops the result code, so false can also mean that the I/O
// configuration could not be read.
bool CDeviceComm::SupportsSdi12()
{
    bool supported = false;
    Guarded(true, [&]() -> uint32_t {
        // Maps below version 2 and the models with this trait count as supporting it without a
        // read; the others are asked through the configuration bit.
        if (m_record.registerMapVersion < 2 ||
            HasDeviceModelTrait(m_record.deviceTypeId, kModelAlwaysSdi12)) {
            supported = true;
            return 0;
        }
        return ReadIoFeature(kIoSdi12, supported);
    });
    return supported;
}

bool CDeviceComm::SupportsDataLogging()
{
    bool supported = false;
    Guarded(true, [&]() -> uint32_t {
        // Below map version 3 logging is taken as present and no register is read. As in
        // SupportsSdi12, a failed read for newer maps comes out as false.
        if (m_record.registerMapVersion < 3) {
            supported = true;
            return 0;
        }
        return ReadIoFeature(kIoDataLogging, supported);
    });
    return supported;
}

// Scratch pad ------------------------------------------------------------------------------------------

bool CDeviceComm::HasScratchPadRegister() const
{
    if (CheckObject() != 0) {
        return false;
    }
    std::lock_guard guard(m_lock);
    // A register number of 0 stands for an entry the map does not have. WriteScratchPad makes the
    // same test and then returns kDevNotSupported.
    return m_channel && Reg(RegisterEntry::ScratchPad) != 0;
}

// Writes the whole pad from the given bytes. The caller's buffer is changed on the way: it is cut
// or padded to 20 bytes and stays so after the call.
uint32_t CDeviceComm::WriteScratchPad(CByteBuffer& data)
{
    if (const uint32_t result = CheckObject(); result != 0) {
        return result;
    }
    try {
        // What the write needs, taken under the lock; the write itself holds only the channel, so it
        // does not wait for a long device operation.
        std::shared_ptr<CModbusComm> channel;
        uint16_t address = 0;
        uint16_t reg = 0;
        uint32_t timeout = 0;
        uint16_t retries = 0;
        {
            std::lock_guard guard(m_lock);
            // The shared pointer copy keeps the channel alive during the write, even if m_channel
            // is replaced once the lock is released.
            channel = m_channel;
            address = m_address;
            reg = Reg(RegisterEntry::ScratchPad);
            timeout = m_readTimeout;
            retries = m_retryCount;
        }
        if (!channel) {
            return kMbNoConnection;
        }
        if (reg == 0) {
            return kDevNotSupported;
        }
        // Bytes past the pad's end are dropped without an error: 26 bytes lose their last 6.
        if (data.GetLength() > kScratchPadBytes) {
            data.TruncateBy(data.GetLength() - kScratchPadBytes);
        }
        // Short data is filled up with zeros, 15 of them for 5 bytes. The write covers all 10
        // registers, so nothing of a longer earlier text remains behind the new one.
        if (data.GetLength() < kScratchPadBytes) {
            const uint8_t zeros[kScratchPadBytes] = {};
            if (!data.Append(zeros, kScratchPadBytes - data.GetLength())) {
                return kOutOfMemory;
            }
        }
        const uint32_t result =
            channel->WriteRegisters(address, reg, kScratchPadRegisters, data, timeout, retries);
        if (result != 0) {
            // Uses the address copied under the lock, which is the one the write went to even if
            // m_address has changed since.
            m_trace << TraceLevel{1} << u"Device: " << address
                    << u" - failed to write scratch pad register - " << kTraceHex << result << kTraceEnd;
        }
        return result;
    } catch (...) {
        // Exceptions from the lock, the buffer or the channel end here as a result code and do not
        // reach the caller.
        return kDevScratchPadException;
    }
}

// Clearing is an ordinary write of a full-length buffer, with the same checks and result codes as
// WriteScratchPad. Nothing here fills the bytes, so it relies on SetSize to deliver them as zeros.
uint32_t CDeviceComm::ClearScratchPad()
{
    try {
        CByteBuffer zeros;
        if (!zeros.SetSize(kScratchPadBytes)) {
            return kOutOfMemory;
        }
        return WriteScratchPad(zeros);
    } catch (...) {
        return kDevScratchPadException;
    }
}

} // namespace TWSystem
