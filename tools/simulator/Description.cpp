/*
 * Turns the text of a description file into changes on an InstrumentDescription and builds the
 * default instrument those changes start from. LoadDescription drives it: it reads the file, peeks
 * at the device type, makes that model's defaults and then runs the parser over the same text. The
 * parser goes line by line: a section line picks the target, and the key lines after it are
 * written straight into that target. Small value parsers return false for bad text, and the
 * section and entry methods turn that into a message, where an empty string means success. Parsing
 * stops at the first problem, so a failed run leaves the lines before it applied.
 */
#include "Description.h"

#include "Bytes.h"
#include "ModelTable.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

namespace velsim {

namespace {

// Text of nothing but blanks gives an empty string. Carriage returns count as blanks, so files
// with Windows line ends parse the same as others.
std::string Trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) {
        return "";
    }
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

std::string Lower(std::string s)
{
    for (char& c : s) {
        // tolower is undefined for negative values other than EOF, so bytes above 127, as in UTF-8
        // text, go through unsigned char first.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

// Writes out only on success. Values above max are refused, and an empty or blank text is too.
bool ParseUnsigned(const std::string& text, uint64_t max, uint64_t& out)
{
    std::string t = Trim(text);
    // strtoull accepts a minus sign and wraps the result to a huge positive number, so a negative
    // text has to be turned away beforehand.
    if (t.empty() || t[0] == '-') {
        return false;
    }
    char* end = nullptr;
    // Base 0 takes the prefix into account: 0x12 is 18, and a leading zero means octal, so 010 is
    // 8. Any character left over after the number fails the check below.
    unsigned long long v = std::strtoull(t.c_str(), &end, 0);
    if (*end != 0 || v > max) {
        return false;
    }
    out = v;
    return true;
}

// Parses into an unsigned type and refuses what does not fit it. Casting -1 to T gives its largest
// value, 65535 for uint16_t, so 70000 is refused instead of wrapping to 4464.
template <typename T> bool ParseUInt(const std::string& text, T& out)
{
    uint64_t v = 0;
    if (!ParseUnsigned(text, static_cast<uint64_t>(static_cast<T>(-1)), v)) {
        return false;
    }
    out = static_cast<T>(v);
    return true;
}

// Unlike the integer parsers, this writes out even when it returns false, so callers must look at
// the result before they use the value.
bool ParseDouble(const std::string& text, double& out)
{
    std::string t = Trim(text);
    char* end = nullptr;
    out = std::strtod(t.c_str(), &end);
    return !t.empty() && *end == 0;
}

// Reads as double and narrows to float; out keeps its old value when the text is bad.
bool ParseFloat(const std::string& text, float& out)
{
    double d = 0;
    if (!ParseDouble(text, d)) {
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

// "2.10" -> 210; a plain integer without a point is taken as it is (already x 100).
bool ParseVersion(const std::string& text, uint16_t& out)
{
    // Without a point the text is an ordinary integer, so 210 and 2.10 mean the same version,
    // while a bare 2 means 0.02.
    if (text.find('.') == std::string::npos) {
        return ParseUInt(text, out);
    }
    double d = 0;
    // 655.35 is the highest version that fits, since times 100 it gives 65535, the top of
    // uint16_t.
    if (!ParseDouble(text, d) || d < 0 || d > 655.35) {
        return false;
    }
    // The half rounds to nearest before the cast cuts off the fraction. 2.3 * 100 comes out just
    // below 230 in binary floating point and would otherwise become 229.
    out = static_cast<uint16_t>(d * 100 + 0.5);
    return true;
}

// Splits at any run of white space, so doubled blanks give no empty words and a blank text gives
// an empty list.
std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string w;
    while (in >> w) {
        words.push_back(w);
    }
    return words;
}

// Reads words of the form A:B, so "1:1 1:2" gives (1,1) and (1,2). The old list is replaced, not
// extended, and an empty text is a valid way to clear it. After a failure out holds the pairs
// before the bad word.
bool ParsePairs(const std::string& text, std::vector<std::pair<uint16_t, uint16_t>>& out)
{
    out.clear();
    for (const std::string& w : Words(text)) {
        size_t colon = w.find(':');
        uint16_t a = 0, b = 0;
        if (colon == std::string::npos || !ParseUInt(w.substr(0, colon), a) ||
            !ParseUInt(w.substr(colon + 1), b)) {
            return false;
        }
        out.emplace_back(a, b);
    }
    return true;
}

// "u16 3", "u32 70000", "f32 1.5", "f64 2.5" or a bare number (u16).
bool ParseRegisterValue(const std::string& text, std::vector<uint16_t>& words)
{
    std::vector<std::string> parts = Words(text);
    words.clear();
    // A single word is a plain u16 and fills one register; the typed forms below need exactly two
    // words.
    if (parts.size() == 1) {
        uint16_t v = 0;
        if (!ParseUInt(parts[0], v)) {
            return false;
        }
        words.push_back(v);
        return true;
    }
    if (parts.size() != 2) {
        return false;
    }
    std::string type = Lower(parts[0]);
    Bytes b;
    ByteWriter w(b);
    if (type == "u16") {
        uint16_t v = 0;
        if (!ParseUInt(parts[1], v)) {
            return false;
        }
        w.U16(v);
    } else if (type == "u32") {
        uint32_t v = 0;
        if (!ParseUInt(parts[1], v)) {
            return false;
        }
        w.U32(v);
    } else if (type == "f32") {
        float v = 0;
        if (!ParseFloat(parts[1], v)) {
            return false;
        }
        w.F32(v);
    } else if (type == "f64") {
        double v = 0;
        if (!ParseDouble(parts[1], v)) {
            return false;
        }
        w.F64(v);
    } else {
        return false;
    }
    // Cuts the written bytes into 16-bit registers, in the order ByteWriter put them: a u32 or f32
    // takes two registers, an f64 four.
    for (size_t i = 0; i + 1 < b.size(); i += 2) {
        words.push_back(GetU16(&b[i]));
    }
    return true;
}

// Holds the state of one pass over a description text. m_kind remembers the current section, and
// key lines for a sensor or log go to the last element of its list, which is the one the latest
// section line added.
class Parser
{
public:
    explicit Parser(InstrumentDescription& d) : m_desc(d) {}

    // Returns false at the first bad line, with its 1-based number in error. Blank and comment
    // lines are counted too, so the number matches what an editor shows.
    bool Run(const std::string& text, std::string& error)
    {
        std::istringstream in(text);
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            std::string t = Trim(line);
            // A comment has to be a line of its own: # or ; further along belongs to the value.
            if (t.empty() || t[0] == '#' || t[0] == ';') {
                continue;
            }
            std::string problem;
            if (t[0] == '[') {
                problem = Section(t);
            } else {
                // Splits at the first equals sign, so a value may contain more of them. Keys are
                // lowered and so match in any case; values keep theirs, which matters for names
                // and notes.
                size_t eq = t.find('=');
                if (eq == std::string::npos) {
                    problem = "expected key = value";
                } else {
                    problem = Entry(Lower(Trim(t.substr(0, eq))), Trim(t.substr(eq + 1)));
                }
            }
            if (!problem.empty()) {
                error = "line " + std::to_string(number) + ": " + problem;
                return false;
            }
        }
        return true;
    }

private:
    enum class Kind
    {
        None,
        Device,
        Registers,
        Sensor,
        Log
    };

    // Selects the target for the following key lines and, for a sensor or log, appends the new
    // element. Returns an empty string on success, else the message.
    std::string Section(const std::string& t)
    {
        // Passing this test also means t has at least two characters, as the first is an opening
        // bracket, so the size minus 2 below cannot go under zero.
        if (t.back() != ']') {
            return "unterminated section";
        }
        std::vector<std::string> words = Words(t.substr(1, t.size() - 2));
        if (words.empty()) {
            return "empty section";
        }
        std::string name = Lower(words[0]);
        if (name == "device" && words.size() == 1) {
            m_kind = Kind::Device;
            return "";
        }
        if (name == "registers" && words.size() == 1) {
            m_kind = Kind::Registers;
            return "";
        }
        // The remaining kinds carry a number, so device and registers have to be dealt with before
        // this check.
        uint16_t n = 0;
        if (words.size() != 2 || !ParseUInt(words[1], n)) {
            return "section needs a number: [" + name + " N]";
        }
        if (name == "sensor") {
            if (n < 1 || n > 32) {
                return "sensor port must be 1..32";
            }
            // The first sensor section throws away the model's default sensors and later ones add
            // to the list. A file with no sensor section keeps the defaults, and one that names a
            // single sensor ends up with just that one.
            if (!m_sensorsGiven) {
                m_desc.sensors.clear();
                m_sensorsGiven = true;
            }
            m_desc.sensors.push_back(SensorDescription());
            m_desc.sensors.back().port = n;
            // Same rule as in Defaults: port 3 gets serial 200003 unless a serial key follows.
            m_desc.sensors.back().serial = 200000u + n;
            m_kind = Kind::Sensor;
            return "";
        }
        if (name == "log") {
            if (n < 1 || n >= 65000) {
                return "log file number must be 1..64999";
            }
            // As with sensors, the first log section removes the demo log that came with the
            // defaults.
            if (!m_logsGiven) {
                m_desc.logs.clear();
                m_logsGiven = true;
            }
            LogDescription log;
            log.fileNumber = n;
            log.logGuid = NewGuid();
            log.name = u"Log " + Utf8ToUtf16(std::to_string(n));
            // Copies the site as it stands at this line, so a site key in the device section
            // reaches the log only if it comes earlier in the file. The log's own site key can
            // still replace it.
            log.site = m_desc.device.site;
            m_desc.logs.push_back(log);
            m_kind = Kind::Log;
            return "";
        }
        return "unknown section [" + name + "]";
    }

    // Routes a key line by the current section. The calls to back() rely on Section having
    // appended an element before it set m_kind to Sensor or Log.
    std::string Entry(const std::string& key, const std::string& value)
    {
        switch (m_kind) {
        case Kind::Device:
            return DeviceEntry(key, value);
        case Kind::Registers: {
            uint16_t reg = 0;
            std::vector<uint16_t> words;
            if (!ParseUInt(key, reg) || reg < 40001 || reg > 49999) {
                return "register must be 40001..49999";
            }
            if (!ParseRegisterValue(value, words)) {
                return "bad register value (u16|u32|f32|f64 VALUE)";
            }
            // A value of several words fills consecutive registers: a u32 at 40100 sets 40100 and
            // 40101. A register given twice keeps the later value.
            for (size_t i = 0; i < words.size(); ++i) {
                m_desc.device.registers[static_cast<uint16_t>(reg + i)] = words[i];
            }
            return "";
        }
        case Kind::Sensor:
            return SensorEntry(m_desc.sensors.back(), key, value);
        case Kind::Log:
            return LogEntry(m_desc.logs.back(), key, value);
        case Kind::None:
            break;
        }
        return "key outside a section";
    }

    // Stores one device setting. Several values are written before their range is checked, which
    // is acceptable only because a false ok ends the whole run.
    std::string DeviceEntry(const std::string& key, const std::string& v)
    {
        DeviceDescription& d = m_desc.device;
        bool ok = true;
        if (key == "type") {
            // Changes just the type number. The sensors and demo log of that model have been made
            // beforehand, by LoadDescription through PeekDeviceType.
            ok = ParseUInt(v, d.typeId);
        } else if (key == "address") {
            // 1 to 247 is the range of Modbus unit addresses; 0 is the broadcast address.
            ok = ParseUInt(v, d.address) && d.address >= 1 && d.address <= 247;
        } else if (key == "serial") {
            ok = ParseUInt(v, d.serial);
        } else if (key == "firmware") {
            ok = ParseVersion(v, d.firmware);
        } else if (key == "boot_version") {
            ok = ParseVersion(v, d.bootVersion);
        } else if (key == "hardware") {
            ok = ParseUInt(v, d.hardware);
        } else if (key == "register_map") {
            ok = ParseUInt(v, d.registerMap);
        } else if (key == "probe_map") {
            ok = ParseUInt(v, d.probeMap);
        } else if (key == "packet_size") {
            ok = ParseUInt(v, d.packetSize) && d.packetSize >= 20;
        } else if (key == "max_baud_id") {
            ok = ParseUInt(v, d.maxBaudId) && d.maxBaudId >= 5 && d.maxBaudId <= 12;
        } else if (key == "boot_mode") {
            // The flag is given as a number: 0 is off, any other u16 is on, and words such as true
            // are refused.
            uint16_t b = 0;
            ok = ParseUInt(v, b);
            d.bootMode = b != 0;
        } else if (key == "boot_register_map") {
            ok = ParseUInt(v, d.bootRegisterMap);
        } else if (key == "boot_packet_size") {
            ok = ParseUInt(v, d.bootPacketSize);
        } else if (key == "name") {
            d.name = Utf8ToUtf16(v);
        } else if (key == "site") {
            d.site = Utf8ToUtf16(v);
        } else if (key == "latitude") {
            ok = ParseDouble(v, d.latitude);
        } else if (key == "longitude") {
            ok = ParseDouble(v, d.longitude);
        } else if (key == "elevation") {
            ok = ParseDouble(v, d.elevation);
        } else if (key == "serial_settings") {
            ok = ParseUInt(v, d.serialSettings);
        } else if (key == "eom") {
            ok = ParseUInt(v, d.eom);
        } else if (key == "eos") {
            ok = ParseUInt(v, d.eos);
        } else if (key == "max_logs") {
            ok = ParseUInt(v, d.maxLogs);
        } else if (key == "log_memory") {
            ok = ParseUInt(v, d.logMemory);
        } else if (key == "upload_state") {
            ok = ParseUInt(v, d.uploadState);
        } else if (key == "battery_total") {
            ok = ParseUInt(v, d.batteryTotal);
        } else if (key == "battery_used") {
            ok = ParseUInt(v, d.batteryUsed);
        } else if (key == "status") {
            ok = ParseUInt(v, d.status);
        } else if (key == "software") {
            ok = ParseUInt(v, d.software);
        } else if (key == "manufactured") {
            ok = ParseTime(v, d.manufactured);
        } else if (key == "battery_installed") {
            ok = ParseTime(v, d.batteryInstalled);
        } else if (key == "clock_offset") {
            char* end = nullptr;
            // Parsed as signed, unlike the other whole numbers here, so the instrument's clock can
            // be set behind as well as ahead.
            d.clockOffsetSeconds = std::strtoll(v.c_str(), &end, 10);
            ok = !v.empty() && *end == 0;
        } else if (key == "directory_version") {
            ok = ParseUInt(v, d.directoryVersion) && d.directoryVersion <= 2;
        } else if (key == "io_config") {
            ok = ParseUInt(v, d.ioConfig);
        } else if (key == "cache_timeout") {
            ok = ParseUInt(v, d.cacheTimeoutMs);
        } else if (key == "external_voltage") {
            ok = ParseUInt(v, d.externalVoltage);
        } else if (key == "internal_battery") {
            ok = ParseUInt(v, d.internalBattery);
        } else if (key == "total_measurements") {
            ok = ParseUInt(v, d.totalMeasurements);
        } else if (key == "guid") {
            ok = ParseGuid(v, d.guid);
        } else if (key == "sdi12_address") {
            ok = v.size() == 1 && std::isalnum(static_cast<unsigned char>(v[0]));
            d.sdi12Address = ok ? static_cast<char16_t>(v[0]) : d.sdi12Address;
        } else if (key == "sdi12_pairs") {
            ok = ParsePairs(v, d.sdi12Pairs);
        } else if (key == "log_types") {
            // The list in the file replaces the default types rather than adding to them.
            d.logTypes.clear();
            // "TYPE" (version 1) or "TYPE:VERSION".
            for (const std::string& w : Words(v)) {
                const size_t colon = w.find(':');
                uint16_t t = 0, version = 1;
                // Without a colon substr takes the whole word and version stays 1, so "1 3:2"
                // gives type 1 version 1 and type 3 version 2. The leading ok keeps a good word
                // from hiding an earlier bad one.
                ok = ok && ParseUInt(w.substr(0, colon), t) &&
                     (colon == std::string::npos || ParseUInt(w.substr(colon + 1), version));
                d.logTypes.emplace_back(t, version);
            }
        } else {
            return "unknown device key '" + key + "'";
        }
        return ok ? "" : "bad value for '" + key + "'";
    }

    // Changes the sensor of the current section. Parameter, script and converge lines each append,
    // and the order of the parameter lines sets the 1-based numbers that scripts refer to.
    std::string SensorEntry(SensorDescription& s, const std::string& key, const std::string& v)
    {
        bool ok = true;
        if (key == "type") {
            ok = ParseUInt(v, s.sensorType);
        } else if (key == "serial") {
            ok = ParseUInt(v, s.serial);
        } else if (key == "warmup") {
            ok = ParseUInt(v, s.warmupMs);
        } else if (key == "fastest") {
            ok = ParseUInt(v, s.fastestMs);
        } else if (key == "last_factory_cal") {
            ok = ParseTime(v, s.lastFactoryCal);
        } else if (key == "next_factory_cal") {
            ok = ParseTime(v, s.nextFactoryCal);
        } else if (key == "last_user_cal") {
            ok = ParseTime(v, s.lastUserCal);
        } else if (key == "next_user_cal") {
            ok = ParseTime(v, s.nextUserCal);
        } else if (key == "parameter") {
            std::vector<std::string> w = Words(v);
            ParameterDescription p;
            // Three words are required: parameter id, unit id and value. Sentinel, units mask and
            // quality may follow in that order, so giving a quality means giving the other two as
            // well. The size test comes first because it guards the indexing after it.
            ok = w.size() >= 3 && ParseUInt(w[0], p.parameterId) && ParseUInt(w[1], p.unitId) &&
                 ParseFloat(w[2], p.value) && (w.size() < 4 || ParseFloat(w[3], p.sentinel));
            // The mask defaults to the one for this parameter id, so it can be looked up only
            // after the id is read and must be set before an optional fifth word replaces it.
            p.unitsMask = SupportedUnitsMaskOf(p.parameterId);
            ok = ok && (w.size() < 5 || ParseUInt(w[4], p.unitsMask)) &&
                 (w.size() < 6 || ParseUInt(w[5], p.quality)) && w.size() <= 6;
            if (ok) {
                s.parameters.push_back(p);
            }
        } else if (key == "script") {
            return ScriptEntry(s, v);
        } else if (key == "converge") {
            std::vector<std::string> w = Words(v);
            ParameterScript script;
            script.converges = true;
            // Takes exactly PARAM FROM TO READS: "1 10 20 5" moves parameter 1 from 10 to 20 over
            // 5 reads.
            ok = w.size() == 4 && ParseUInt(w[0], script.parameter) && script.parameter >= 1 &&
                 ParseFloat(w[1], script.from) && ParseFloat(w[2], script.to) && ParseUInt(w[3], script.reads) &&
                 script.reads >= 1;
            if (ok) {
                s.scripts.push_back(script);
            }
        } else {
            return "unknown sensor key '" + key + "'";
        }
        return ok ? "" : "bad value for '" + key + "'";
    }

    // "PARAM v1[@quality] v2 ...".
    static std::string ScriptEntry(SensorDescription& s, const std::string& v)
    {
        std::vector<std::string> w = Words(v);
        ParameterScript script;
        // "2 1.5@3 1.6" scripts parameter 2 with a first read of 1.5 at quality 3 and then 1.6
        // with no quality of its own. The script is added to the sensor only when every word is
        // good.
        bool ok = w.size() >= 2 && ParseUInt(w[0], script.parameter) && script.parameter >= 1;
        for (size_t i = 1; ok && i < w.size(); ++i) {
            ParameterScript::Entry entry;
            const size_t at = w[i].find('@');
            uint16_t quality = 0;
            ok = ParseFloat(w[i].substr(0, at), entry.value) &&
                 (at == std::string::npos || ParseUInt(w[i].substr(at + 1), quality));
            // Quality is read as u16 but stored as int, so -1 can mark "not given" without taking
            // a value away from the file.
            entry.quality = at == std::string::npos ? -1 : quality;
            script.entries.push_back(entry);
        }
        if (!ok) {
            return "bad value for 'script' (PARAM v1[@quality] v2 ...)";
        }
        s.scripts.push_back(script);
        return "";
    }

    // Changes the log of the current section. Row and note lines append, while channels replaces
    // the list; keys left out keep what Section or the LogDescription defaults gave.
    std::string LogEntry(LogDescription& l, const std::string& key, const std::string& v)
    {
        bool ok = true;
        if (key == "name") {
            l.name = Utf8ToUtf16(v);
        } else if (key == "site") {
            l.site = Utf8ToUtf16(v);
        } else if (key == "type") {
            ok = ParseUInt(v, l.logType) && l.logType >= 1 && l.logType <= 6;
        } else if (key == "status") {
            ok = ParseUInt(v, l.status) && l.status >= 10 && l.status <= 15;
        } else if (key == "interval") {
            ok = ParseUInt(v, l.intervalMs) && l.intervalMs > 0;
        } else if (key == "start") {
            ok = ParseTime(v, l.start);
        } else if (key == "channels") {
            ok = ParsePairs(v, l.channels);
        } else if (key == "generate") {
            // Only records how many rows are wanted; no rows are made here.
            ok = ParseUInt(v, l.generatedRows);
        } else if (key == "row") {
            std::vector<std::string> w = Words(v);
            RowDescription row;
            // The line is split at blanks and the time is its first word, so a date with a time of
            // day needs the T form, as in "2024-05-01T12:00:00Z 7.1 7.2". What follows is one
            // value per word.
            ok = !w.empty() && ParseTime(w[0], row.time);
            for (size_t i = 1; ok && i < w.size(); ++i) {
                float f = 0;
                ok = ParseFloat(w[i], f);
                row.values.push_back(f);
            }
            if (ok) {
                l.rows.push_back(row);
            }
        } else if (key == "note") {
            // The first blank ends the time and the rest is the text, inner blanks included. A
            // note without text has no blank, as the value is already trimmed, and is refused.
            size_t space = v.find(' ');
            NoteDescription n;
            ok = space != std::string::npos && ParseTime(v.substr(0, space), n.time);
            // With no blank the position becomes v.size(), which gives an empty string; passing
            // npos as the start would make substr throw.
            n.text = Utf8ToUtf16(Trim(v.substr(space == std::string::npos ? v.size() : space)));
            if (ok) {
                l.notes.push_back(n);
            }
        } else if (key == "guid") {
            ok = ParseGuid(v, l.logGuid);
        } else if (key == "site_guid") {
            ok = ParseGuid(v, l.siteGuid);
        } else if (key == "notes_size") {
            ok = ParseUInt(v, l.notesSize);
        } else if (key == "flags") {
            ok = ParseUInt(v, l.optionFlags);
        } else if (key == "config_version") {
            ok = ParseUInt(v, l.configVersion) && (l.configVersion == 1 || l.configVersion == 2);
        } else {
            return "unknown log key '" + key + "'";
        }
        return ok ? "" : "bad value for '" + key + "'";
    }

    // A reference to the caller's description, changed in place, so it has to outlive the parser.
    InstrumentDescription& m_desc;
    Kind m_kind = Kind::None;
    // These two flags record whether the defaults in the list have already been dropped, so that
    // happens once per run.
    bool m_sensorsGiven = false;
    bool m_logsGiven = false;
};

} // namespace

// Collects the hex digits and skips braces and dashes wherever they stand, so the form with or
// without them is accepted; blanks are not. There must be exactly 32 digits, and out is untouched
// on failure.
bool ParseGuid(const std::string& text, Guid& out)
{
    std::string hex;
    for (char c : text) {
        if (std::isxdigit(static_cast<unsigned char>(c))) {
            hex.push_back(c);
        } else if (c != '{' && c != '}' && c != '-') {
            return false;
        }
    }
    if (hex.size() != 32) {
        return false;
    }
    for (size_t i = 0; i < 16; ++i) {
        out[i] = static_cast<uint8_t>(std::strtoul(hex.substr(2 * i, 2).c_str(), nullptr, 16));
    }
    return true;
}

// Writes the braced 8-4-4-4-12 form in upper case, which ParseGuid reads back to the same bytes.
// It takes 38 characters and the terminator, so 40 is enough.
std::string FormatGuid(const Guid& g)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7], g[8], g[9], g[10], g[11], g[12], g[13],
                  g[14], g[15]);
    return buf;
}

