/*
 * Converts log settings, notes, data rows and directory entries to and from their byte layouts.
 * The fields carry no markers, so the order of the reads and writes is the format: a field added,
 * dropped or moved shifts everything behind it. ParseConfigBlock and BuildConfigBlock handle the
 * same layout from both sides and have to change together. The size functions repeat by hand what
 * BuildDataBlock writes, and so depend on it too.
 */
#include "LogBlocks.h"

namespace velsim {

namespace {

void WriteGuid(ByteWriter& w, const Guid& g)
{
    w.Raw(g.data(), g.size());
}

// A short read gives an all-zero GUID, so the caller has to ask the reader whether it failed.
Guid ReadGuid(ByteReader& r)
{
    Guid g{};
    Bytes b = r.Raw(16);
    if (b.size() == 16) {
        std::copy(b.begin(), b.end(), g.begin());
    }
    return g;
}

void WriteTime(ByteWriter& w, DeviceTime t)
{
    w.U32(t.seconds);
    w.U16(t.fraction);
}

DeviceTime ReadTime(ByteReader& r)
{
    DeviceTime t;
    t.seconds = r.U32();
    t.fraction = r.U16();
    return t;
}

// Folds only a to z, which is enough for the ASCII tag names it is given; other characters must
// match exactly.
bool SameNameIgnoringCase(const std::u16string& a, const char* b)
{
    size_t n = std::char_traits<char>::length(b);
    if (a.size() != n) {
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        char16_t x = a[i] >= u'a' && a[i] <= u'z' ? static_cast<char16_t>(a[i] - 32) : a[i];
        char y = b[i] >= 'a' && b[i] <= 'z' ? static_cast<char>(b[i] - 32) : b[i];
        if (x != static_cast<char16_t>(y)) {
            return false;
        }
    }
    return true;
}

} // namespace

// Reads front to back, with the log type deciding the shape of the schedule section. The settings
// are reset first and filled on the way, so after a false return they hold a partial result.
bool ParseConfigBlock(const Bytes& block, LogSettings& s, std::string& error)
{
    s = LogSettings();
    ByteReader r(block);
    s.formatVersion = r.U16();
    if (r.Failed() || (s.formatVersion != 1 && s.formatVersion != 2)) {
        error = "unsupported configuration version";
        return false;
    }
    s.name = r.FixedText(32);
    if (s.formatVersion == 2) {
        s.logGuid = ReadGuid(r);
    }
    s.notesSize = r.U16();
    s.optionFlags = r.U16();
    s.logType = r.U16();
    s.configMode = r.U16();
    s.start = ReadTime(r);
    if (s.logType < 1 || s.logType > 6) {
        error = "unknown log type";
        return false;
    }
    switch (s.logType) {
    case 1:
    case 3:
    case 5:
        s.durationS = r.U32();
        s.intervalMs = r.U32();
        break;
    case 2:
        s.durationS = r.U32();
        s.intervalMs = r.U32();
        r.Skip(4);
        break;
    case 4: {
        uint16_t count = r.U16();
        // In this mode the top bit is not part of the count: 0x8003 means 3 steps.
        if (s.configMode == 2) {
            count &= 0x7FFF;
        }
        if (count > 15) {
            error = "too many steps";
            return false;
        }
        s.durationS = 0;
        s.intervalMs = 0;
        uint32_t last = 0;
        for (uint16_t i = 0; i < count; ++i) {
            uint32_t duration = r.U32();
            uint32_t interval = r.U32();
            // Only the first step's interval is kept; the later ones are still read to reach the
            // channel section.
            if (i == 0) {
                s.intervalMs = interval;
            }
            s.durationS += duration;
            last = duration;
        }
        // A last step of zero length makes the whole duration zero: steps of 3600 s and 0 s give
        // 0, not 3600.
        if (count > 0 && last == 0) {
            s.durationS = 0;
        }
        break;
    }
    case 6: {
        s.durationS = r.U32();
        uint32_t sampleMs = r.U32();
        uint16_t samples = r.U16();
        r.Skip(6 + 12);
        // The interval covers a whole group of samples: 30 samples at 1000 ms give 30000 ms. A
        // count of zero is taken as one.
        s.intervalMs = sampleMs * (samples ? samples : 1);
        break;
    }
    }
    // Also catches a step log without steps, which leaves the interval at zero.
    if (s.intervalMs == 0) {
        s.intervalMs = 60000;
    }
    uint16_t channelVersion = r.U16();
    uint16_t channelCount = r.U16();
    if (r.Failed() || channelVersion != 1 || channelCount == 0 || channelCount > 32) {
        error = "bad channel section";
        return false;
    }
    for (uint16_t i = 0; i < channelCount; ++i) {
        uint16_t port = r.U16();
        uint16_t parameter = r.U16();
        s.channels.emplace_back(port, parameter);
    }
    if (r.Failed()) {
        error = "configuration block cut short";
        return false;
    }
    // The meta section is optional; a block may end right after its channels.
    if (r.Remaining() == 0) {
        return true;
    }
    uint16_t metaVersion = r.U16();
    // Tags of another meta version are left unread, and the settings gathered so far still count.
    if (metaVersion != 1) {
        return !r.Failed();
    }
    uint16_t tags = r.U16();
    for (uint16_t i = 0; i < tags && !r.Failed(); ++i) {
        std::u16string name = r.FixedText(32);
        uint16_t type = r.U16();
        uint16_t length = r.U16();
        // Indexed by the type code, so the range check must come before any use. Type 9 is the one
        // that takes its size from the length field.
        static const uint8_t widths[15] = {0, 1, 2, 2, 4, 4, 4, 8, 2, 0, 6, 4, 4, 16, 1};
        if (type < 1 || type > 14) {
            error = "bad meta tag type";
            return false;
        }
        if (type == 9) {
            // The length counts bytes and a UTF-16 unit has two, hence the halving.
            std::u16string text = r.Text(length / 2);
            if (SameNameIgnoringCase(name, "SiteName")) {
                s.siteName = text;
                s.hasSiteName = true;
            } else if (SameNameIgnoringCase(name, "SiteGUID")) {
                ParseGuid(Utf16ToUtf8(text), s.siteGuid);
            } else if (SameNameIgnoringCase(name, "LogGUID") && s.formatVersion == 1) {
                ParseGuid(Utf16ToUtf8(text), s.logGuid);
            }
        } else if (type == 13 && SameNameIgnoringCase(name, "SiteGUID")) {
            s.siteGuid = ReadGuid(r);
        } else {
            r.Skip(widths[type]);
        }
    }
    if (r.Failed()) {
        error = "meta section cut short";
        return false;
    }
    return true;
}

// Writes a schedule that ParseConfigBlock reads back to the same duration and interval for
// ordinary values, with the configuration mode fixed at 1.
Bytes BuildConfigBlock(const LogSettings& s, const std::vector<MetaTag>& tags)
{
    Bytes out;
    ByteWriter w(out);
    w.U16(s.formatVersion);
    w.FixedText(s.name, 32);
    if (s.formatVersion == 2) {
        WriteGuid(w, s.logGuid);
    }
    w.U16(s.notesSize);
    w.U16(s.optionFlags);
    w.U16(s.logType);
    w.U16(1);
    WriteTime(w, s.start);
    switch (s.logType) {
    case 2:
        w.U32(s.durationS);
        w.U32(s.intervalMs);
        w.U16(10);
        // An interval of 60000 ms gives 6 here, and one below 10000 ms gives 1 instead of 0.
        w.U16(static_cast<uint16_t>(s.intervalMs / 10000 ? s.intervalMs / 10000 : 1));
        break;
    case 4:
        // A step log goes out as a single step that carries the total duration and the one
        // interval held in the settings.
        w.U16(1);
        w.U32(s.durationS);
        w.U32(s.intervalMs);
        break;
    case 6:
        w.U32(s.durationS);
        w.U32(1000);
        // Samples are fixed at 1000 ms, so an interval of 30000 ms becomes 30 of them. The three
        // words and three floats that follow are the 18 bytes the parser skips.
        w.U16(static_cast<uint16_t>(s.intervalMs / 1000 ? s.intervalMs / 1000 : 1));
        w.U16(0);
        w.U16(0);
        w.U16(0);
        w.F32(0);
        w.F32(0);
        w.F32(0);
        break;
    default:
        w.U32(s.durationS);
        w.U32(s.intervalMs);
        break;
    }
    w.U16(1);
    w.U16(static_cast<uint16_t>(s.channels.size()));
    for (const auto& [port, parameter] : s.channels) {
        w.U16(port);
        w.U16(parameter);
    }
    w.U16(1);
    w.U16(static_cast<uint16_t>(tags.size()));
    for (const MetaTag& t : tags) {
        w.FixedText(t.name, 32);
        w.U16(t.typeCode);
        switch (t.typeCode) {
        case 3:
            w.U16(2);
            w.U16(static_cast<uint16_t>(t.number));
            break;
        case 5:
            w.U16(4);
            w.U32(t.number);
            break;
        case 6:
            w.U16(4);
            w.F32(t.real);
            break;
        default:
            // Every type without its own case is written as text, with the length in bytes.
            w.U16(static_cast<uint16_t>(t.text.size() * 2));
            w.Text(t.text);
            break;
        }
    }
    return out;
}

Bytes BuildNoteRecord(DeviceTime time, uint8_t noteType, const Bytes& body)
{
    Bytes out;
    ByteWriter w(out);
    // The length counts itself, 6 time bytes and the type byte: a 10-byte body gives 18. One byte
    // holds it only for bodies up to 247 bytes.
    w.U8(static_cast<uint8_t>(8 + body.size()));
    WriteTime(w, time);
    w.U8(noteType);
    w.Raw(body);
    return out;
}

// The time sits behind the length byte, in bytes 1 to 6; a shorter record gives a default time.
DeviceTime NoteRecordTime(const Bytes& record)
{
    if (record.size() < 7) {
        return DeviceTime();
    }
    return DeviceTime{GetU32(&record[1]), GetU16(&record[5])};
}

Bytes TextNoteBody(const std::u16string& text)
{
    Bytes out;
    ByteWriter w(out);
    w.U16(2);
    w.U8(0);
    w.U8(0);
    // With the 4 bytes written above, the longest text makes a body of 246 bytes and a record
    // length of 254.
    w.Text(text.substr(0, 121)); // a record holds at most 242 payload bytes
    return out;
}

// A row has 6 time bytes, then a 4-byte float and one more byte per channel: 3 channels take 21
// bytes.
size_t DataRowSize(size_t channels)
{
    return 6 + 5 * channels;
}

// The fixed part is 258 bytes, the channel count and row size add 4, and each channel header takes
// 10: 3 channels give 292.
size_t DataHeaderSize(size_t channels)
{
    return 258 + 4 + 10 * channels;
}

// Each call stores exactly m_channels values, which keeps rows evenly spaced: surplus values are
// dropped, and missing ones become 0.0 without the offset.
void DataRows::Add(DeviceTime time, const std::vector<float>& values, float offset)
{
    m_times.push_back(time);
    for (size_t c = 0; c < m_channels; ++c) {
        m_values.push_back(c < values.size() ? values[c] + offset : 0.0f);
    }
}

// Rows come out in the order of the selected indices, which must exist in rows. The channel list
// sets the columns, so it has to agree with the channels the rows were stored with.
Bytes BuildDataBlock(const SiteHeader& site, const std::vector<ChannelHeader>& channels, const DataRows& rows,
                     const std::vector<size_t>& selected)
{
    Bytes out;
    out.reserve(DataHeaderSize(channels.size()) + selected.size() * DataRowSize(channels.size()));
    ByteWriter w(out);
    w.U16(2);
    w.U16(site.deviceType);
    w.U32(site.deviceSerial);
    w.FixedText(site.deviceName, 32);
    w.U16(0);
    w.FixedText(site.siteName, 32);
    WriteGuid(w, site.logGuid);
    w.F64(site.latitude);
    w.F64(site.longitude);
    w.F64(site.altitude);
    w.FixedText(site.logName, 32);
    WriteGuid(w, site.siteGuid);
    w.U16(static_cast<uint16_t>(channels.size()));
    w.U16(static_cast<uint16_t>(DataRowSize(channels.size())));
    for (const ChannelHeader& c : channels) {
        w.U16(c.sensorType);
        w.U32(c.sensorSerial);
        w.U16(c.parameterId);
        w.U16(c.unitId);
    }
    for (size_t row : selected) {
        WriteTime(w, rows.Time(row));
        for (size_t c = 0; c < channels.size(); ++c) {
            w.F32(rows.Value(row, c));
            w.U8(0);
        }
    }
    return out;
}

// From version 2 on, a record starts with a version word and holds two GUIDs, 34 bytes more than
// before: 224 instead of 190.
Bytes EncodeDirectoryRecord(const DirectoryEntry& e, uint16_t version)
{
    Bytes out;
    ByteWriter w(out);
    if (version >= 2) {
        w.U16(2);
    }
    w.U16(e.fileNumber);
    w.U16(e.status);
    w.FixedText(e.logName, 32);
    if (version >= 2) {
        WriteGuid(w, e.logGuid);
    }
    w.U16(e.logType);
    w.U32(e.usedSize);
    w.U16(e.noteSize);
    w.U32(e.maxRecords);
    w.U32(e.usedRecords);
    WriteTime(w, e.start);
    WriteTime(w, e.dataStop);
    WriteTime(w, e.scheduledStop);
    w.FixedText(e.siteName, 32);
    if (version >= 2) {
        WriteGuid(w, e.siteGuid);
    }
    w.F64(e.latitude);
    w.F64(e.longitude);
    w.F64(e.altitude);
    return out;
}

// The file is a 4-byte head followed by equal-sized records, so two version 2 entries take 452
// bytes.
Bytes BuildDirectoryFile(const std::vector<DirectoryEntry>& entries, uint16_t version)
{
    Bytes out;
    ByteWriter w(out);
    w.U16(version);
    w.U16(static_cast<uint16_t>(entries.size()));
    for (const DirectoryEntry& e : entries) {
        w.Raw(EncodeDirectoryRecord(e, version));
    }
    return out;
}

} // namespace velsim
