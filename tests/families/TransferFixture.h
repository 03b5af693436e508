#pragma once
// File-transfer tests against the test instrument in process: an instrument with logs 3 and 5 of
// 2024, the command words and set-up records that went on the wire, and the notes a log took.

#include "families/FamilyFixture.h"

#include "device/CFileCmdSeq.h"
#include "families/CFamilyDeviceComm.h"
#include "foundation/CRegistryKey.h"
#include "foundation/SystemSettings.h"
#include "modbus/ModbusCommSettings.h"

#include <cstdint>
#include <memory>
#include <vector>

class TransferTest : public FamilyTest
{
protected:
    // The communication settings keep the last value read process-wide: put back what others expect.
    void TearDown() override
    {
        SetModbusCommDword(u"Suspend Log During Download", 0);
        GetSuspendLogDuringDownload();
        ResetSystemSettingsCache();
    }

    static void SetModbusCommDword(const char16_t* name, uint32_t value)
    {
        CRegistryKey key;
        ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, kModbusCommKey), 0u);
        ASSERT_EQ(key.SetDWORDValue(name, value), 0u);
    }
    static void SetSystemSettingsDword(const char16_t* name, uint32_t value)
    {
        CRegistryKey key;
        ASSERT_EQ(key.Create(HKEY_CURRENT_USER, kSystemSettingsKeyPath), 0u);
        ASSERT_EQ(key.SetDWORDValue(name, value), 0u);
        ResetSystemSettingsCache();
    }

    // 2024-03-01 00:00:00 UTC.
    static constexpr uint32_t kMarch2024 = 1709251200;

    // Type 1 with its model sensor; log 3 "Spring" (stopped unless said) and log 5 "Summer", both with
    // rows and a note of 2024.
    static velsim::InstrumentDescription TwoLogs(uint16_t registerMap, uint16_t status3 = 14,
                                                 uint16_t status5 = 14)
    {
        velsim::InstrumentDescription desc = Instrument(1, registerMap);
        desc.device.maxLogs = 16;
        desc.logs.clear();
        for (const auto& [number, name, status, day] : {std::tuple{uint16_t{3}, u"Spring", status3, 0u},
                                                        std::tuple{uint16_t{5}, u"Summer", status5, 90u}}) {
            velsim::LogDescription log;
            log.fileNumber = number;
            log.name = name;
            log.site = u"North field";
            log.status = status;
            log.intervalMs = 3600000;
            log.start = velsim::DeviceTime{kMarch2024 + day * 86400, 0};
            log.channels = {{1, 1}};
            log.generatedRows = status == 12 ? 0 : 24;
            log.notes = {{velsim::DeviceTime{kMarch2024 + day * 86400 + 300, 0}, u"Pump switched off"}};
            desc.logs.push_back(log);
        }
        return desc;
    }

    std::shared_ptr<TWSystem::CFamilyDeviceComm> Open(const velsim::InstrumentDescription& desc,
                                                      velsim::Framing framing = velsim::Framing::Rtu)
    {
        Install(desc, framing);
        return std::dynamic_pointer_cast<TWSystem::CFamilyDeviceComm>(Connect());
    }

    // The words written to the file command register 49150, in order.
    std::vector<uint16_t> CommandWords() const
    {
        std::vector<uint16_t> words;
        for (const Write& w : WritesTo(TWSystem::kFileCommandRegister)) {
            words.push_back(w.words.at(0));
        }
        return words;
    }

    // The request PDUs of one function, each as bytes after the function code.
    std::vector<velsim::Bytes> Pdus(uint8_t function) const
    {
        std::vector<velsim::Bytes> out;
        for (const SimLine::Request& r : RequestsOf(function)) {
            out.emplace_back(r.pdu.begin() + 1, r.pdu.end());
        }
        return out;
    }

    uint16_t LogStatus(uint16_t fileNumber)
    {
        return host.With([fileNumber](velsim::Instrument& i) {
            const velsim::SimLog* log = i.Logs().Find(fileNumber);
            return log ? log->status : uint16_t{0};
        });
    }

    // The subtypes of the user notes of a log, in order.
    std::vector<uint32_t> UserNoteSubtypes(uint16_t fileNumber)
    {
        const std::vector<velsim::Bytes> records = host.With([fileNumber](velsim::Instrument& i) {
            const velsim::SimLog* log = i.Logs().Find(fileNumber);
            return log ? log->notes : std::vector<velsim::Bytes>{};
        });
        std::vector<uint32_t> subtypes;
        for (const velsim::Bytes& bytes : records) {
            TWSystem::CTWLogNotesRecord record;
            if (record.Parse(bytes.data(), static_cast<uint32_t>(bytes.size())) == 0 &&
                record.GetNoteType() == TWSystem::kNoteUser) {
                subtypes.push_back(record.GetUserNoteSubtype());
            }
        }
        return subtypes;
    }
};
