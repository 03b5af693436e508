#include "services/FirmwareFiles.h"

#include "services/CMVesk.h"
#include "services/CMVeskSecondaryServices.h"
#include "services/ISettings.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHeaderRecordStart = ":0C0000F0";
constexpr size_t kFieldDigits = 4;
constexpr uint16_t kOldHardwareDeviceType = 1;
constexpr uint16_t kOldHardwareRevision = 1;
// The last version the first hardware of device type 1 can run.
constexpr uint16_t kOldHardwareLastVersion = 0xCA;

std::optional<uint16_t> HexField(std::string_view text)
{
    uint16_t value = 0;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return std::nullopt;
        }
        const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::toupper(c) - 'A' + 10;
        value = static_cast<uint16_t>(value * 16 + digit);
    }
    return value;
}

bool IsFirmwareImageName(const fs::path& path)
{
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".bin";
}

std::optional<std::string> ReadWholeFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

std::optional<FirmwareImageHeader> ParseFirmwareImageHeader(std::string_view text)
{
    if (text.size() < kHeaderRecordStart.size() + 4 * kFieldDigits ||
        text.substr(0, kHeaderRecordStart.size()) != kHeaderRecordStart) {
        return std::nullopt;
    }
    uint16_t fields[4] = {};
    for (size_t i = 0; i < 4; ++i) {
        auto value = HexField(text.substr(kHeaderRecordStart.size() + i * kFieldDigits, kFieldDigits));
        if (!value) {
            return std::nullopt;
        }
        fields[i] = *value;
    }
    FirmwareImageHeader header{fields[0], fields[1], fields[2], fields[3]};
    if (header.deviceType == 0 || header.firmwareVersion == 0 ||
        header.highestHardwareRevision < header.lowestHardwareRevision) {
        return std::nullopt;
    }
    return header;
}

bool FirmwareImageFits(const FirmwareImageHeader& header, uint16_t deviceType, uint16_t hardwareRevision)
{
    if (header.deviceType != deviceType || hardwareRevision < header.lowestHardwareRevision ||
        hardwareRevision > header.highestHardwareRevision) {
        return false;
    }
    return !(deviceType == kOldHardwareDeviceType && hardwareRevision == kOldHardwareRevision &&
             header.firmwareVersion > kOldHardwareLastVersion);
}

int ScanFirmwareFolder(const CWideString& folder, uint16_t deviceType, uint16_t hardwareRevision,
                       FirmwareFileList& list)
{
    std::vector<fs::path> images;
    std::error_code error;
    for (fs::directory_iterator it(fs::path(folder.ToUtf8()), error), end; !error && it != end;
         it.increment(error)) {
        if (it->is_regular_file(error) && IsFirmwareImageName(it->path())) {
            images.push_back(it->path());
        }
    }
    std::sort(images.begin(), images.end());
    for (const fs::path& image : images) {
        const auto text = ReadWholeFile(image);
        const auto header = text ? ParseFirmwareImageHeader(*text) : std::nullopt;
        if (header && FirmwareImageFits(*header, deviceType, hardwareRevision)) {
            list.push_back(std::make_unique<CFirmwareFileInformation_s>(CFirmwareFileInformation_s{
                CWideString::FromUtf8(image.filename().string()), header->firmwareVersion}));
        }
    }
    return 1;
}

int ScanFirmwareFiles(const CMVesk& device, uint16_t deviceType, FirmwareFileList& list)
{
    ISettings* settings = GetSettingsInterface();
    if (!settings) {
        return 1;
    }
    return ScanFirmwareFolder(settings->GetFirmwareFolder(), deviceType, device.GetSlaveIdWord3(), list);
}

void SortFirmwareFileList(FirmwareFileList& list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return a->firmwareVersion > b->firmwareVersion; });
}

int FreeFirmwareFileList(FirmwareFileList& list)
{
    list.clear();
    return 1;
}

int IsFirmwareUpToDate(const CMVesk& device, uint16_t deviceType, uint32_t currentVersion)
{
    ISettings* settings = GetSettingsInterface();
    CWideString workingFolder;
    if (!settings || settings->GetWorkingDirectory(workingFolder) != 0 || workingFolder.IsEmpty()) {
        return 0;
    }
    FirmwareFileList list;
    ScanFirmwareFiles(device, deviceType, list);
    int upToDate = 1;
    if (!list.empty()) {
        SortFirmwareFileList(list);
        upToDate = currentVersion < list.front()->firmwareVersion ? 0 : 1;
    }
    FreeFirmwareFileList(list);
    return upToDate;
}