// The generator is seeded once and shared by all calls without a lock, so calls must not overlap
// between threads.
Guid NewGuid()
{
    static std::mt19937_64 rng{std::random_device{}()};
    Guid g;
    for (auto& b : g) {
        b = static_cast<uint8_t>(rng());
    }
    // Marks the GUID as version 4 in the high half of byte 6 and as the standard variant in the
    // top two bits of byte 8: 0xAB becomes 0x4B, and 0xFF becomes 0xBF.
    g[6] = static_cast<uint8_t>((g[6] & 0x0F) | 0x40);
    g[8] = static_cast<uint8_t>((g[8] & 0x3F) | 0x80);
    return g;
}

// Builds the instrument from the model tables. Each call draws new GUIDs for the device and the
// demo log, so two default instruments of one type still differ.
InstrumentDescription InstrumentDescription::Defaults(uint16_t typeId)
{
    InstrumentDescription d;
    d.device.typeId = typeId;
    d.device.name = Utf8ToUtf16(std::string("Simulated ") + ModelName(typeId));
    d.device.guid = NewGuid();
    for (const DefaultSensor& s : DefaultSensorsOf(typeId)) {
        SensorDescription sd;
        sd.port = s.port;
        sd.sensorType = s.sensorType;
        sd.serial = 200000u + s.port;
        sd.lastFactoryCal = DeviceTime{1672531200, 0};
        sd.nextFactoryCal = DeviceTime{4102444800u, 0}; // 2100: never expired
        sd.lastUserCal = DeviceTime{1704067200, 0};
        for (const DefaultParameter& p : s.parameters) {
            ParameterDescription pd;
            pd.parameterId = p.parameterId;
            pd.unitId = p.unitId;
            pd.value = p.value;
            pd.unitsMask = SupportedUnitsMaskOf(p.parameterId);
            sd.parameters.push_back(pd);
        }
        d.sensors.push_back(sd);
    }
    // The demo log records the first sensor, so a model without default sensors gets no log.
    if (!d.sensors.empty()) {
        LogDescription log;
        log.fileNumber = 1;
        log.name = u"Demo log";
        log.site = d.device.site;
        log.logType = 1;
        log.status = 14;
        log.intervalMs = 60000;
        log.start = DeviceTime{1714521600, 0}; // 2024-05-01
        // One channel per parameter of that sensor. Parameter numbers count from 1, hence k + 1: a
        // sensor on port 1 with two parameters gives 1:1 and 1:2.
        for (size_t k = 0; k < d.sensors[0].parameters.size(); ++k) {
            log.channels.emplace_back(d.sensors[0].port, static_cast<uint16_t>(k + 1));
        }
        log.generatedRows = 24;
        log.logGuid = NewGuid();
        // Ten minutes after the start, which lies within the span of 24 rows at one-minute
        // intervals.
        log.notes.push_back({DeviceTime{1714521600 + 600, 0}, u"Demo note"});
        d.logs.push_back(log);
    }
    return d;
}

