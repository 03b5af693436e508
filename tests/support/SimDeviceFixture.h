#pragma once
// Device tests against the test instrument in process: a channel over SimLine, fake clocks for the
// channel's waits and for the device's cache and transfer timing, and a settings folder of its own.

#include "device/CDeviceComm.h"
#include "modbus/CModbusComm.h"
#include "families/DeviceFactory.h"
#include "logfile/CTWLogNotesRecord.h"
#include "logfile/CTWStdNote.h"
#include "support/FakeClock.h"
#include "support/ScopedEnvironment.h"
#include "support/SimTransport.h"
#include "support/TempDir.h"
#include "texts/Texts.h"

#include "Description.h"
#include "InstrumentHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class SimDeviceTest : public testing::Test
{
protected:
    // Directory records are traced with their catalogue names.
    static void SetUpTestSuite() { InstallBuiltInTextTables(); }

    static velsim::InstrumentDescription Instrument(uint16_t typeId, uint16_t registerMap = 3,
                                                    uint16_t packetSize = 1024)
    {
        velsim::InstrumentDescription desc = velsim::InstrumentDescription::Defaults(typeId);
        desc.device.registerMap = registerMap;
        desc.device.packetSize = packetSize;
        return desc;
    }

    // Puts the instrument on a new line in the framing; a second call swaps the instrument.
    void Install(const velsim::InstrumentDescription& desc, velsim::Framing framing = velsim::Framing::Rtu)
    {
        std::string error;
        ASSERT_TRUE(host.Install(desc, error)) << error;
        if (!line || line->GetFraming() != framing) {
            line = std::make_shared<SimLine>(host, framing);
            channel = CModbusComm::Create(ModbusClock{channelClock.Ticks(), channelClock.Sleeper()});
            ASSERT_TRUE(channel);
            ASSERT_EQ(channel->AttachTransport(line->MakeFront()), 0u);
            ASSERT_EQ(channel->SetTransmissionMode(static_cast<uint32_t>(framing)), 0u);
        }
    }

    // The factory's device for the installed instrument; the requests made so far are forgotten.
    std::shared_ptr<TWSystem::CDeviceComm> Connect(uint32_t expected = 0)
    {
        std::shared_ptr<TWSystem::CDeviceComm> device;
        EXPECT_EQ(CreateDeviceComm(channel, host.With([](velsim::Instrument& i) { return i.Address(); }),
                                   device, 500, 1, deviceClock.Ticks()),
                  expected);
        if (device) {
            // Polls and reboot delays sleep on the device's fake clock.
            device->SetSleeper(deviceClock.Sleeper());
        }
        line->ClearRequests();
        return device;
    }

    std::shared_ptr<TWSystem::CDeviceComm> ConnectWithCache()
    {
        auto device = Connect();
        if (device) {
            EXPECT_EQ(device->UpdateCache(), 0u);
            line->ClearRequests();
        }
        return device;
    }

    // Requests of one function code, in order.
    std::vector<SimLine::Request> RequestsOf(uint8_t function) const
    {
        std::vector<SimLine::Request> out;
        for (const SimLine::Request& r : line->Requests()) {
            if (r.Function() == function) {
                out.push_back(r);
            }
        }
        return out;
    }

    // The command words of the function 102 set-up records, in order.
    std::vector<uint16_t> SetupCommands() const
    {
        std::vector<uint16_t> words;
        for (const SimLine::Request& r : RequestsOf(102)) {
            words.push_back(r.Word(1));
        }
        return words;
    }

    // The user notes of log 1 as note objects, in order.
    std::vector<std::unique_ptr<TWSystem::CTWStdNote>> UserNotes()
    {
        const std::vector<velsim::Bytes> records = host.With([](velsim::Instrument& i) {
            const velsim::SimLog* log = i.Logs().Find(1);
            return log ? log->notes : std::vector<velsim::Bytes>{};
        });
        std::vector<std::unique_ptr<TWSystem::CTWStdNote>> notes;
        for (const velsim::Bytes& bytes : records) {
            TWSystem::CTWLogNotesRecord record;
            if (record.Parse(bytes.data(), static_cast<uint32_t>(bytes.size())) != 0 ||
                record.GetNoteType() != TWSystem::kNoteUser) {
                continue;
            }
            std::unique_ptr<TWSystem::CTWStdNote> note;
            EXPECT_EQ(TWSystem::CreateLogNote(record, note), 0u);
            notes.push_back(std::move(note));
        }
        return notes;
    }

    TempDir temp;
    ScopedEnvironment config{"VELMORA_CONFIG_DIR", (temp.Path() / "config").string()};
    ScopedEnvironment state{"XDG_STATE_HOME", (temp.Path() / "state").string()};
    velsim::ManualClock simClock;
    velsim::InstrumentHost host{simClock};
    FakeClock channelClock;
    FakeClock deviceClock;
    std::shared_ptr<SimLine> line;
    std::shared_ptr<CModbusComm> channel;

};
