/*
 * Turns records into a little-endian byte stream and back. A storing archive appends to m_out
 * through Put, while a loading one walks m_in with m_position and throws once a value would pass
 * its end. Objects serialise themselves into the same archive, so fields must be read in exactly
 * the order they were written. WriteObject and ReadObject number classes and objects from one
 * counter, m_nextIndex, and both sides must advance it at the same points or later class
 * references resolve wrongly.
 */
#include "sitedb/CArchive.h"

#include "sitedb/AnsiCodePage.h"
#include "sitedb/ClassRegistry.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

namespace {

using Cause = CArchiveException::Cause;

// Reference tags.
constexpr uint16_t kNullTag = 0;
constexpr uint16_t kNewClassTag = 0xFFFF;
constexpr uint16_t kClassTag = 0x8000;
// Announces a DWORD reference. It is also the first index the word form cannot hold, because
// 0x8000 | 0x7FFF would equal kNewClassTag.
constexpr uint16_t kBigObjectTag = 0x7FFF;
constexpr uint32_t kBigClassTag = 0x80000000;

// String lengths.
constexpr uint8_t kByteLengthEscape = 0xFF;
constexpr uint16_t kUnicodeMarker = 0xFFFE;
constexpr uint16_t kWordLengthEscape = 0xFFFF;

// Class names are short identifiers.
constexpr uint16_t kMaxClassNameLength = 64;

} // namespace

// m_in stays empty here, so reading a scalar from a storing archive throws EndOfFile.
CArchive::CArchive(std::u16string fileName) : m_storing(true), m_fileName(std::move(fileName)) {}

CArchive::CArchive(std::span<const uint8_t> bytes, std::u16string fileName)
    : m_storing(false), m_fileName(std::move(fileName)), m_in(bytes)
{
}

void CArchive::ThrowEndOfFile()
{
    throw CArchiveException(Cause::EndOfFile, "unexpected end of file");
}

void CArchive::Put(const void* bytes, std::size_t n)
{
    const auto* p = static_cast<const uint8_t*>(bytes);
    m_out.insert(m_out.end(), p, p + n);
}

void CArchive::Require(std::size_t n, const char* what)
{
    if (n > GetRemaining()) {
        throw CArchiveException(Cause::BoundExceeded, std::string(what) + " longer than the bytes left");
    }
}

// The scalars are stored little-endian, which is also the byte order of the machines we build for.
static_assert(std::endian::native == std::endian::little);

void CArchive::WriteByte(uint8_t value)
{
    Put(&value, 1);
}
void CArchive::WriteWord(uint16_t value)
{
    Put(&value, 2);
}
void CArchive::WriteDWord(uint32_t value)
{
    Put(&value, 4);
}
void CArchive::WriteFloat(float value)
{
    Put(&value, 4);
}
void CArchive::WriteDouble(double value)
{
    Put(&value, 8);
}

uint8_t CArchive::ReadByte()
{
    return Take<uint8_t>();
}

uint16_t CArchive::ReadWord()
{
    return Take<uint16_t>();
}

uint32_t CArchive::ReadDWord()
{
    return Take<uint32_t>();
}

float CArchive::ReadFloat()
{
    return Take<float>();
}

double CArchive::ReadDouble()
{
    return Take<double>();
}

std::span<const uint8_t> CArchive::ReadBytes(std::size_t n)
{
    // Comparing with the bytes left, instead of adding n to m_position, keeps a huge n from
    // wrapping around.
    if (n > GetRemaining()) {
        ThrowEndOfFile();
    }
    std::span<const uint8_t> bytes = m_in.subspan(m_position, n);
    m_position += n;
    return bytes;
}

void CArchive::WriteString(const CWideString& text)
{
    const std::u16string_view units = text.View();
    const std::size_t length = units.size();
    // Two units are stored as FF FE FF 02 and four text bytes; 300 units as FF FE FF FF 2C 01 and
    // 600 text bytes.
    WriteByte(kByteLengthEscape);
    WriteWord(kUnicodeMarker);
    if (length < kByteLengthEscape) {
        WriteByte(static_cast<uint8_t>(length));
    } else {
        WriteByte(kByteLengthEscape);
        // 0xFFFE itself already goes to the DWORD form, so the marker value is never written as a
        // length.
        if (length < kUnicodeMarker) {
            WriteWord(static_cast<uint16_t>(length));
        } else {
            WriteWord(kWordLengthEscape);
            WriteDWord(static_cast<uint32_t>(length));
        }
    }
    for (char16_t unit : units) {
        WriteWord(static_cast<uint16_t>(unit));
    }
}

