#pragma once
// Searches one serial port for an instrument (every address and line setting) with progress and cancel.
// The record given holds the settings to start from and, after a search that found an instrument, the
// settings under which it answered. Result: 0 found, 0x01010174 nobody answered, negative a failure
// (shown by the dialog itself).

#include "sitedb/CConnectionParams.h"
#include "ui/setup/CDeviceLineWorkDialog.h"

class CDlgSearchForDevice : public CDeviceLineWorkDialog
{
    Q_OBJECT
public:
    static constexpr uint32_t kResultNotFound = 0x01010174;

    CDlgSearchForDevice(CMVesk& vesk, QWidget* parent = nullptr);
    ~CDlgSearchForDevice() override;

    void SetConnection(const CConnectionParams& connection) { m_connection = connection; }
    const CConnectionParams& GetConnection() const { return m_connection; }

protected:
    uint32_t RunJob(CMVesk& vesk, uint16_t port) override;
    void OnJobDone() override;

private:
    CConnectionParams m_connection;
};
