/*
 * Turns a text log into three binary blocks in one forward pass. ReadTaggedTextLog checks the
 * path, opens the file and asks a TaggedTextFile for one section after another. The reading
 * methods share a single file position, so they must be called in the order in which the parts
 * stand in the file. The first step that fails ends the load with the code of that part, and
 * blocks already filled are emptied again.
 */
#include "logfile/TaggedTextLog.h"

#include "foundation/Paths.h"
#include "logfile/LogFileResults.h"
#include "platform/HexDigit.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

namespace {

// Lines that the reader examines are shorter than this.
constexpr size_t kLineLimit = 100;

struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};

class TaggedTextFile
{
public:
    explicit TaggedTextFile(std::FILE* file) : m_file(file)
    {
        // Each byte takes two hexadecimal digits, so no block is larger than half the file.
        if (std::fseek(file, 0, SEEK_END) == 0) {
            const long size = std::ftell(file);
            // An empty file, or a size that cannot be had, leaves the limit at 0, and ReadBytes
            // then refuses any block with a size above 0.
            m_maxBlockSize = size > 0 ? static_cast<uint64_t>(size) / 2 : 0;
        }
        std::rewind(file);
    }

    // The next line without its end. False for a line that reaches the limit without an end; at the
    // end of the file the line holds whatever was left, possibly nothing.
    bool ReadLine(std::string& line)
    {
        line.clear();
        for (;;) {
            const int c = std::fgetc(m_file.get());
            if (c == EOF) {
                // Also set when the last line has text but no line end, so callers look at the
                // line first and at m_atEnd afterwards.
                m_atEnd = true;
                return true;
            }
            if (c == '\n') {
                return true;
            }
            if (c == '\r') {
                // One character is read ahead to take CR LF as a single end; anything else goes
                // back, so CR CR gives an empty second line.
                const int next = std::fgetc(m_file.get());
                if (next != '\n' && next != EOF) {
                    std::ungetc(next, m_file.get());
                }
                return true;
            }
            // A line may hold 99 characters; one more that is not a line end fails.
            if (line.size() + 1 >= kLineLimit) {
                return false;
            }
            line.push_back(static_cast<char>(c));
        }
    }

    // Reads lines until one holds the tag; false when the file ends first.
    bool SkipToTag(std::string_view tag)
    {
        std::string line;
        for (;;) {
            if (!ReadLine(line)) {
                return false;
            }
            if (line.find(tag) != std::string::npos) {
                return true;
            }
            // Tested after the search, so a tag on an unterminated last line still counts. Without
            // this test the loop would never end, as each further read gives an empty line.
            if (m_atEnd) {
                return false;
            }
        }
    }

    bool LineHasTag(std::string_view tag)
    {
        std::string line;
        return ReadLine(line) && line.find(tag) != std::string::npos;
    }

    // "<Hdr>", any white space, "Version=" number "," "Size=" number; the rest is not examined.
    bool ReadHeaderLine(int64_t& size)
    {
        std::string line;
        if (!ReadLine(line)) {
            return false;
        }
        std::string_view rest(line);
        if (!Literal(rest, "<Hdr>")) {
            return false;
        }
        SkipSpace(rest);
        // The version must be a number but is not compared with anything.
        int64_t version = 0;
        return Literal(rest, "Version=") && Number(rest, version) && Literal(rest, ",") &&
               Literal(rest, "Size=") && Number(rest, size);
    }

    bool ReadBytes(int64_t size, CByteBuffer& block)
    {
        // Without content no <Bytes> line is expected, and the next line read belongs to the
        // caller.
        if (size <= 0) {
            return true;
        }
        // The limit is checked before SetSize, so a header cannot ask for more memory than the
        // file could fill.
        if (static_cast<uint64_t>(size) > m_maxBlockSize || !block.SetSize(static_cast<uint32_t>(size))) {
            return false;
        }
        if (!LineHasTag("<Bytes>")) {
            return false;
        }
        const uint32_t wanted = static_cast<uint32_t>(size);
        std::string line;
        // Room for 50 bytes; the longest even line, 98 characters, gives 49.
        uint8_t bytes[kLineLimit / 2];
        while (block.GetLength() < wanted) {
            if (!ReadLine(line)) {
                return false;
            }
            if (line.empty()) {
                if (m_atEnd) {
                    return false;
                }
                continue;
            }
            // A pair may not be split across two lines.
            if (line.size() % 2 != 0) {
                return false;
            }
            const size_t count = line.size() / 2;
            for (size_t i = 0; i < count; ++i) {
                uint32_t byte = 0;
                if (!platform::ParseHexDigits(line.data() + 2 * i, 2, byte)) {
                    return false;
                }
                bytes[i] = static_cast<uint8_t>(byte);
            }
            // A line must not run past the declared size: with 4 wanted and 3 held, a line of two
            // pairs fails. The subtraction cannot wrap, because the loop runs only while the
            // length is below wanted.
            if (count > wanted - block.GetLength() || !block.Append(bytes, static_cast<uint32_t>(count))) {
                return false;
            }
        }
        // The closing tag must be on the very next line; not even a blank line may come between.
        return LineHasTag("</Bytes>");
    }

