#pragma once
// The package list of the update server: keyed blocks naming the installable application packages and
// one block of comma-separated firmware lines. LoadPackageList reads a downloaded list into the two
// lists; the update check looks up its own application in the first.
//
// Format: narrow text, one item a line, each line trimmed of characters up to 32 and skipped when empty.
// Nothing counts until a "[CDE Version]" line; "[CDE Begin]" .. "[CDE End]" holds one application,
// "[Firmware Begin]" .. "[Firmware End]" the firmware lines "n1, n2, n3, n4, file". Keys and markers are
// matched case-sensitively. An application block the file ends inside is dropped; only the last firmware
// block is kept. Numbers are read like a 32-bit strtol (saturating; no digits: 0).

#include "foundation/CDynArray.h"
#include "foundation/CWideString.h"

#include <cstdint>
#include <cstdio>

struct AppPackageInfo_s
{
    CWideString appName;         // "[AppName]"
    CWideString packageVersion;  // "[Package Ver]", up to four dotted numbers
    CWideString packageFileName; // "[Package FileName]"
    CWideString packageFolder;   // "[Package Dir]"; the list's folder when empty
    CWideString remotePath;      // package folder joined with the file name
    CWideString listPath;        // the list file the entry was read from
    CWideString keyFileName;     // "[KeyFileName]"
    CWideString regKeyRoot;      // "[RegKeyRoot]"
    CWideString unloadName;      // "[UnloadName]"
    CWideString packageSha256;   // "[Package SHA256]": hex SHA-256 of the installer
    uint16_t appId = 0;          // "[AppId]"
    uint16_t osType = 0;         // "[OSType]"
    uint16_t langId = 0;         // "[LangId]"
    int32_t minOsMajor = -1;     // "[Min OS Major Ver]"
    int32_t minOsMinor = -1;     // "[Min OS Minor Ver]"
    int32_t maxOsMajor = -1;     // "[Max OS Major Ver]"
    int32_t maxOsMinor = -1;     // "[Max OS Minor Ver]"
    int32_t pdaApp = 0;          // "[PDA App]"

    // Every field back to its default.
    void Clear() { *this = AppPackageInfo_s(); }
};

struct FirmwarePackageInfo_s
{
    CWideString fileName;                   // fifth field
    int32_t firmware[4] = {-1, -1, -1, -1}; // first to fourth field
};

// The list version until a version line is read; while it holds, every line is ignored.
inline constexpr uint16_t kPackageListNoVersion = 65535;

// Reads the list file, appending its application entries to apps (the firmware list holds only the
// last firmware block). False when the file does not open.
bool LoadPackageList(const CWideString& path, CDynArray<AppPackageInfo_s>& apps,
                     CDynArray<FirmwarePackageInfo_s>& firmware);

// The two block readers, from the line after the opening marker of the stream.
// True when "[CDE End]" closed the block, with package filled; false at the end of the file.
bool ParsePackageBlock(std::FILE* stream, AppPackageInfo_s& package);
// Empties firmware, then reads lines up to "[Firmware End]", the end of the file or the first line
// without exactly five fields.
void ParseFirmwareBlock(std::FILE* stream, CDynArray<FirmwarePackageInfo_s>& firmware);

// A decimal number as the C library's wide integer conversion of a 32-bit long reads it.
int32_t ParsePackageListNumber(const CWideString& text);