CWideString CArchive::ReadString()
{
    bool unicode = false;
    // Held in 64 bits so that doubling a DWORD length for UTF-16 cannot overflow: 0x80000000 units
    // become 0x100000000 bytes.
    uint64_t length = ReadByte();
    if (length == kByteLengthEscape) {
        length = ReadWord();
        // A word other than the marker is already the length of a single-byte text, or the escape
        // to a DWORD.
        if (length == kUnicodeMarker) {
            unicode = true;
            length = ReadByte();
            if (length == kByteLengthEscape) {
                length = ReadWord();
            }
        }
        // Stands outside the marker branch because both forms escape to a DWORD in the same way.
        if (length == kWordLengthEscape) {
            length = ReadDWord();
        }
    }
    const uint64_t byteCount = unicode ? length * 2 : length;
    // Must come before the buffer below is allocated, since the length is whatever the file
    // claims.
    if (byteCount > GetRemaining()) {
        throw CArchiveException(Cause::BoundExceeded, "text longer than the bytes left");
    }
    std::span<const uint8_t> bytes = ReadBytes(static_cast<std::size_t>(byteCount));
    if (!unicode) {
        if (m_ansiCodePage == 0) {
            m_ansiCodePage = GetAnsiCodePage(); // once per file: it reads the settings
        }
        return DecodeAnsiText(bytes, m_ansiCodePage);
    }
    std::u16string units(static_cast<std::size_t>(length), u'\0');
    // Copied bytewise because the text may start at an odd offset in the input.
    std::memcpy(units.data(), bytes.data(), bytes.size());
    return CWideString(std::u16string_view(units));
}

void CArchive::WriteCount(uint32_t count)
{
    // 65534 is stored as FE FF, but 65535 equals the escape and becomes FF FF FF FF 00 00.
    if (count < kWordLengthEscape) {
        WriteWord(static_cast<uint16_t>(count));
    } else {
        WriteWord(kWordLengthEscape);
        WriteDWord(count);
    }
}

uint32_t CArchive::ReadCount(std::size_t minBytesEach, uint32_t maxCount)
{
    uint32_t count = ReadWord();
    if (count == kWordLengthEscape) {
        count = ReadDWord();
    }
    if (count > maxCount) {
        throw CArchiveException(Cause::BoundExceeded, "collection count above its limit");
    }
    // Callers reserve memory by this count, so it has to be plausible first: 1000 elements of at
    // least 2 bytes need 2000 bytes left. The product is formed in 64 bits.
    if (static_cast<uint64_t>(count) * minBytesEach > GetRemaining()) {
        throw CArchiveException(Cause::BoundExceeded, "collection count above the bytes left");
    }
    return count;
}

void CArchive::WriteObject(CObject* object)
{
    if (!object) {
        // A null reference takes no index, on either side.
        WriteWord(kNullTag);
        return;
    }
    const CRuntimeClass& runtimeClass = object->GetRuntimeClass();
    // Classes are looked up by the address of their descriptor, so a class must hand out the same
    // descriptor each time.
    const auto known = m_storedClasses.find(&runtimeClass);
    if (known == m_storedClasses.end()) {
        WriteWord(kNewClassTag);
        WriteWord(runtimeClass.schema);
        const std::string_view name(runtimeClass.className);
        WriteWord(static_cast<uint16_t>(name.size()));
        Put(name.data(), name.size());
        // The class takes its index before the object does. The first object stored gives its
        // class 1 and itself 2; a second of that class is tagged 0x8001 and takes 3.
        m_storedClasses.emplace(&runtimeClass, m_nextIndex++);
    } else if (known->second < kBigObjectTag) {
        WriteWord(static_cast<uint16_t>(kClassTag | known->second));
    } else {
        WriteWord(kBigObjectTag);
        WriteDWord(kBigClassTag | known->second);
    }
    ++m_nextIndex; // the object's own index; nothing is ever written twice
    // Comes after the increment, so objects nested in this one get higher indexes, as ReadObject
    // expects.
    object->Serialize(*this);
}

