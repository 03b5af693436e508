/*
 * Loads key and value pairs from a text file into a list, then looks them up, changes them and
 * writes them back. LoadFile drives the loading: ReadLine takes bytes from a block that FillBuffer
 * refills, DecodeLine turns them into text, and ParseLine appends an entry. GetValue and SetValue
 * both search through FindNode, so they work on the first entry when a file repeats a key.
 * SaveFile writes from the list alone, so comments and blank lines of a loaded file are not
 * written back.
 */
#include "sitedb/CGenIniFileReader.h"

#include "foundation/IMessageSink.h"
#include "foundation/TextConversion.h"
#include "platform/AtomicFile.h"
#include "sitedb/AnsiCodePage.h"

#include <span>

namespace {

bool IsLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

// Files the program wrote are UTF-8; older ones are in the language's code page.
CWideString DecodeLine(const std::string& bytes)
{
    std::u16string wide = Utf8ToUtf16(bytes);
    // Bytes that come back unchanged from UTF-16 were valid UTF-8, which includes plain ASCII. The
    // test is made line by line, so one odd line does not change how the others are decoded.
    if (Utf16ToUtf8(wide) == bytes) {
        return CWideString(std::u16string_view(wide));
    }
    return DecodeAnsiText(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                          GetAnsiCodePage());
}

} // namespace

// A size of 0 would make FillBuffer read nothing and the file look empty; 2 is the smallest size
// that leaves room for one byte per line.
CGenIniFileReader::CGenIniFileReader(uint32_t bufferSize) : m_bufferSize(bufferSize < 2 ? 2 : bufferSize) {}

int CGenIniFileReader::LoadFile(const CWideString& path)
{
    m_file = std::ifstream(path.ToUtf8(), std::ios::binary);
    if (!m_file) {
        return -1;
    }
    DeleteAllNodes();
    ResetReadState();
    std::string line;
    while (ReadLine(line, m_bufferSize) != 0) {
        // The result is ignored on purpose of the loop: a comment line or a line without an entry
        // is dropped and loading goes on.
        ParseLine(DecodeLine(line));
    }
    m_file.close();
    ResetReadState();
    return 0;
}

void CGenIniFileReader::ResetReadState()
{
    m_buffer.clear();
    m_next = 0;
    m_lineCounter = 0;
}

bool CGenIniFileReader::FillBuffer()
{
    m_buffer.resize(m_bufferSize);
    m_file.read(m_buffer.data(), m_bufferSize);
    // The last block is usually short. A 10-byte file read in blocks of 8 gives 8, then 2, then 0
    // bytes, and the empty block signals the end.
    m_buffer.resize(static_cast<size_t>(m_file.gcount()));
    m_next = 0;
    return !m_buffer.empty();
}

uint32_t CGenIniFileReader::ReadLine(std::string& line, uint32_t maxLen)
{
    line.clear();
    for (;;) {
        if (m_next >= m_buffer.size() && !FillBuffer()) {
            // Bytes gathered before the file ended form a last line without a line end, which is
            // still returned; the next call then returns 0.
            if (line.empty()) {
                m_lineCounter = 0;
                return 0;
            }
            return ++m_lineCounter;
        }
        char c = m_buffer[m_next++];
        if (IsLineEnd(c)) {
            if (m_next < m_buffer.size() && IsLineEnd(m_buffer[m_next])) {
                ++m_next; // a pair of line-end bytes is one line end
            }
            if (!line.empty()) {
                return ++m_lineCounter;
            }
            ++m_lineCounter; // a blank line still counts
            continue;
        }
        line.push_back(c);
        // With maxLen 8 the line is handed back once it holds 7 bytes, and the next call goes on
        // with the byte after them as a new line.
        if (line.size() + 1 >= maxLen) {
            ++m_lineCounter;
            m_message = CWideString(u"m_pBuffer overflow in line %u (line length over %d chars)", m_lineCounter,
                                    static_cast<int>(maxLen));
            MessageBoxRequest request;
            request.text = m_message;
            request.caption = u"Warning !";
            request.style = kMessageBoxIconWarning;
            GetMessageSink().Show(request);
            return m_lineCounter;
        }
    }
}

int CGenIniFileReader::ParseLine(const CWideString& line)
{
    std::u16string text(line.View());
    size_t comment = text.find(u"//");
    if (comment != std::u16string::npos) {
        if (comment == 0) {
            return -1;
        }
        if (text.find(u'=') == std::u16string::npos) {
            return -2;
        }
        // The comment is cut before the split, so "a=b // c" gives the value "b", while "a // b=c"
        // loses its equals sign here and yields no entry.
        text.resize(comment);
    }
    size_t equals = text.find(u'=');
    if (equals == std::u16string::npos) {
        return -2;
    }
    // The first equals sign splits the line, so "a=b=c" gives the key "a" and the value "b=c".
    CNodeElement entry{CWideString(std::u16string_view(text).substr(0, equals)),
                       CWideString(std::u16string_view(text).substr(equals + 1))};
    entry.key.Trim();
    entry.value.Trim();
    m_entries.push_back(std::move(entry));
    return 0;
}

CGenIniFileReader::CNodeElement* CGenIniFileReader::FindNode(const CWideString& key)
{
    for (CNodeElement& entry : m_entries) {
        if (entry.key.CompareNoCase(key) == 0) {
            return &entry;
        }
    }
    return nullptr;
}

const CGenIniFileReader::CNodeElement* CGenIniFileReader::FindNode(const CWideString& key) const
{
    // The other overload changes nothing, so casting const away just lets both share one search.
    return const_cast<CGenIniFileReader*>(this)->FindNode(key);
}

int CGenIniFileReader::GetValue(const CWideString& key, CWideString& value) const
{
    value.SetEmpty();
    const CNodeElement* entry = FindNode(key);
    if (!entry) {
        return -1;
    }
    value = entry->value;
    return value.IsEmpty() ? -2 : 0;
}

int CGenIniFileReader::SetValue(const CWideString& key, const CWideString& value)
{
    if (CNodeElement* entry = FindNode(key)) {
        entry->value = value;
    } else {
        m_entries.push_back({key, value});
    }
    return 1;
}

int CGenIniFileReader::SaveFile(const CWideString& path) const
{
    std::string bytes;
    for (const CNodeElement& entry : m_entries) {
        bytes += entry.key.ToUtf8() + "=" + entry.value.ToUtf8() + "\r\n";
    }
    std::error_code error;
    return platform::WriteFileAtomically(path.ToUtf8(), bytes, error) ? 1 : 0;
}
