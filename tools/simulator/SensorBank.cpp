/*
 * Lays sensors out as registers in a RegisterBank and keeps those registers current while a client
 * reads and writes them. Install comes first: it checks the descriptions, defines the blocks and
 * rebuilds the tables that run parallel to m_sensors by index. After that BeforeRead puts scripted
 * values in place ahead of a read, and HandleWrite reacts to a word already stored in the bank by
 * converting a value to its new unit or running a port command. Both depend on the calibration
 * state, which decides the quality word of a reading.
 */
#include "SensorBank.h"

#include "ModbusException.h"

#include <optional>

namespace velsim {

namespace {

// How many of a unit make one of its quantity's base unit (PSI for pressures, the metre for lengths).
struct UnitFactor
{
    uint16_t unit;
    double perBase;
};
constexpr UnitFactor kUnitFactors[] = {
    {17, 1.0},      {18, 6894.757}, {19, 6.894757}, {20, 0.06894757}, {21, 68.94757},   {22, 51.71493},
    {23, 2.036021}, {24, 70.30696}, {25, 27.68068}, {26, 51.71493},   {27, 0.06804596}, {33, 1000.0},
    {34, 100.0},    {35, 1.0},      {36, 0.001},    {37, 39.37008},   {38, 3.280840}};

std::optional<double> PerBaseUnit(uint16_t unit)
{
    for (const UnitFactor& f : kUnitFactors) {
        if (f.unit == unit) {
            return f.perBase;
        }
    }
    return std::nullopt;
}

// Celsius, fahrenheit, kelvin: unit ids 1 to 3.
bool IsTemperature(uint16_t unit)
{
    return unit >= 1 && unit <= 3;
}

double ToCelsius(uint16_t unit, double v)
{
    return unit == 2 ? (v - 32.0) * 5.0 / 9.0 : unit == 3 ? v - 273.15 : v;
}

double FromCelsius(uint16_t unit, double c)
{
    return unit == 2 ? c * 9.0 / 5.0 + 32.0 : unit == 3 ? c + 273.15 : c;
}

// The value in the new unit; none when the two units are not of one quantity the instrument knows.
std::optional<double> Convert(double value, uint16_t from, uint16_t to)
{
    // Temperatures differ by an offset as well as a factor, so they go by way of Celsius: 77 in
    // unit 2 becomes 25, then 298.15 in unit 3. Their ids are not in kUnitFactors, so a
    // temperature paired with a pressure or length ends in nullopt below.
    if (IsTemperature(from) && IsTemperature(to)) {
        return FromCelsius(to, ToCelsius(from, value));
    }
    std::optional<double> f = PerBaseUnit(from);
    std::optional<double> t = PerBaseUnit(to);
    // Pressures (17..27) and lengths (33..38) do not mix.
    if (!f || !t || (from < 33) != (to < 33)) {
        return std::nullopt;
    }
    // Goes through the base unit: 10 in unit 34 is 10 / 100 = 0.1 of the base, and times 0.001
    // that is 0.0001 in unit 36.
    return value / *f * *t;
}

} // namespace

SensorBank::SensorBank(RegisterBank& bank, const IClock& clock, uint16_t stride)
    : m_bank(bank), m_clock(clock), m_stride(stride)
{
}

// The checks all come before the first change to the bank, so a refused description leaves the
// registers as they were.
bool SensorBank::Install(const std::vector<SensorDescription>& sensors, std::string& error)
{
    m_sensors = sensors;
    m_portCount = 0;
    uint32_t mask = 0;
    for (const SensorDescription& s : m_sensors) {
        if (s.port < 1 || s.port > 32) {
            error = "sensor port must be 1..32";
            return false;
        }
        // Ten parameters take 37 + 10 * 8 = 117 registers, which still fits the default stride of
        // 120.
        if (s.parameters.empty() || s.parameters.size() > kMaxParameters) {
            error = "a sensor needs 1 to 10 parameters";
            return false;
        }
        if (mask & (1u << (s.port - 1))) {
            error = "two sensors on port " + std::to_string(s.port);
            return false;
        }
        for (const ParameterScript& script : s.scripts) {
            if (script.parameter < 1 || script.parameter > s.parameters.size()) {
                error = "a script names a parameter the sensor does not have";
                return false;
            }
        }
        // Bit port - 1 stands for a port: sensors on ports 1 and 3 give a mask of 5 and a port
        // count of 3. The empty port 2 between them still gets a record below.
        mask |= 1u << (s.port - 1);
        m_portCount = std::max<uint16_t>(m_portCount, s.port);
    }
    m_bank.Define(kConnectionBlock, 3, false);
    m_bank.Set(kConnectionBlock, m_portCount);
    m_bank.SetU32(kConnectionBlock + 1, mask);
    for (uint16_t port = 1; port <= m_portCount; ++port) {
        uint16_t rec = static_cast<uint16_t>(kPortRecords + 5 * (port - 1));
        m_bank.Define(rec, 5, false);
        // The command register is the third word of the record (port 2: record 49308, command
        // 49310), so the record is defined as a whole first and this one word again as writable.
        m_bank.Define(CommandRegisterOf(port), 1, true);
        const SensorDescription* s = Find(port);
        // Port words: sensor type, reserved, command register, parameter count, block offset.
        m_bank.Set(rec, s ? s->sensorType : 0);
        m_bank.Set(static_cast<uint16_t>(rec + 3), s ? static_cast<uint16_t>(s->parameters.size()) : 0);
        // Given relative to 40000: port 1 at 43000 reads 3000, and port 2 reads 3120 with the
        // default stride.
        m_bank.Set(static_cast<uint16_t>(rec + 4), static_cast<uint16_t>(BaseOf(port) - 40000));
    }
    m_units.clear();
    m_scriptReads.clear();
    m_calibratingPorts = 0;
    // Kept values belong to the sensors being replaced, so KeepCalibrationValues and
    // KeepBlockCalibrationValues have to run after Install.
    m_calibration.clear();
    for (const SensorDescription& s : m_sensors) {
        m_scriptReads.emplace_back(s.scripts.size(), 0u);
        std::vector<uint16_t> units;
        for (const ParameterDescription& p : s.parameters) {
            units.push_back(p.unitId);
        }
        // The unit is remembered apart from its register, because by the time HandleWrite runs the
        // register already holds the new unit and the old one is needed to convert.
        m_units.push_back(units);
    }
    for (const SensorDescription& s : m_sensors) {
        uint16_t base = BaseOf(s.port);
        m_bank.Define(base, kHeaderSize, false);
        m_bank.Define(static_cast<uint16_t>(base + 10), 6, true);  // user calibration dates
        m_bank.Define(static_cast<uint16_t>(base + 19), 18, true); // alarm set-up
        m_bank.Set(base, s.sensorType);
        m_bank.SetU32(static_cast<uint16_t>(base + 1), s.serial);
        m_bank.SetTime(static_cast<uint16_t>(base + 4), s.lastFactoryCal);
        m_bank.SetTime(static_cast<uint16_t>(base + 7), s.nextFactoryCal);
        m_bank.SetTime(static_cast<uint16_t>(base + 10), s.lastUserCal);
        m_bank.SetTime(static_cast<uint16_t>(base + 13), s.nextUserCal);
        m_bank.Set(static_cast<uint16_t>(base + 16), s.warmupMs);
        m_bank.Set(static_cast<uint16_t>(base + 17), s.fastestMs);
        m_bank.Set(static_cast<uint16_t>(base + 18), static_cast<uint16_t>(s.parameters.size()));
        m_bank.Set(static_cast<uint16_t>(base + 19), 1);
        // The largest finite float, so the limits set from it start out beyond any real reading.
        const float highest = 3.4028235e38f;
        for (uint16_t off : {21, 23, 25, 27}) {
            m_bank.SetF32(static_cast<uint16_t>(base + off), off == 21 || off == 25 ? highest : -highest);
        }
        for (uint16_t off : {29, 31, 33, 35}) {
            m_bank.SetF32(static_cast<uint16_t>(base + off), off == 31 || off == 35 ? -highest : highest);
        }
        for (size_t k = 0; k < s.parameters.size(); ++k) {
            const ParameterDescription& p = s.parameters[k];
            // For port 1 the second parameter (k = 1) starts at 43000 + 37 + 8 = 43045. Within a
            // block only the unit id (offset 3) and the sentinel (offsets 5 and 6) are made
            // writable.
            uint16_t block = static_cast<uint16_t>(base + kHeaderSize + kParameterBlockSize * k);
            m_bank.Define(block, kParameterBlockSize, false);
            m_bank.Define(static_cast<uint16_t>(block + 3), 1, true);
            m_bank.Define(static_cast<uint16_t>(block + 5), 2, true);
            m_bank.SetF32(block, p.value);
            m_bank.Set(static_cast<uint16_t>(block + 2), p.parameterId);
            m_bank.Set(static_cast<uint16_t>(block + 3), p.unitId);
            m_bank.Set(static_cast<uint16_t>(block + 4), p.quality);
            m_bank.SetF32(static_cast<uint16_t>(block + 5), p.sentinel);
            m_bank.Set(static_cast<uint16_t>(block + 7), p.unitsMask);
        }
        // Comes after the parameter blocks because offset 55 lies inside the third one (37 + 2 * 8
        // + 2) and was just defined there as read-only.
        if (m_stride == kWideSensorStride) {
            m_bank.Define(static_cast<uint16_t>(base + 55), 1, true);
            m_bank.Define(static_cast<uint16_t>(base + 99), 57, true);
        }
    }
    return true;
}

// Changes the id register only; the description keeps its own id. Channel reads the id from the
// bank and so reports the new one.
void SensorBank::SetLevelParameterId(uint16_t port, uint16_t parameterId)
{
    const SensorDescription* s = Find(port);
    if (!s || parameterId < 3 || parameterId > 5) {
        return;
    }
    for (size_t k = 0; k < s->parameters.size(); ++k) {
        const uint16_t idRegister =
            static_cast<uint16_t>(BaseOf(port) + kHeaderSize + kParameterBlockSize * k + 2);
        const uint16_t id = m_bank.Get(idRegister);
        if (id >= 3 && id <= 5) {
            m_bank.Set(idRegister, parameterId);
        }
    }
}

void SensorBank::BeforeRead(uint16_t reg, uint16_t count)
{
    for (size_t i = 0; i < m_sensors.size(); ++i) {
        const SensorDescription& s = m_sensors[i];
        for (size_t k = 0; k < s.scripts.size(); ++k) {
            const ParameterScript& script = s.scripts[k];
            const uint16_t block = static_cast<uint16_t>(BaseOf(s.port) + kHeaderSize +
                                                         kParameterBlockSize * (script.parameter - 1));
            // Only the first register of a value counts: a read that starts at its second word
            // does not advance the script. The sum reg + count is computed as int, so it does not
            // wrap at 65535.
            if (block < reg || block >= reg + count) {
                continue;
            }
            // Holds the count before this read, so the first read sees 0 and gets the start of the
            // script.
            const uint32_t read = m_scriptReads[i][k]++;
            float value = 0;
            int quality = -1;
            if (script.converges) {
                const uint32_t steps = script.reads - 1;
                // With reads = 5, from 10 to 20, the reads give 10, 12.5, 15, 17.5 and 20, and
                // then 20 from there on. With reads = 1, steps is 0 and the first branch is taken
                // at once, which avoids a division by zero.
                value = read >= steps ? script.to
                                      : script.from + (script.to - script.from) * static_cast<float>(read) /
                                                          static_cast<float>(steps);
            } else {
                // The last entry repeats once the list runs out; the list must hold at least one
                // entry.
                const ParameterScript::Entry& entry = script.entries[std::min<size_t>(read, script.entries.size() - 1)];
                value = entry.value;
                quality = entry.quality;
            }
            // A negative quality means that the script sets none. A quality given by an entry wins
            // even over calibration mode.
            if (quality < 0) {
                quality = m_calibratingPorts & (1u << (s.port - 1)) ? 6 : s.parameters[script.parameter - 1].quality;
            }
            m_bank.SetF32(block, value);
            m_bank.Set(static_cast<uint16_t>(block + 4), static_cast<uint16_t>(quality));
        }
    }
}

// Copies the values as they are now. Further calls for the same port add to the list, and since
// 0xE003 writes the lists back in order, the latest value of a register wins.
void SensorBank::KeepCalibrationValues(uint16_t port, uint16_t first, uint16_t count)
{
    std::vector<std::pair<uint16_t, uint16_t>> words;
    for (uint16_t i = 0; i < count; ++i) {
        const uint16_t reg = static_cast<uint16_t>(first + i);
        words.emplace_back(reg, m_bank.Get(reg));
    }
    m_calibration.emplace_back(port, std::move(words));
}

void SensorBank::KeepBlockCalibrationValues()
{
    if (m_stride != kWideSensorStride) {
        return;
    }
    for (const SensorDescription& s : m_sensors) {
        KeepCalibrationValues(s.port, static_cast<uint16_t>(BaseOf(s.port) + 99), 57);
    }
}

// Writes the quality words at once, since BeforeRead touches only scripted parameters. Switching
// off brings back the quality of the description, not one that a script set earlier.
void SensorBank::SetCalibrating(const SensorDescription& sensor, bool on)
{
    if (on) {
        m_calibratingPorts |= 1u << (sensor.port - 1);
    } else {
        m_calibratingPorts &= ~(1u << (sensor.port - 1));
    }
    const uint16_t base = BaseOf(sensor.port);
    for (size_t k = 0; k < sensor.parameters.size(); ++k) {
        const uint16_t block = static_cast<uint16_t>(base + kHeaderSize + kParameterBlockSize * k);
        m_bank.Set(static_cast<uint16_t>(block + 4), on ? 6 : sensor.parameters[k].quality);
    }
}

void SensorBank::EndContinuousCalibration()
{
    for (const SensorDescription& s : m_sensors) {
        // Other sensors are passed over, because SetCalibrating would replace quality words that
        // their scripts have set.
        if (m_calibratingPorts & (1u << (s.port - 1))) {
            SetCalibrating(s, false);
        }
    }
}

const SensorDescription* SensorBank::Find(uint16_t port) const
{
    for (const SensorDescription& s : m_sensors) {
        if (s.port == port) {
            return &s;
        }
    }
    return nullptr;
}

// Reads from the bank instead of the description, so unit changes, script values and a changed
// level id show up. When it returns false, header and value are left untouched.
bool SensorBank::Channel(uint16_t port, uint16_t parameter, ChannelHeader& header, float& value) const
{
    const SensorDescription* s = Find(port);
    if (!s || parameter < 1 || parameter > s->parameters.size()) {
        return false;
    }
    uint16_t base = BaseOf(port);
    uint16_t block = static_cast<uint16_t>(base + kHeaderSize + kParameterBlockSize * (parameter - 1));
    header.sensorType = m_bank.Get(base);
    header.sensorSerial = m_bank.GetU32(static_cast<uint16_t>(base + 1));
    header.parameterId = m_bank.Get(static_cast<uint16_t>(block + 2));
    header.unitId = m_bank.Get(static_cast<uint16_t>(block + 3));
    value = m_bank.GetF32(block);
    return true;
}

// Expects the new word to be in the bank already. Returns false when the register is neither a
// unit id nor a port command, and throws ModbusException for a command that is refused.
bool SensorBank::HandleWrite(uint16_t reg)
{
    for (size_t i = 0; i < m_sensors.size(); ++i) {
        uint16_t first = static_cast<uint16_t>(BaseOf(m_sensors[i].port) + kHeaderSize);
        // A remainder of 3 picks out the unit id of a block: on port 1, register 43048 is 11 past
        // 43037, so k = 1 and the value to convert is at 43045.
        if (reg < first || reg >= first + kParameterBlockSize * m_units[i].size() ||
            (reg - first) % kParameterBlockSize != 3) {
            continue;
        }
        size_t k = (reg - first) / kParameterBlockSize;
        uint16_t block = static_cast<uint16_t>(first + kParameterBlockSize * k);
        uint16_t to = m_bank.Get(reg);
        if (auto converted = Convert(m_bank.GetF32(block), m_units[i][k], to)) {
            m_bank.SetF32(block, static_cast<float>(*converted));
        }
        // Recorded even when Convert gave nothing; the value register then keeps its number under
        // the new unit id.
        m_units[i][k] = to;
        return true;
    }
    for (uint16_t port = 1; port <= m_portCount; ++port) {
        if (reg != CommandRegisterOf(port)) {
            continue;
        }
        uint16_t word = m_bank.Get(reg);
        // Cleared before the checks that can throw, so the register reads 0 again after a refused
        // command too.
        m_bank.Set(reg, 0);
        const SensorDescription* s = Find(port);
        // Accepted even on a port without a sensor, and not entered in m_commands.
        if (word == 0 || word == 1) { // start and end of a command sequence
            return true;
        }
        if (!s) {
            throw ModbusException{kNoSensorOnPort};
        }
        uint16_t base = BaseOf(port);
        switch (word) {
        case 0xE000: // calibration mode on: readings report "calibrating"
        case 0xE002: // off again
            SetCalibrating(*s, word == 0xE000);
            break;
        case 0xE001: // calibration committed now
            m_bank.SetTime(static_cast<uint16_t>(base + 10), m_clock.Now());
            break;
        case 0xE003: // calibration defaults: the description's calibration values come back
            if (m_continuousCalibration) {
                SetCalibrating(*s, true);
                break;
            }
            for (const auto& [kept, words] : m_calibration) {
                if (kept == port) {
                    for (const auto& [at, value] : words) {
                        m_bank.Set(at, value);
                    }
                }
            }
            break;
        // Accepted without any effect on the registers, but still recorded below.
        case 0xE004:
            break;
        default:
            throw ModbusException{kIllegalFieldValue};
        }
        // Refused words have thrown by now, so CommandsSeen lists accepted commands only, in the
        // order they came.
        m_commands.emplace_back(port, word);
        return true;
    }
    return false;
}

} // namespace velsim
