#pragma once
// Reads a ".vml" log container (layout in LogFileWriter.h): the header, the configuration block
// whole, the notes and data blocks in chunks of the caller's size, each read from the file only when
// asked for, and the data block at any position. A file that is not a container is read as a
// tagged-text log (TaggedTextLog.h), whose three blocks are then served the same way from memory.
//
// Data positions are file positions in container form and offsets into the block in tagged-text
// form; GetDataStart gives the origin for either. Every length taken from the file is checked
// against the file's size before anything is reserved. The operations lock the reader, and
// ReadDataAt does not touch the shared read position, so copies of a log in cursor mode may share
// one reader across threads.

#include "foundation/CByteBuffer.h"
#include "foundation/CWideString.h"

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <shared_mutex>

class LogFileReader
{
public:
    LogFileReader() = default;
    ~LogFileReader();
    LogFileReader(const LogFileReader&) = delete;
    LogFileReader& operator=(const LogFileReader&) = delete;

    // kNullArgument for a null path, 0x81020001 for an empty one, kFailure when a file is open
    // already, 0x81020004 (and one error-log line) when the file cannot be opened; then the header's
    // 0, kLogBadSize for a container whose sections run past the end of the file, or else the result
    // of reading the file as a tagged-text log (0x81020005 for neither form).
    uint32_t Open(const CWideString& path);
    // 0; kLogBadSize when a section runs past the end of the file; kFailure when no file is open or
    // the header cannot be read as a container header.
    uint32_t ReadHeader();

    // The whole configuration block; empty and 0 when there is none. kFailure when no file is open
    // or the block cannot be read whole.
    uint32_t GetConfiguration(CByteBuffer& out);
    // The next n bytes of the notes; n = 0 gives nothing and 0. kFailure, with the read position
    // kept, when there are no notes or the request passes the end of the block.
    uint32_t ReadNotes(uint32_t n, CByteBuffer& out);
    // The next n bytes of the data; nothing and 0 for n = 0 or no data. kFailure, with the read
    // position kept, when the request passes the end of the block.
    uint32_t ReadData(uint32_t n, CByteBuffer& out);
    // The same into the caller's memory of at least n bytes (a loader reading the block in pieces
    // into one buffer of its own); kNullArgument for null memory with n above 0.
    uint32_t ReadData(uint32_t n, uint8_t* bytes);
    // n data bytes from the position, leaving the read position alone; the same checks as ReadData.
    uint32_t ReadDataAt(uint64_t position, uint32_t n, CByteBuffer& out);
    // The same into the caller's memory of at least n bytes (threads of one load each reading their own
    // rows); kNullArgument for null memory with n above 0. The file is read outside the reader's lock,
    // so several threads read at once; Close waits for such reads.
    uint32_t ReadDataAt(uint64_t position, uint32_t n, uint8_t* bytes);
    // Accepts GetDataStart() to GetDataStart() + GetDataSize(); false, position kept, otherwise.
    bool SeekData(uint64_t position);

    CWideString GetCreatorUserName() const;
    CWideString GetCreatorComputerName() const;
    uint64_t GetCreationTime() const; // FILETIME
    uint32_t GetLastOsError() const;  // Win32 error number of the last failed file operation
    bool IsTaggedText() const;
    uint32_t GetConfigurationSize() const;
    uint32_t GetNotesSize() const;
    uint32_t GetDataSize() const;
    uint64_t GetDataStart() const; // 0 in tagged-text form
    uint64_t GetDataReadPosition() const;

    // Closes the file, frees names and buffers, zeroes the rest.
    void Close();

private:
    struct Section
    {
        uint64_t position = 0; // of the framing; 0 = absent
        uint64_t start = 0;    // of the first block byte
        uint64_t next = 0;     // read position (notes and data)
        uint32_t size = 0;
    };

    uint32_t ReadHeaderLocked();
    // Whether the n bytes from the position lie inside the section's block.
    static bool Holds(const Section& section, uint64_t position, uint64_t n);
    void CloseLocked();
    void KeepOsError();
    bool ReadAt(uint64_t position, void* bytes, uint64_t n);
    uint32_t ReadChunk(Section& section, const CByteBuffer& memory, uint64_t position, uint32_t n,
                       CByteBuffer& out);
    uint32_t ReadChunkInto(const Section& section, const CByteBuffer& memory, uint64_t position, uint32_t n,
                           uint8_t* bytes);
    bool ReadBlock(uint64_t position, uint32_t n, CByteBuffer& out);

    mutable std::mutex m_lock;
    // Held shared by a read outside m_lock, alone by Close: the file stays open while it is read.
    // Taken before m_lock.
    std::shared_mutex m_openFile;
    uint32_t m_lastOsError = 0;
    CWideString m_userName;
    CWideString m_computerName;
    uint64_t m_creationTime = 0;
    Section m_configuration;
    Section m_notes;
    Section m_data;
    std::FILE* m_file = nullptr;
    uint64_t m_fileSize = 0;
    bool m_taggedText = false;
    CByteBuffer m_configurationBlock;
    CByteBuffer m_notesBlock;
    CByteBuffer m_dataBlock;
};
