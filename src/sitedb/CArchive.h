#pragma once
// A serialisation archive over one whole file in memory: little-endian scalars with no padding,
// archive strings, counts and object references with class descriptions, as the stored files of the
// site database, the connection list, graph settings and wizard state are laid out.
//
// Loading never trusts the input: every length and count is checked against the bytes left and a
// maximum before anything is allocated, a class index must name a class already read, an object may
// not refer back to one already read, and references nest only a few levels. Every violation throws
// CArchiveException; the file functions (ArchiveFile.h) catch it, nothing else should need to.

#include "foundation/CWideString.h"
#include "sitedb/CObject.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

class CArchiveException : public std::exception
{
public:
    enum class Cause
    {
        EndOfFile,       // the input ended before a value was complete
        BadClass,        // a class name that no class answers to, or a class the field does not take
        BadSchema,       // a fixed-schema class found another number, or a record version it refuses
        BadIndex,        // a reference to a class or object that was not read before
        BoundExceeded,   // a length, count or nesting depth above its limit
        InvalidArgument, // a value the record cannot hold
        NoProtection,    // a secret could not be protected for storing
    };

    CArchiveException(Cause cause, std::string what) : m_cause(cause), m_what(std::move(what)) {}
    Cause GetCause() const { return m_cause; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    Cause m_cause;
    std::string m_what;
};

class CArchive
{
public:
    // Reference nesting and collection sizes that no stored file of the program comes near.
    static constexpr int kMaxReferenceDepth = 8;
    static constexpr uint32_t kMaxCollectionCount = 1u << 20;

    // A storing archive; fileName is the name part of the file the bytes are meant for.
    explicit CArchive(std::u16string fileName = {});
    // A loading archive over bytes that must outlive it.
    CArchive(std::span<const uint8_t> bytes, std::u16string fileName = {});
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsStoring() const { return m_storing; }
    bool IsLoading() const { return !m_storing; }
    const std::u16string& GetFileName() const { return m_fileName; }
    // What has been stored so far.
    const std::vector<uint8_t>& GetStoredBytes() const { return m_out; }
    std::size_t GetRemaining() const { return m_in.size() - m_position; }

    void WriteByte(uint8_t value);
    void WriteWord(uint16_t value);
    void WriteDWord(uint32_t value);
    void WriteLong(int32_t value) { WriteDWord(static_cast<uint32_t>(value)); }
    void WriteFloat(float value);
    void WriteDouble(double value);

    uint8_t ReadByte();
    uint16_t ReadWord();
    uint32_t ReadDWord();
    int32_t ReadLong() { return static_cast<int32_t>(ReadDWord()); }
    float ReadFloat();
    double ReadDouble();
    std::span<const uint8_t> ReadBytes(std::size_t n);

    // Archive strings: always stored as UTF-16 with the Unicode marker; read in either form, the
    // single-byte one decoded with the code page of the program's language (AnsiCodePage.h).
    void WriteString(const CWideString& text);
    CWideString ReadString();

    // Collection counts: a WORD below 0xFFFF, else 0xFFFF and a DWORD. Reading checks the count
    // against maxCount and against the bytes left, at least minBytesEach per element.
    void WriteCount(uint32_t count);
    uint32_t ReadCount(std::size_t minBytesEach, uint32_t maxCount = kMaxCollectionCount);

    // Object references: null, a new class with its description, or a known class by index, each
    // followed by the object's own fields.
    void WriteObject(CObject* object);
    // Reads one reference whose class must be one of accepted; null for a null reference.
    std::unique_ptr<CObject> ReadObject(std::initializer_list<const CRuntimeClass*> accepted);

    // Throws BoundExceeded unless n bytes are left.
    void Require(std::size_t n, const char* what);

private:
    const CRuntimeClass& ReadClassReference(uint32_t tag);
    const CRuntimeClass& ReadNewClass();
    void Put(const void* bytes, std::size_t n);
    [[noreturn]] static void ThrowEndOfFile();
    template <class T> T Take()
    {
        if (sizeof(T) > GetRemaining()) {
            ThrowEndOfFile();
        }
        T value;
        std::memcpy(&value, m_in.data() + m_position, sizeof(T));
        m_position += sizeof(T);
        return value;
    }

    bool m_storing;
    std::u16string m_fileName;

    std::vector<uint8_t> m_out;
    std::unordered_map<const CRuntimeClass*, uint32_t> m_storedClasses;

    std::span<const uint8_t> m_in;
    std::size_t m_position = 0;
    // Load numbering: the class of each index, or null for an index taken by an object.
    std::vector<const CRuntimeClass*> m_loadedEntries;

    uint32_t m_ansiCodePage = 0; // not yet known
    uint32_t m_nextIndex = 1;
    int m_depth = 0;
};

// Reads an archive string in either of its forms.
inline void ReadArchiveString(CArchive& archive, CWideString& text)
{
    text = archive.ReadString();
}

// The element type of an object array: the null references a file holds stay in their places.
template <class T> using ObjectArray = std::vector<std::unique_ptr<T>>;

// Stores count and references, or reads them appending to items; every element must be of one of
// the accepted classes, each of which must be a T.
template <class T>
void SerializeObjectArray(CArchive& archive, ObjectArray<T>& items,
                          std::initializer_list<const CRuntimeClass*> accepted,
                          uint32_t maxCount = CArchive::kMaxCollectionCount)
{
    if (archive.IsStoring()) {
        archive.WriteCount(static_cast<uint32_t>(items.size()));
        for (auto& item : items) {
            archive.WriteObject(item.get());
        }
        return;
    }
    const uint32_t count = archive.ReadCount(2, maxCount);
    items.reserve(items.size() + count);
    for (uint32_t i = 0; i < count; ++i) {
        std::unique_ptr<CObject> object = archive.ReadObject(accepted);
        T* element = dynamic_cast<T*>(object.get());
        if (object && !element) {
            throw CArchiveException(CArchiveException::Cause::BadClass, "element of another kind");
        }
        object.release();
        items.emplace_back(element);
    }
}

// Deep copies of the elements; null references stay null.
template <class T> ObjectArray<T> CopyObjectArray(const ObjectArray<T>& items)
{
    ObjectArray<T> copy;
    copy.reserve(items.size());
    for (const auto& item : items) {
        copy.push_back(item ? std::make_unique<T>(*item) : nullptr);
    }
    return copy;
}

// A list of texts: count, then each text.
void SerializeStringArray(CArchive& archive, std::vector<CWideString>& texts);
