#pragma once
// A flat file of key=value lines without sections, such as "DeviceParams.ini" with the display units.
// Keys compare without regard to case; "//" starts a comment; lines end with CR, LF or any pair of them.
// One instance serves one load (and perhaps one save) on one thread.

#include "foundation/CWideString.h"

#include <cstdint>
#include <fstream>
#include <list>
#include <string>

class CGenIniFileReader
{
public:
    // Lines are read in blocks of bufferSize bytes; a line may hold bufferSize - 1 bytes.
    explicit CGenIniFileReader(uint32_t bufferSize);
    virtual ~CGenIniFileReader() = default;

    // 0 loaded, -1 when the file cannot be opened (the entries are then kept).
    int LoadFile(const CWideString& path);
    // 0 found with a value, -2 found but empty, -1 not found; value is emptied first.
    int GetValue(const CWideString& key, CWideString& value) const;
    // Replaces the first entry of the key or appends one; always 1.
    int SetValue(const CWideString& key, const CWideString& value);
    // Writes every entry as "key=value\r\n" in list order: 1 written, 0 when the file cannot be written.
    int SaveFile(const CWideString& path) const;

    // The line counter when a line was read into line (at most maxLen - 1 bytes), 0 at the end.
    uint32_t ReadLine(std::string& line, uint32_t maxLen);
    // 0 entry added, -1 comment line, -2 no entry.
    int ParseLine(const CWideString& line);
    void DeleteAllNodes() { m_entries.clear(); }

private:
    struct CNodeElement
    {
        CWideString key;
        CWideString value;
    };

    CNodeElement* FindNode(const CWideString& key);
    const CNodeElement* FindNode(const CWideString& key) const;
    bool FillBuffer();
    void ResetReadState();

    CWideString m_message; // the last warning text
    uint32_t m_bufferSize;
    std::string m_buffer;  // the current block
    size_t m_next = 0;     // next byte of the block
    uint32_t m_lineCounter = 0;
    std::ifstream m_file;
    std::list<CNodeElement> m_entries;
};
