/*
 * Reads the update server's text list line by line into application and firmware records.
 * LoadPackageList owns the file and handles the top level; at an opening marker it hands the same
 * stream to a block reader, which consumes lines up to its own end, so the file position is the
 * parsing state they share. Application lines are matched against a table that pairs each key with
 * the record member it fills, and numbers go through ParsePackageListNumber. An application record
 * reaches the caller's list only after its closing marker has been read.
 */
#include "sitedb/UpdatePackageList.h"

#include "foundation/CWideStringArray.h"
#include "foundation/Paths.h"
#include "foundation/TextLines.h"

#include <climits>
#include <memory>
#include <string_view>

namespace {

struct FileCloser
{
    // unique_ptr calls its deleter only for a non-null pointer, so fclose gets no null when the
    // open has failed.
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The next trimmed line; false once the file has ended before any character of a line was read.
bool ReadTrimmedLine(std::FILE* stream, CWideString& line)
{
    // A read error ends the reading loops just as the end of the file does. The end shows only
    // after a read has run into it, so a last line without a line break is still handed on.
    if (std::feof(stream) || std::ferror(stream)) {
        return false;
    }
    line = ReadTextLineAnsi(stream);
    line.Trim();
    return true;
}

bool StartsWith(const CWideString& line, std::u16string_view key)
{
    // A line shorter than the key gives a shorter piece and so compares unequal.
    return line.View().substr(0, key.size()) == key;
}

bool Contains(const CWideString& line, std::u16string_view marker)
{
    return line.View().find(marker) != std::u16string_view::npos;
}

// The line with every occurrence of the key removed, trimmed.
CWideString ValueAfterKey(CWideString line, const char16_t* key)
{
    line.Remove(key);
    line.Trim();
    return line;
}

enum class KeyField
{
    Text,
    Number32,
    Number16
};

// Exactly one of the three member pointers is set, the one that kind selects. ApplyPackageKey uses
// it without a null test, so a new row must keep kind and pointer in step.
struct PackageKey
{
    const char16_t* key;
    KeyField kind;
    CWideString AppPackageInfo_s::*text;
    int32_t AppPackageInfo_s::*number32;
    uint16_t AppPackageInfo_s::*number16;
};

// The keys in the order they are tested.
const PackageKey kPackageKeys[] = {
    {u"[AppName]", KeyField::Text, &AppPackageInfo_s::appName, nullptr, nullptr},
    {u"[Package FileName]", KeyField::Text, &AppPackageInfo_s::packageFileName, nullptr, nullptr},
    {u"[Package Dir]", KeyField::Text, &AppPackageInfo_s::packageFolder, nullptr, nullptr},
    {u"[Package Ver]", KeyField::Text, &AppPackageInfo_s::packageVersion, nullptr, nullptr},
    {u"[Package SHA256]", KeyField::Text, &AppPackageInfo_s::packageSha256, nullptr, nullptr},
    {u"[KeyFileName]", KeyField::Text, &AppPackageInfo_s::keyFileName, nullptr, nullptr},
    {u"[RegKeyRoot]", KeyField::Text, &AppPackageInfo_s::regKeyRoot, nullptr, nullptr},
    {u"[UnloadName]", KeyField::Text, &AppPackageInfo_s::unloadName, nullptr, nullptr},
    {u"[PDA App]", KeyField::Number32, nullptr, &AppPackageInfo_s::pdaApp, nullptr},
    {u"[Min OS Major Ver]", KeyField::Number32, nullptr, &AppPackageInfo_s::minOsMajor, nullptr},
    {u"[Min OS Minor Ver]", KeyField::Number32, nullptr, &AppPackageInfo_s::minOsMinor, nullptr},
    {u"[Max OS Major Ver]", KeyField::Number32, nullptr, &AppPackageInfo_s::maxOsMajor, nullptr},
    {u"[Max OS Minor Ver]", KeyField::Number32, nullptr, &AppPackageInfo_s::maxOsMinor, nullptr},
    {u"[AppId]", KeyField::Number16, nullptr, nullptr, &AppPackageInfo_s::appId},
    {u"[OSType]", KeyField::Number16, nullptr, nullptr, &AppPackageInfo_s::osType},
    {u"[LangId]", KeyField::Number16, nullptr, nullptr, &AppPackageInfo_s::langId},
};

// The closing bracket keeps any key from being the start of another, so at most one row fits a
// line. A key repeated within a block overwrites the earlier value. False tells the caller that
// the line may be the end marker.
bool ApplyPackageKey(const CWideString& line, AppPackageInfo_s& package)
{
    for (const PackageKey& key : kPackageKeys) {
        if (!StartsWith(line, key.key)) {
            continue;
        }
        CWideString value = ValueAfterKey(line, key.key);
        switch (key.kind) {
        case KeyField::Text:
            package.*key.text = value;
            break;
        case KeyField::Number32:
            package.*key.number32 = ParsePackageListNumber(value);
            break;
        // Only the low 16 bits are kept: 65537 is stored as 1 and -1 as 65535.
        case KeyField::Number16:
            package.*key.number16 = static_cast<uint16_t>(ParsePackageListNumber(value));
            break;
        }
        return true;
    }
    return false;
}

} // namespace

int32_t ParsePackageListNumber(const CWideString& text)
{
    const std::u16string_view view = text.View();
    size_t i = 0;
    while (i < view.size() && (view[i] == u' ' || (view[i] >= u'\t' && view[i] <= u'\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < view.size() && (view[i] == u'+' || view[i] == u'-')) {
        negative = view[i] == u'-';
        ++i;
    }
    int64_t magnitude = 0;
    const int64_t limit = negative ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
    for (; i < view.size() && view[i] >= u'0' && view[i] <= u'9'; ++i) {
        magnitude = magnitude * 10 + (view[i] - u'0');
        // Clamping after each digit keeps the 64-bit product from overflowing however long the
        // number is. "2147483648" gives 2147483647, while "-2147483648" is exact because the
        // negative limit is one larger.
        if (magnitude > limit) {
            magnitude = limit; // saturates as the conversion does on overflow
        }
    }
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

bool ParsePackageBlock(std::FILE* stream, AppPackageInfo_s& package)
{
    CWideString line;
    while (ReadTrimmedLine(stream, line)) {
        if (line.IsEmpty() || ApplyPackageKey(line, package)) {
            continue;
        }
        // Tested after the keys, so marker text inside a key's value does not close the block. The
        // remote path is built only here because folder and file name may come in either order.
        if (Contains(line, u"[CDE End]")) {
            package.remotePath = CombinePath(package.packageFolder, package.packageFileName);
            return true;
        }
    }
    return false;
}

void ParseFirmwareBlock(std::FILE* stream, CDynArray<FirmwarePackageInfo_s>& firmware)
{
    firmware.RemoveAll();
    CWideString line;
    while (ReadTrimmedLine(stream, line)) {
        if (line.IsEmpty()) {
            continue;
        }
        if (Contains(line, u"[Firmware End]")) {
            return;
        }
        CWideStringArray fields;
        // The line that ends the block here is already consumed; LoadPackageList carries on with
        // the one after it. Entries added before it stay in the list.
        if (fields.Split(line.GetBuffer(), u',') != 5) {
            return;
        }
        FirmwarePackageInfo_s entry;
        for (uint32_t n = 0; n < 4; ++n) {
            CWideString field = fields[n];
            field.Trim();
            entry.firmware[n] = ParsePackageListNumber(field);
        }
        entry.fileName = fields[4];
        entry.fileName.Trim();
        firmware.Add(entry);
    }
}

bool LoadPackageList(const CWideString& path, CDynArray<AppPackageInfo_s>& apps,
                     CDynArray<FirmwarePackageInfo_s>& firmware)
{
    if (path.IsEmpty() || !FileExists(path)) {
        return false; // the lists stay as they were
    }
    // From here on a failed open returns false with both lists empty, unlike the missing file
    // above.
    apps.RemoveAll();
    firmware.RemoveAll();
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.ToUtf8().c_str(), "rb"));
    if (!file) {
        return false;
    }
    uint16_t version = kPackageListNoVersion;
    CWideString line;
    while (ReadTrimmedLine(file.get(), line)) {
        if (line.IsEmpty()) {
            continue;
        }
        if (StartsWith(line, u"[CDE Version]")) {
            // Tested before the version gate below, which could otherwise never open. A number
            // that comes out as 65535, such as -1, keeps the gate shut.
            version = static_cast<uint16_t>(ParsePackageListNumber(ValueAfterKey(line, u"[CDE Version]")));
            continue;
        }
        if (version == kPackageListNoVersion) {
            continue;
        }
        if (StartsWith(line, u"[CDE Begin]")) {
            AppPackageInfo_s package;
            // False means the stream is exhausted, so the outer loop ends as well.
            if (ParsePackageBlock(file.get(), package)) {
                package.listPath = path;
                // A package that names no folder is taken to lie beside the list itself.
                if (package.packageFolder.IsEmpty()) {
                    package.packageFolder = GetFolderFromPath(path);
                }
                if (package.remotePath.IsEmpty()) {
                    package.remotePath = CombinePath(package.packageFolder, package.packageFileName);
                }
                apps.Add(package);
            }
        } else if (StartsWith(line, u"[Firmware Begin]")) {
            ParseFirmwareBlock(file.get(), firmware);
        }
    }
    return true;
}