    bool ReadSection(std::string_view startTag, std::string_view endTag, int64_t& size, CByteBuffer& block)
    {
        return SkipToTag(startTag) && ReadHeaderLine(size) && ReadBytes(size, block) && SkipToTag(endTag);
    }

private:
    // Consumes the text only when it matches, so a failed match leaves rest unchanged.
    static bool Literal(std::string_view& rest, std::string_view text)
    {
        if (rest.substr(0, text.size()) != text) {
            return false;
        }
        rest.remove_prefix(text.size());
        return true;
    }

    static bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

    static void SkipSpace(std::string_view& rest)
    {
        while (!rest.empty() && IsSpace(rest.front())) {
            rest.remove_prefix(1);
        }
    }

    // A decimal number after optional white space and sign, as the header scan takes it; very large
    // values saturate, which no size check lets pass.
    static bool Number(std::string_view& rest, int64_t& value)
    {
        SkipSpace(rest);
        bool negative = false;
        if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
            negative = rest.front() == '-';
            rest.remove_prefix(1);
        }
        if (rest.empty() || rest.front() < '0' || rest.front() > '9') {
            return false;
        }
        // Below the cap, value * 10 + 9 still fits in 64 bits; from the cap on, further digits
        // just hold the value there.
        constexpr int64_t kCap = std::numeric_limits<int64_t>::max() / 10 - 10;
        value = 0;
        while (!rest.empty() && rest.front() >= '0' && rest.front() <= '9') {
            value = value < kCap ? value * 10 + (rest.front() - '0') : kCap;
            rest.remove_prefix(1);
        }
        if (negative) {
            value = -value;
        }
        return true;
    }

    std::unique_ptr<std::FILE, FileCloser> m_file;
    uint64_t m_maxBlockSize = 0;
    bool m_atEnd = false;
};

} // namespace

uint32_t ReadTaggedTextLog(const CWideString& path, CByteBuffer& configuration, CByteBuffer& notes,
                           CByteBuffer& data)
{
    // Emptied before the first check, so the early returns below also leave nothing from a former
    // load.
    configuration.Free();
    notes.Free();
    data.Free();
    if (path.IsNull()) {
        return kNullArgument;
    }
    if (path.IsEmpty()) {
        return kLogInvalidPath;
    }
    if (!FileExists(path)) {
        return kLogFileMissing;
    }
    std::FILE* handle = std::fopen(path.ToUtf8().c_str(), "rb");
    if (!handle) {
        return kLogOpenFailed;
    }
    // Owns the handle from here on and closes it on each return.
    TaggedTextFile file(handle);
    auto fail = [&](uint32_t code) {
        configuration.Free();
        notes.Free();
        data.Free();
        return code;
    };
    int64_t totalSize = 0;
    if (!file.LineHasTag("<TarnixLogFile>") || !file.ReadHeaderLine(totalSize)) {
        return fail(kLogBadHeader);
    }
    int64_t configurationSize = 0;
    // A configuration of size 0 passes ReadSection, hence the extra test; notes and data may be
    // empty.
    if (!file.ReadSection("<Configuration>", "</Configuration>", configurationSize, configuration) ||
        configuration.IsEmpty()) {
        return fail(kLogBadConfiguration);
    }
    int64_t notesSize = 0;
    if (!file.ReadSection("<Notes>", "</Notes>", notesSize, notes)) {
        return fail(kLogBadNotes);
    }
    int64_t dataSize = 0;
    if (!file.ReadSection("<LogData>", "</LogData>", dataSize, data)) {
        return fail(kLogBadData);
    }
    // No lines are skipped here: the marker must directly follow the line with </LogData>.
    if (!file.LineHasTag("</TarnixLogFile>")) {
        return fail(kLogNoEndMarker);
    }
    // Adds the bytes really decoded, in 64 bits so that three 32-bit lengths cannot overflow: 100,
    // 0 and 50 need a header size of 150.
    const uint64_t sum =
        static_cast<uint64_t>(configuration.GetLength()) + notes.GetLength() + data.GetLength();
    if (totalSize < 0 || sum != static_cast<uint64_t>(totalSize)) {
        return fail(kLogBadSize);
    }
    return kResultOk;
}
