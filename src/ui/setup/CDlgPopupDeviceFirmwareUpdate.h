#pragma once
// Loads application firmware into an instrument that runs only its boot code: the images of the
// working folder's "Firmware" folder that fit it, and Update Device, which uploads the chosen one. OK
// after a good upload, Cancel after a failed one or when closed. No checks of polling, line or logs
// here, and no reconnection: the connect command that opens the dialog reconnects.

#include "services/FirmwareFiles.h"

#include <QDialog>

class CComboBoxExt;
class CMVesk;
class QPushButton;

class CDlgPopupDeviceFirmwareUpdate : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kVersionLabel = 1628;
    static constexpr int kVersionList = 1272;
    static constexpr int kUpdateButton = 1218;

    explicit CDlgPopupDeviceFirmwareUpdate(CMVesk& vesk, QWidget* parent = nullptr);

    void UploadSelectedFirmware();

private:
    void InitDialog();

    CMVesk& m_vesk;
    CComboBoxExt* m_list;
    QPushButton* m_update;
    FirmwareFileList m_images;
};
