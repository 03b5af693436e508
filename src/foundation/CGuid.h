#pragma once
// A 16-byte GUID with the text and byte forms that log files and instruments use.

#include "foundation/CWideString.h"
#include "foundation/SystemTypes.h"

#include <cstdint>

class CByteBuffer;

class CGuid : public GUID
{
public:
    CGuid() = default;
    CGuid(const GUID& value) : GUID(value) {}

    void SetNull() { *static_cast<GUID*>(this) = GUID{}; }
    bool IsNull() const;

    // A fresh random (version 4) GUID from the kernel's generator. kFailure, with the GUID null,
    // when no random bytes can be had.
    uint32_t CreateNew();

    // Braced registry form, upper case: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (38 characters).
    CWideString ToString() const;
    uint32_t ToStringDiscard() const;

    // Reads the braced form (either case). The out GUID is zeroed first and stays zero on failure.
    static bool Parse(const char16_t* text, GUID& out);
    static bool Parse(const CWideString& text, GUID& out) { return Parse(text.GetBuffer(), out); }
};

bool IsEqualGuid(const GUID& a, const GUID& b);
bool IsNotEqualGuid(const GUID& a, const GUID& b);

// Re-makes the buffer with the 16 wire bytes: Data1 high word first, Data2 and Data3 high byte
// first, then Data4 (as CByteWriter::WriteGuid with the high-word-first flag set). False when the
// buffer cannot be allocated (it is then empty).
bool GuidToBytes(const GUID& guid, CByteBuffer& buffer);

// Exactly 2, 4 or 8 hexadecimal digits (either case) at the start of the text; false, with the value
// unchanged, when fewer are there.
bool ParseHexByte(const char16_t* text, uint8_t& value);
bool ParseHexWord(const char16_t* text, uint16_t& value);
bool ParseHexDword(const char16_t* text, uint32_t& value);
