#pragma once
// Resets every instrument on one serial line to the factory communication settings (19200 baud, 8 data
// bits, even parity, 1 stop bit, Modbus-RTU, address 1) with progress and cancel. Result: zero or more
// after the reset (the dialog says so in a box), negative after a failure (shown by the dialog).

#include "ui/setup/CDeviceLineWorkDialog.h"

class CDlgResetAllDeviceCommSettings : public CDeviceLineWorkDialog
{
    Q_OBJECT
public:
    CDlgResetAllDeviceCommSettings(CMVesk& vesk, QWidget* parent = nullptr);

protected:
    uint32_t RunJob(CMVesk& vesk, uint16_t port) override;
    void OnJobDone() override;
};
