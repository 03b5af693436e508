#pragma once
// The SDI-12 set-up that an instrument keeps as its device file 65003: the bus address and the ordered
// (sensor port, parameter number) pairs it reports. File layout, every word high byte first:
//   0  u16 format version (1)
//   2  u16 address character
//   4  u16 pair count n
//   6  n x {u16 sensor port, u16 parameter number}

#include "foundation/CDynArray.h"
#include "foundation/CWideString.h"

#include <cstdint>

struct Sdi12Pair_s
{
    uint16_t sensorPort = 0;
    uint16_t parameterNumber = 0;

    friend bool operator==(const Sdi12Pair_s&, const Sdi12Pair_s&) = default;
};

class CSdi12ConfigFile
{
public:
    // "0" to "9", "a" to "z", "A" to "Z"; else 0x80004005 and nothing stored.
    uint32_t SetAddress(char16_t address);
    uint32_t GetAddress(char16_t& address) const;
    // Sensor 1..32 (else 0x81020077), parameter 1..32 (else 0x81020078).
    uint32_t AddPair(uint16_t sensorPort, uint16_t parameterNumber);
    uint32_t GetPairCount(uint16_t& count) const;
    // The pair as sensor in the low and parameter in the high 16 bits; 0x81020079 past the end.
    uint32_t GetPair(uint16_t index, uint32_t& pair) const;

    // Reads a file; a value outside the ranges of the setters gives the setter's code. On any failure
    // the address is "0" and the list holds only the pairs read before it.
    uint32_t Load(const CWideString& path);
    // Writes the file and remembers its path; 0x81020004 when it cannot be written.
    uint32_t Save(const CWideString& path);
    uint32_t WriteFile(const CWideString& path) const;

    const CWideString& GetFileName() const { return m_fileName; }

private:
    char16_t m_address = u'0';
    CWideString m_fileName;
    CDynArray<Sdi12Pair_s> m_pairs;
};

// Register field lists of a sensor's header and of one parameter block: {register number, count}.
struct RegisterRange_s
{
    uint16_t reg = 0;
    uint16_t count = 0;

    friend bool operator==(const RegisterRange_s&, const RegisterRange_s&) = default;
};

uint32_t BuildSensorHeaderFieldList(CDynArray<RegisterRange_s>& list, uint16_t baseRegister);
uint32_t BuildParameterBlockFieldList(CDynArray<RegisterRange_s>& list, uint16_t blockStartRegister);
