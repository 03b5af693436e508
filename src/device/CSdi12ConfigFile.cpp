/*
 * Keeps an SDI-12 address with its list of sensor and parameter pairs, and moves both between
 * memory and a small binary file. Load passes what it reads through the same checks as the
 * setters, so a file cannot bring in a pair that AddPair would refuse. WriteFile builds the whole
 * content in memory before it touches the disk, and Save adds only the remembering of the path.
 * The two Build functions at the end are independent of the class: they turn fixed tables of
 * relative registers into absolute ones for block reads.
 */
#include "device/CSdi12ConfigFile.h"

#include "foundation/CByteBuffer.h"
#include "foundation/CByteReader.h"
#include "foundation/CByteWriter.h"
#include "foundation/ResultCodes.h"
#include "platform/StagedFile.h"

#include <filesystem>
#include <string_view>

namespace {

constexpr uint32_t kInvalidPath = 0x81020001;
constexpr uint32_t kOpenFailed = 0x81020004;
constexpr uint32_t kBadSensorNumber = 0x81020077;
constexpr uint32_t kBadParameterNumber = 0x81020078;
constexpr uint32_t kBadIndex = 0x81020079;
constexpr uint32_t kBadVersion = 0x810200A3;
constexpr uint16_t kFormatVersion = 1;
constexpr uint16_t kMaxNumber = 32;

bool IsValidAddress(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The sensor is checked first, so a pair with both numbers out of range reports the sensor's code.
uint32_t CheckPair(uint16_t sensorPort, uint16_t parameterNumber)
{
    if (sensorPort < 1 || sensorPort > kMaxNumber) {
        return kBadSensorNumber;
    }
    if (parameterNumber < 1 || parameterNumber > kMaxNumber) {
        return kBadParameterNumber;
    }
    return kResultOk;
}

} // namespace

uint32_t CSdi12ConfigFile::SetAddress(char16_t address)
{
    if (!IsValidAddress(address)) {
        return kFailure;
    }
    m_address = address;
    return kResultOk;
}

uint32_t CSdi12ConfigFile::GetAddress(char16_t& address) const
{
    address = m_address;
    return kResultOk;
}

uint32_t CSdi12ConfigFile::AddPair(uint16_t sensorPort, uint16_t parameterNumber)
{
    if (const uint32_t result = CheckPair(sensorPort, parameterNumber); result != kResultOk) {
        return result;
    }
    // Add answers with a negative number when it cannot store the pair. Duplicates are accepted
    // and the order of the calls is kept.
    return m_pairs.Add({sensorPort, parameterNumber}) < 0 ? kOutOfMemory : kResultOk;
}

uint32_t CSdi12ConfigFile::GetPairCount(uint16_t& count) const
{
    count = static_cast<uint16_t>(m_pairs.GetCount());
    return kResultOk;
}

uint32_t CSdi12ConfigFile::GetPair(uint16_t index, uint32_t& pair) const
{
    if (index >= m_pairs.GetCount()) {
        return kBadIndex;
    }
    const Sdi12Pair_s& p = m_pairs[index];
    // Sensor 2 with parameter 5 gives 0x00050002.
    pair = static_cast<uint32_t>(p.sensorPort) | (static_cast<uint32_t>(p.parameterNumber) << 16);
    return kResultOk;
}

uint32_t CSdi12ConfigFile::Load(const CWideString& path)
{
    std::error_code ignored;
    // The error_code overload keeps exists from throwing; a path that cannot be examined counts as
    // invalid. The current set-up is still untouched at this point.
    if (path.IsEmpty() || !std::filesystem::exists(path.ToUtf8(), ignored)) {
        return kInvalidPath;
    }
    m_pairs.RemoveAll();
    m_address = u'0';

    CByteBuffer bytes;
    if (const uint32_t result = ReadFileToBuffer(path, bytes); result != kResultOk) {
        return result;
    }
    CByteReader reader(bytes);
    uint16_t version = 0, address = 0, count = 0;
    if (const uint32_t result = reader.ReadUInt16(version); result != kResultOk) {
        return result;
    }
    if (version != kFormatVersion) {
        return kBadVersion;
    }
    if (const uint32_t result = reader.ReadUInt16(address); result != kResultOk) {
        return result;
    }
    if (!IsValidAddress(address)) {
        return kFailure;
    }
    if (const uint32_t result = reader.ReadUInt16(count); result != kResultOk) {
        return result;
    }
    // The count is not compared with the file size beforehand: a file that ends early stops the
    // loop with the reader's code, and the pairs read until then stay in the list.
    for (uint16_t i = 0; i < count; ++i) {
        Sdi12Pair_s pair;
        if (const uint32_t result = reader.ReadUInt16(pair.sensorPort); result != kResultOk) {
            return result;
        }
        if (const uint32_t result = reader.ReadUInt16(pair.parameterNumber); result != kResultOk) {
            return result;
        }
        if (const uint32_t result = AddPair(pair.sensorPort, pair.parameterNumber); result != kResultOk) {
            return result;
        }
    }
    // Address and file name are taken over last, so a failure in the loop leaves the default
    // address and the former name.
    m_address = address;
    m_fileName = path;
    return kResultOk;
}

uint32_t CSdi12ConfigFile::Save(const CWideString& path)
{
    const uint32_t result = WriteFile(path);
    if (result == kResultOk) {
        m_fileName = path;
    }
    return result;
}

uint32_t CSdi12ConfigFile::WriteFile(const CWideString& path) const
{
    if (path.IsEmpty()) {
        return kInvalidPath;
    }
    CByteBuffer bytes;
    CByteWriter writer(bytes);
    bool ok = writer.WriteUInt16(kFormatVersion) && writer.WriteUInt16(m_address) &&
              writer.WriteUInt16(static_cast<uint16_t>(m_pairs.GetCount()));
    for (const Sdi12Pair_s& pair : m_pairs) {
        // Once a write has failed, ok stays false and the remaining pairs are skipped, so no
        // incomplete content reaches the disk.
        ok = ok && writer.WriteUInt16(pair.sensorPort) && writer.WriteUInt16(pair.parameterNumber);
    }
    if (!ok) {
        return kOutOfMemory;
    }
    const std::string_view data(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetLength());
    return platform::WriteFileAtomically(path.ToUtf8(), data) ? kResultOk : kOpenFailed;
}

namespace {

// Adds the base to each relative register and keeps the table's order, on which the decoding of
// the answer relies. With base 1000 the entry {4, 3} becomes {1004, 3}. The list is emptied first
// and may be partly filled after kOutOfMemory.
uint32_t BuildFieldList(CDynArray<RegisterRange_s>& list, uint16_t base, std::initializer_list<RegisterRange_s> fields)
{
    list.RemoveAll();
    for (const RegisterRange_s& field : fields) {
        if (list.Add({static_cast<uint16_t>(base + field.reg), field.count}) < 0) {
            return kOutOfMemory;
        }
    }
    return kResultOk;
}

} // namespace

// The entries join without gaps and cover 37 registers, 0 to 36. One entry is one value: three
// registers for a date, two for a float or a 32-bit number.
uint32_t BuildSensorHeaderFieldList(CDynArray<RegisterRange_s>& list, uint16_t baseRegister)
{
    return BuildFieldList(list, baseRegister,
                          {{0, 1},  {1, 2},  {3, 1},  {4, 3},  {7, 3},  {10, 3}, {13, 3}, {16, 1}, {17, 1}, {18, 1},
                           {19, 1}, {20, 1}, {21, 2}, {23, 2}, {25, 2}, {27, 2}, {29, 2}, {31, 2}, {33, 2}, {35, 2}});
}

// Eight registers without gaps, 0 to 7.
uint32_t BuildParameterBlockFieldList(CDynArray<RegisterRange_s>& list, uint16_t blockStartRegister)
{
    return BuildFieldList(list, blockStartRegister, {{0, 2}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {7, 1}});
}
