#pragma once
// Firmware images in the working folder's "Firmware" folder: files "*.bin" that CFirmwareImage loads
// and checks, whose header names the device type, the firmware version, and the lowest and highest
// hardware revision (third slave-id word) the image accepts. Files that cannot be read or fail the
// image's checks are not offered; the scan can say which and why. User-interface thread.

#include "foundation/CWideString.h"

#include <cstdint>
#include <memory>
#include <vector>

class CMVesk;

struct CFirmwareFileInformation_s
{
    CWideString fileName = u""; // without the folder
    uint32_t firmwareVersion = 0;
};

using FirmwareFileList = std::vector<std::unique_ptr<CFirmwareFileInformation_s>>;

struct FirmwareImageHeader
{
    uint16_t deviceType = 0;
    uint16_t firmwareVersion = 0;
    uint16_t lowestHardwareRevision = 0;
    uint16_t highestHardwareRevision = 0;
};

// A file of the folder that is not offered for the device although it may have been meant for it.
struct FirmwareFileLeftOut
{
    enum class Reason
    {
        NotAnImageName, // not named "*.bin"
        NotAnImage,     // named so, but it does not load or fails the image's checks
        OtherHardware,  // an image of the device type for other hardware revisions
    };
    CWideString fileName = u""; // without the folder
    Reason reason = Reason::NotAnImage;
};
using FirmwareLeftOutList = std::vector<FirmwareFileLeftOut>;

// True when an image with that header may go into a device of that type and hardware revision.
bool FirmwareImageFits(const FirmwareImageHeader& header, uint16_t deviceType, uint16_t hardwareRevision);

// Appends the fitting images of folder (files in name order); 1. With leftOut, also appends the files
// left out for one of its reasons (images of other device types are not among them; nor are hidden
// files).
int ScanFirmwareFolder(const CWideString& folder, uint16_t deviceType, uint16_t hardwareRevision,
                       FirmwareFileList& list, FirmwareLeftOutList* leftOut = nullptr);
// The same for the working folder's "Firmware" folder and the connected device's hardware revision.
int ScanFirmwareFiles(const CMVesk& device, uint16_t deviceType, FirmwareFileList& list,
                      FirmwareLeftOutList* leftOut = nullptr);
// Highest version first; equal versions keep their order.
void SortFirmwareFileList(FirmwareFileList& list);
// 1; the list is emptied.
int FreeFirmwareFileList(FirmwareFileList& list);
// 1 when no newer image is there; 0 when one is, or when the working folder is not available.
int IsFirmwareUpToDate(const CMVesk& device, uint16_t deviceType, uint32_t currentVersion);
