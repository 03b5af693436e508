/*
 * Offers the firmware images found for the instrument in a combo box and turns the choice back
 * into an image and its path. FillFirmwareVersionList scans into the caller's list and stores each
 * image's address as its entry's data, which SelectedFirmwareImage casts back. The caller's image
 * list must therefore stay alive and unchanged as long as the entries are in use. Entries with
 * data 0 are notices and lead to no image.
 */
#include "ui/setup/FirmwareVersionList.h"

#include "controls/CComboBoxExt.h"
#include "controls/WidgetTexts.h"
#include "foundation/IMessageSink.h"
#include "services/CMVesk.h"
#include "services/ISettings.h"
#include "sitedb/MessageTexts.h"

#include <QStandardItemModel>

namespace {

constexpr uint32_t kNoFirmwareFoundText = 131; // "<No Firmware Found>"
constexpr uint32_t kNoWorkingFolderText = 137; // "Working directory path was not found."

QString LeftOutText(const FirmwareFileLeftOut& file)
{
    const char16_t* why = u"";
    switch (file.reason) {
    case FirmwareFileLeftOut::Reason::NotAnImageName:
        why = u"not a firmware image (*.bin)";
        break;
    case FirmwareFileLeftOut::Reason::NotAnImage:
        why = u"damaged or not a firmware image";
        break;
    case FirmwareFileLeftOut::Reason::OtherHardware:
        why = u"not for this hardware version";
        break;
    }
    return ToQString(file.fileName) + QStringLiteral(": ") + ProgramTextString(why);
}

// A line that tells why a file of the folder is not offered; it cannot be chosen.
void AddLeftOutEntry(CComboBoxExt& list, const FirmwareFileLeftOut& file)
{
    list.AddStringWithData(LeftOutText(file), 0);
    // The line just added is the last, at count() - 1. It can be disabled only where the model is
    // a QStandardItemModel; with another model it stays selectable, but its data of 0 still gives
    // no image.
    if (auto* model = qobject_cast<QStandardItemModel*>(list.model())) {
        model->item(list.count() - 1)->setEnabled(false);
    }
}

} // namespace

bool FillFirmwareVersionList(CComboBoxExt& list, const CMVesk& vesk, FirmwareFileList& images)
{
    // Emptied before the images are freed, since the old entries carry their addresses.
    list.clear();
    const uint16_t deviceType = vesk.GetDeviceType();
    const QString modelName = ToQString(vesk.GetDeviceModelName());
    FreeFirmwareFileList(images);
    FirmwareLeftOutList leftOut;
    ScanFirmwareFiles(vesk, deviceType, images, &leftOut);
    SortFirmwareFileList(images);
    const CFirmwareFileInformation_s* highest = nullptr;
    for (const auto& image : images) {
        // The version is kept in hundredths: 215 gives "v2.15" and 5 gives "v0.05".
        const QString text = QString::asprintf("%s v%1.2f", modelName.toUtf8().constData(),
                                               static_cast<double>(image->firmwareVersion) / 100.0);
        list.AddStringWithData(text, reinterpret_cast<intptr_t>(image.get()));
        // A strict comparison, so among equal versions the first in sorted order stays the
        // highest.
        if (!highest || image->firmwareVersion > highest->firmwareVersion) {
            highest = image.get();
        }
    }
    // Counted before the left-out lines are added; afterwards the list could hold lines without
    // holding an image.
    const bool noImage = list.count() == 0;
    if (noImage) {
        list.AddStringWithData(MessageText(kNoFirmwareFoundText), 0);
    }
    for (const FirmwareFileLeftOut& file : leftOut) {
        AddLeftOutEntry(list, file);
    }
    // With no image, highest is null and the value looked for is 0, the data of the notice added
    // above.
    list.SelectByItemData(reinterpret_cast<intptr_t>(highest));
    return noImage;
}

const CFirmwareFileInformation_s* SelectedFirmwareImage(const CComboBoxExt& list)
{
    const intptr_t data = list.GetSelectedItemData();
    // Neither 0, the data of the notices, nor -1 is the address of an image, so both are turned
    // away before the cast.
    if (data == 0 || data == -1) {
        return nullptr;
    }
    return reinterpret_cast<const CFirmwareFileInformation_s*>(data);
}

bool FirmwareImagePath(ISettings* settings, const CFirmwareFileInformation_s& image, QString& path)
{
    CWideString folder;
    // The order matters: the null test guards the call, and folder is looked at only after the
    // call has succeeded. On failure the user is told here and path is left as it was.
    if (!settings || settings->GetWorkingDirectory(folder) != 0 || folder.IsEmpty()) {
        MessageBoxFormat(kMessageBoxIconError, kNoWorkingFolderText);
        return false;
    }
    QString base = ToQString(folder);
    // "/data" and "/data/" both lead to "/data/Firmware/" and the file name. The path is only put
    // together; whether the file is still there is not checked.
    if (!base.endsWith(QLatin1Char('/'))) {
        base += QLatin1Char('/');
    }
    path = base + QStringLiteral("Firmware/") + ToQString(image.fileName);
    return true;
}
