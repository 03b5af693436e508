#pragma once
// The sensors of the instrument as registers: the sensor connection block (49300 on), one port
// record per port and per sensor a 37-register header plus one 8-register block per parameter.

#include "Description.h"
#include "LogBlocks.h"
#include "RegisterBank.h"

#include <vector>

namespace velsim {

// What a log needs to know about a logged channel.
class IChannelSource
{
public:
    virtual ~IChannelSource() = default;
    // False when no sensor on that port has that parameter number.
    virtual bool Channel(uint16_t port, uint16_t parameter, ChannelHeader& header, float& value) const = 0;
};

class SensorBank : public IChannelSource
{
public:
    static constexpr uint16_t kConnectionBlock = 49300;
    static constexpr uint16_t kPortRecords = 49303;
    static constexpr uint16_t kFirstSensorBase = 43000;
    static constexpr uint16_t kSensorStride = 120;
    // The multi-sensor sonde's blocks lie further apart: its sensors keep their set-up and
    // calibration values up to 155 registers into their block.
    static constexpr uint16_t kWideSensorStride = 200;
    static constexpr uint16_t kHeaderSize = 37;
    static constexpr uint16_t kParameterBlockSize = 8;
    static constexpr size_t kMaxParameters = 10;

    // With the wide stride every sensor also keeps the writable set-up words (offset 55, the level
    // mode, which is the third parameter's id) and values (offsets 99 to 155) of the sonde's sensors.
    SensorBank(RegisterBank& bank, const IClock& clock, uint16_t stride = kSensorStride);

    // Lays the sensors into the bank; false with a reason for an unusable description.
    bool Install(const std::vector<SensorDescription>& sensors, std::string& error);

    bool Channel(uint16_t port, uint16_t parameter, ChannelHeader& header, float& value) const override;
    // Whether a written register is a port command register (then runs the command word) or a unit
    // id (then reports the value in the new unit, where the instrument knows both units).
    bool HandleWrite(uint16_t reg);

    // Before a read of the registers: every scripted parameter whose value register it covers takes
    // its next value (and quality).
    void BeforeRead(uint16_t reg, uint16_t count);
    // Keeps the present values of registers as the calibration of a port that 0xE003 puts back. The
    // multi-sensor sonde's sensors keep theirs in their blocks (offsets 99 to 155) on their own.
    void KeepCalibrationValues(uint16_t port, uint16_t first, uint16_t count);
    void KeepBlockCalibrationValues();
    // The level loggers and sondes take 0xE003 as continuous calibration (readings report
    // "calibrating") until the instrument goes online again (EndContinuousCalibration).
    void SetContinuousCalibrationCommand(bool on) { m_continuousCalibration = on; }
    void EndContinuousCalibration();
    // The level parameter (id 3, 4 or 5) of the sensor on the port takes the id, as a level logger's
    // measurement mode names its logged level output; ids outside 3..5 change nothing.
    void SetLevelParameterId(uint16_t port, uint16_t parameterId);

    uint16_t BaseOf(uint16_t port) const
    {
        return static_cast<uint16_t>(kFirstSensorBase + m_stride * (port - 1));
    }
    static uint16_t CommandRegisterOf(uint16_t port) { return static_cast<uint16_t>(49305 + 5 * (port - 1)); }
    const std::vector<SensorDescription>& Sensors() const { return m_sensors; }
    const std::vector<std::pair<uint16_t, uint16_t>>& CommandsSeen() const { return m_commands; }

private:
    const SensorDescription* Find(uint16_t port) const;
    void SetCalibrating(const SensorDescription& sensor, bool on);

    RegisterBank& m_bank;
    const IClock& m_clock;
    uint16_t m_stride;
    std::vector<SensorDescription> m_sensors;
    uint16_t m_portCount = 0;
    std::vector<std::pair<uint16_t, uint16_t>> m_commands; // port, command word
    std::vector<std::vector<uint16_t>> m_units;             // per sensor and parameter, as last reported
    std::vector<std::vector<uint32_t>> m_scriptReads;       // per sensor and script, reads so far
    uint32_t m_calibratingPorts = 0;                         // bit port-1 while in calibration mode
    bool m_continuousCalibration = false;
    std::vector<std::pair<uint16_t, std::vector<std::pair<uint16_t, uint16_t>>>> m_calibration; // port, kept words
};

} // namespace velsim
