/*
 * Finds the firmware images a device can take and tells whether one of them is newer than what it
 * runs. The scan collects the folder's files, reads the header of each image and lets
 * FirmwareImageFits decide: a fitting image goes into the list, and most others are reported with
 * a reason when the caller asks for them. IsFirmwareUpToDate runs that scan on the working folder,
 * sorts the result and compares only its first entry.
 */
#include "services/FirmwareFiles.h"

#include "device/CFirmwareImage.h"
#include "device/DeviceModels.h"
#include "services/CMVesk.h"
#include "services/CMVeskSecondaryServices.h"
#include "services/ISettings.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

// The last version the first hardware revision of its models can run.
constexpr uint16_t kFirstHardwareRevision = 1;
// Inclusive: version 0xCA still goes into hardware revision 1, 0xCB does not.
constexpr uint16_t kFirstHardwareLastVersion = 0xCA;

bool IsFirmwareImageName(const fs::path& path)
{
    std::string extension = path.extension().string();
    // std::tolower needs a value in the range of unsigned char, and a plain char may be negative.
    // ".BIN" passes as well.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".bin";
}

// The header of an image that loads and passes every check of the update, else nothing.
std::optional<FirmwareImageHeader> LoadFirmwareImageHeader(const fs::path& path)
{
    CFirmwareImage image;
    if (image.Load(CWideString::FromUtf8(path.string())) != 0) {
        return std::nullopt;
    }
    return FirmwareImageHeader{
        static_cast<uint16_t>(image.GetDeviceTypeId()), static_cast<uint16_t>(image.GetVersion()),
        static_cast<uint16_t>(image.GetRangeLow()), static_cast<uint16_t>(image.GetRangeHigh())};
}

} // namespace

bool FirmwareImageFits(const FirmwareImageHeader& header, uint16_t deviceType, uint16_t hardwareRevision)
{
    // Both ends belong to the range: an image for revisions 2 to 4 takes 2, 3 and 4.
    if (header.deviceType != deviceType || hardwareRevision < header.lowestHardwareRevision ||
        hardwareRevision > header.highestHardwareRevision) {
        return false;
    }
    return !(HasDeviceModelTrait(deviceType, kModelFirstHardwareLimit) &&
             hardwareRevision == kFirstHardwareRevision &&
             header.firmwareVersion > kFirstHardwareLastVersion);
}

int ScanFirmwareFolder(const CWideString& folder, uint16_t deviceType, uint16_t hardwareRevision,
                       FirmwareFileList& list, FirmwareLeftOutList* leftOut)
{
    std::vector<fs::path> files;
    std::error_code error;
    // With the error code, a folder that is missing or cannot be listed ends the loop instead of
    // throwing; files found before that are kept.
    for (fs::directory_iterator it(fs::path(folder.ToUtf8()), error), end; !error && it != end;
         it.increment(error)) {
        if (it->is_regular_file(error) && !it->path().filename().string().starts_with('.')) {
            files.push_back(it->path());
        }
    }
    // A directory is walked in no fixed order. Sorting by name makes the list repeatable, and with
    // it the order of equal versions after the stable sort.
    std::sort(files.begin(), files.end());
    const auto leaveOut = [leftOut](const fs::path& file, FirmwareFileLeftOut::Reason reason) {
        if (leftOut) {
            leftOut->push_back({CWideString::FromUtf8(file.filename().string()), reason});
        }
    };
    for (const fs::path& file : files) {
        if (!IsFirmwareImageName(file)) {
            leaveOut(file, FirmwareFileLeftOut::Reason::NotAnImageName);
            continue;
        }
        const auto header = LoadFirmwareImageHeader(file);
        if (!header) {
            leaveOut(file, FirmwareFileLeftOut::Reason::NotAnImage);
        } else if (FirmwareImageFits(*header, deviceType, hardwareRevision)) {
            list.push_back(std::make_unique<CFirmwareFileInformation_s>(CFirmwareFileInformation_s{
                CWideString::FromUtf8(file.filename().string()), header->firmwareVersion}));
        } else if (header->deviceType == deviceType) {
            // An image of the right type gets here through its revision range or through the
            // first-revision limit. One for another type is dropped without a report.
            leaveOut(file, FirmwareFileLeftOut::Reason::OtherHardware);
        }
    }
    return 1;
}

int ScanFirmwareFiles(const CMVesk& device, uint16_t deviceType, FirmwareFileList& list,
                      FirmwareLeftOutList* leftOut)
{
    ISettings* settings = GetSettingsInterface();
    if (!settings) {
        return 1;
    }
    return ScanFirmwareFolder(settings->GetFirmwareFolder(), deviceType, device.GetSlaveIdWord3(), list,
                              leftOut);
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
    // No fitting image counts as up to date. Otherwise the front of the sorted list is the highest
    // version: with 5 there, a device at 5 gives 1 and one at 4 gives 0.
    int upToDate = 1;
    if (!list.empty()) {
        SortFirmwareFileList(list);
        upToDate = currentVersion < list.front()->firmwareVersion ? 0 : 1;
    }
    FreeFirmwareFileList(list);
    return upToDate;
}