// Returns the first type key found in a device section and ignores type keys of sensors and logs.
// A bad value also gives 0 and no message here; the full parse reports it with its line number.
uint16_t PeekDeviceType(const std::string& text)
{
    std::istringstream in(text);
    std::string line;
    bool inDevice = false;
    while (std::getline(in, line)) {
        std::string t = Trim(line);
        if (!t.empty() && t[0] == '[') {
            inDevice = Lower(t) == "[device]";
            continue;
        }
        size_t eq = t.find('=');
        if (inDevice && eq != std::string::npos && Lower(Trim(t.substr(0, eq))) == "type") {
            uint16_t v = 0;
            return ParseUInt(Trim(t.substr(eq + 1)), v) ? v : 0;
        }
    }
    return 0;
}

bool ParseDescription(const std::string& text, InstrumentDescription& desc, std::string& error)
{
    Parser parser(desc);
    return parser.Run(text, error);
}

// On success desc is the model's defaults with the file applied. If the file cannot be opened desc
// stays as it was; after a parse error it holds the defaults and the lines before the fault.
bool LoadDescription(const std::string& path, InstrumentDescription& desc, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    uint16_t type = PeekDeviceType(text);
    // The type in desc on entry is the fallback for a file that names none. Everything else the
    // caller had set in desc is replaced here, and this must come before parsing, or the defaults
    // would wipe out the file's settings.
    desc = InstrumentDescription::Defaults(type ? type : desc.device.typeId);
    return ParseDescription(text, desc, error);
}

} // namespace velsim
