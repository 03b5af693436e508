#pragma once
// The list of firmware images that fit the connected instrument, shared by the Device Setup panel and
// the firmware update dialog: entries "<model> v<version>" highest version first with the image record
// as item data, the highest version selected; "<No Firmware Found>" with item data 0 when none fits;
// after them a line that cannot be chosen for each file of the folder left out, with the reason.

#include "services/FirmwareFiles.h"

#include <QString>

class CComboBoxExt;
class CMVesk;
class ISettings;

// Refills the list and the image records (freed first). True when no image fits.
bool FillFirmwareVersionList(CComboBoxExt& list, const CMVesk& vesk, FirmwareFileList& images);
// The image record of the selected entry; null for none or for the "<No Firmware Found>" entry.
const CFirmwareFileInformation_s* SelectedFirmwareImage(const CComboBoxExt& list);
// The image's path in the working folder's "Firmware" folder; false when the working folder cannot be
// found or there are no settings (message 137 shown).
bool FirmwareImagePath(ISettings* settings, const CFirmwareFileInformation_s& image, QString& path);
