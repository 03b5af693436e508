#pragma once
// Family tests against the test instrument in process: instruments with a chosen sensor on port 1 and,
// when asked, a running log; what went on the wire decoded to register writes; the notes the instrument
// took read back from its active log; the device's trace file.

#include "support/SimDeviceFixture.h"

#include "foundation/CTraceFile.h"
#include "logfile/CTWLogNotesRecord.h"
#include "logfile/CTWStdNote.h"

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

class FamilyTest : public SimDeviceTest
{
protected:
    struct Write
    {
        uint16_t reg;
        std::vector<uint16_t> words;

        float Float() const
        {
            const uint32_t bits = words.size() >= 2 ? (uint32_t{words[0]} << 16 | words[1]) : 0;
            float value = 0;
            std::memcpy(&value, &bits, sizeof value);
            return value;
        }
    };

    static velsim::ParameterDescription Parameter(uint16_t id, uint16_t unit, float value)
    {
        velsim::ParameterDescription p;
        p.parameterId = id;
        p.unitId = unit;
        p.value = value;
        p.unitsMask = 0xFFFF;
        return p;
    }

    // The instrument of the type with one sensor on port 1 carrying the parameters in order.
    static velsim::InstrumentDescription WithSensor(uint16_t type,
                                                    std::vector<velsim::ParameterDescription> parameters,
                                                    uint16_t warmupMs = 0, uint16_t fastestMs = 0)
    {
        velsim::InstrumentDescription desc = Instrument(type);
        velsim::SensorDescription sensor;
        sensor.port = 1;
        sensor.sensorType = 4;
        sensor.serial = 770001;
        sensor.warmupMs = warmupMs;
        sensor.fastestMs = fastestMs;
        sensor.parameters = std::move(parameters);
        desc.sensors = {sensor};
        // The model's demo log names the model's own sensors.
        desc.logs.clear();
        return desc;
    }

    // Pressure (psi), temperature (C) and a level parameter of the id (metres), as the loggers number them.
    static velsim::InstrumentDescription Logger(uint16_t type, uint16_t levelId = 4, uint16_t warmupMs = 0,
                                                uint16_t fastestMs = 0)
    {
        return WithSensor(type,
                          {Parameter(2, 17, 10.0f), Parameter(1, 1, 11.5f), Parameter(levelId, 35, 7.0f)},
                          warmupMs, fastestMs);
    }

    // Makes log 1 the running log of the instrument (its notes are read back below).
    static void AddRunningLog(velsim::InstrumentDescription& desc)
    {
        velsim::LogDescription log;
        log.fileNumber = 1;
        log.name = u"Running";
        log.status = 12;
        log.start = velsim::DeviceTime{1700000000, 0};
        log.channels = {{1, 1}};
        desc.logs = {log};
    }

    template <typename T> std::shared_ptr<T> ConnectAs(const velsim::InstrumentDescription& desc)
    {
        Install(desc);
        auto device = Connect();
        return std::dynamic_pointer_cast<T>(device);
    }

    // Register writes in order (function 16), each with the words written.
    std::vector<Write> Writes() const
    {
        std::vector<Write> out;
        for (const SimLine::Request& r : RequestsOf(16)) {
            Write w{static_cast<uint16_t>(r.Word(1) + 40001), {}};
            for (uint16_t i = 0; i < r.Word(3); ++i) {
                w.words.push_back(r.Word(6 + 2 * i));
            }
            out.push_back(w);
        }
        return out;
    }

    std::vector<Write> WritesTo(uint16_t reg) const
    {
        std::vector<Write> out;
        for (const Write& w : Writes()) {
            if (w.reg == reg) {
                out.push_back(w);
            }
        }
        return out;
    }

    // The command words the instrument took on sensor port 1 and on its device command register.
    std::vector<uint16_t> PortCommands()
    {
        return host.With([](velsim::Instrument& i) {
            std::vector<uint16_t> words;
            for (const auto& [port, word] : i.Sensors().CommandsSeen()) {
                if (port == 1) {
                    words.push_back(word);
                }
            }
            return words;
        });
    }
    std::vector<uint16_t> DeviceCommands()
    {
        return host.With([](velsim::Instrument& i) { return i.DeviceCommandsSeen(); });
    }

    // Traces the device into a file of its own.
    void TraceDevice(TWSystem::CDeviceComm& device)
    {
        m_tracePath = temp.Path() / "device-trace.txt";
        m_traceFile = CTraceFile::OpenShared(CWideString::FromUtf8(m_tracePath.string()));
        ASSERT_TRUE(m_traceFile);
        ASSERT_EQ(device.SetTraceLog(m_traceFile.get()), 0u);
    }
    std::string TraceText() const
    {
        std::ifstream in(m_tracePath);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    float RegisterFloat(uint16_t reg)
    {
        return host.With([reg](velsim::Instrument& i) { return i.Bank().GetF32(reg); });
    }
    uint16_t RegisterWord(uint16_t reg)
    {
        return host.With([reg](velsim::Instrument& i) { return i.Bank().Get(reg); });
    }
    void SetRegisterWord(uint16_t reg, uint16_t value)
    {
        host.With([reg, value](velsim::Instrument& i) { i.Bank().Set(reg, value); });
    }
    void SetRegisterFloat(uint16_t reg, float value)
    {
        host.With([reg, value](velsim::Instrument& i) { i.Bank().SetF32(reg, value); });
    }

private:
    std::filesystem::path m_tracePath;
    std::shared_ptr<CTraceFile> m_traceFile;
};