const CRuntimeClass& CArchive::ReadNewClass()
{
    const uint16_t schema = ReadWord();
    const uint16_t nameLength = ReadWord();
    if (nameLength == 0 || nameLength > kMaxClassNameLength) {
        throw CArchiveException(Cause::BadClass, "class name of an impossible length");
    }
    std::span<const uint8_t> nameBytes = ReadBytes(nameLength);
    const std::string name(nameBytes.begin(), nameBytes.end());
    const CRuntimeClass* runtimeClass = FindRuntimeClass(name);
    if (!runtimeClass) {
        throw CArchiveException(Cause::BadClass, "unknown class " + name);
    }
    // A versionable class may carry another schema number; the number is only compared here and
    // not passed on to the object.
    if (!runtimeClass->versionable && schema != runtimeClass->schema) {
        throw CArchiveException(Cause::BadSchema, "class " + name + " of another schema");
    }
    // The entry and the counter grow together, which keeps index n at m_loadedEntries[n - 1].
    m_loadedEntries.push_back(runtimeClass);
    ++m_nextIndex;
    return *runtimeClass;
}

const CRuntimeClass& CArchive::ReadClassReference(uint32_t tag)
{
    // Tested first because 0xFFFF also has the class bit set and would otherwise decode as index
    // 0x7FFF.
    if (tag == kNewClassTag) {
        return ReadNewClass();
    }
    // Tag 0x8005 gives isClass and index 5. For kBigObjectTag both values are replaced from the
    // DWORD that follows.
    bool isClass = (tag & kClassTag) != 0;
    uint32_t index = tag & ~static_cast<uint32_t>(kClassTag);
    if (tag == kBigObjectTag) {
        const uint32_t big = ReadDWord();
        isClass = (big & kBigClassTag) != 0;
        index = big & ~kBigClassTag;
    }
    // Keeps the lookup below inside m_loadedEntries.
    if (index == 0 || index >= m_nextIndex) {
        throw CArchiveException(Cause::BadIndex, "reference to an index not yet read");
    }
    if (!isClass) {
        // Every stored object has one owner; a second reference to one already read is damage.
        throw CArchiveException(Cause::BadIndex, "reference to an object already read");
    }
    const CRuntimeClass* runtimeClass = m_loadedEntries[index - 1];
    if (!runtimeClass) {
        throw CArchiveException(Cause::BadIndex, "class index that names an object");
    }
    return *runtimeClass;
}

std::unique_ptr<CObject> CArchive::ReadObject(std::initializer_list<const CRuntimeClass*> accepted)
{
    const uint16_t tag = ReadWord();
    if (tag == kNullTag) {
        return nullptr;
    }
    const CRuntimeClass& runtimeClass = ReadClassReference(tag);
    // Compares descriptors for identity, so a class derived from an accepted one is refused unless
    // it is listed too.
    if (std::find(accepted.begin(), accepted.end(), &runtimeClass) == accepted.end()) {
        throw CArchiveException(Cause::BadClass,
                                std::string("class ") + runtimeClass.className + " where it does not belong");
    }
    // m_depth counts the objects being loaded around this one, so eight may nest and a ninth
    // throws.
    if (m_depth >= kMaxReferenceDepth) {
        throw CArchiveException(Cause::BoundExceeded, "references nested too deeply");
    }
    // The object's index is taken before its fields are read, mirroring WriteObject. The null
    // marks it as no class.
    m_loadedEntries.push_back(nullptr);
    ++m_nextIndex;
    std::unique_ptr<CObject> object = runtimeClass.create();
    ++m_depth;
    // Restores the depth on failure too, so m_depth keeps matching the calls in progress.
    try {
        object->Serialize(*this);
    } catch (...) {
        --m_depth;
        throw;
    }
    --m_depth;
    return object;
}

void SerializeStringArray(CArchive& archive, std::vector<CWideString>& texts)
{
    if (archive.IsStoring()) {
        archive.WriteCount(static_cast<uint32_t>(texts.size()));
        for (const CWideString& text : texts) {
            archive.WriteString(text);
        }
        return;
    }
    // One byte is the least a text can take: the length byte of an empty single-byte text. Loaded
    // texts are appended to those already there.
    const uint32_t count = archive.ReadCount(1);
    texts.reserve(texts.size() + count);
    for (uint32_t i = 0; i < count; ++i) {
        texts.push_back(archive.ReadString());
    }
}
