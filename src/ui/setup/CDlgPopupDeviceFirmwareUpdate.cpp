/*
 * Offers a list of firmware images and uploads the chosen one through a separate progress dialog.
 * Construction fills the list once, and the same lookup of the selected entry's image decides both
 * whether Update Device is enabled and what is uploaded. A missing selection or path leaves the
 * dialog open for another try, while a finished upload closes it with a result that tells success
 * from failure.
 */
#include "ui/setup/CDlgPopupDeviceFirmwareUpdate.h"

#include "controls/CComboBoxExt.h"
#include "controls/CLabel.h"
#include "controls/ControlIds.h"
#include "controls/WidgetTexts.h"
#include "foundation/IMessageSink.h"
#include "services/CMVesk.h"
#include "services/CMVeskSecondaryServices.h"
#include "sitedb/MessageTexts.h"
#include "ui/setup/CDlgFirmwareUploadProgressDisplay.h"
#include "ui/setup/FirmwareVersionList.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr uint32_t kCaptionText = 932;        // "Device Firmware Update"
constexpr uint32_t kVersionsText = 933;       // "Available Firmware Versions"
constexpr uint32_t kUpdateText = 1024;        // "Update Device"
constexpr uint32_t kSelectVersionText = 132;  // "Please select a firmware version."
constexpr uint32_t kUploadedText = 167;       // "Firmware has been uploaded."
constexpr uint32_t kNotUploadedText = 168;    // "Firmware cannot be uploaded."

} // namespace

// InitDialog comes last because it sets texts by control id and fills the list, so the controls
// must exist by then.
CDlgPopupDeviceFirmwareUpdate::CDlgPopupDeviceFirmwareUpdate(CMVesk& vesk, QWidget* parent)
    : QDialog(parent), m_vesk(vesk)
{
    auto* layout = new QVBoxLayout(this);
    auto* label = new CLabel(this);
    SetControlId(label, kVersionLabel);
    layout->addWidget(label);
    auto* row = new QHBoxLayout;
    m_list = new CComboBoxExt(this);
    SetControlId(m_list, kVersionList);
    m_list->setMinimumWidth(260);
    row->addWidget(m_list, 1);
    m_update = new QPushButton(this);
    SetControlId(m_update, kUpdateButton);
    row->addWidget(m_update);
    layout->addLayout(row);
    connect(m_update, &QPushButton::clicked, this, &CDlgPopupDeviceFirmwareUpdate::UploadSelectedFirmware);
    InitDialog();
}

// Runs only from the constructor, so the list is not refreshed while the dialog is open.
void CDlgPopupDeviceFirmwareUpdate::InitDialog()
{
    SetWindowTextById(this, kCaptionText);
    setMinimumWidth(WindowTitleWidth(windowTitle()));
    SetDlgItemTextById(this, kVersionLabel, kVersionsText, 0);
    SetDlgItemTextById(this, kUpdateButton, kUpdateText, 0);
    FillFirmwareVersionList(*m_list, m_vesk, m_images);
    // An entry can lack an image, so the pointer decides, not the number of entries. Without an
    // image, a single entry leaves both controls disabled, while two or more leave the list open
    // and only the button disabled.
    const bool hasImage = SelectedFirmwareImage(*m_list) != nullptr;
    // Without an image the list stays open only to tell why the folder's files are not offered.
    m_list->setEnabled(hasImage || m_list->count() > 1);
    m_update->setEnabled(hasImage);
}

void CDlgPopupDeviceFirmwareUpdate::UploadSelectedFirmware()
{
    const CFirmwareFileInformation_s* image = SelectedFirmwareImage(*m_list);
    // Tested again here because the button's state is set only once: the user may since have moved
    // to an entry without an image.
    if (m_list->GetSelectedText().trimmed().isEmpty() || !image) {
        MessageBoxFormat(kMessageBoxIconError, kSelectVersionText);
        m_list->setFocus();
        return;
    }
    QString path;
    // Without a path nothing is uploaded, and the dialog stays open with its selection.
    if (!FirmwareImagePath(GetSettingsInterface(), *image, path)) {
        return;
    }
    // The object outlives its exec call, so FailureShown can still be asked after the upload has
    // ended.
    CDlgFirmwareUploadProgressDisplay upload(m_vesk, path, nullptr);
    if (upload.exec() == QDialog::Accepted) {
        MessageBoxFormat(kMessageBoxIconInformation, kUploadedText);
        accept();
        return;
    }
    // One box per failure: the services' own, with its code, when they have shown one.
    if (!upload.FailureShown()) {
        MessageBoxFormat(kMessageBoxIconInformation, kNotUploadedText);
    }
    reject();
}
