#pragma once
// The frame of the diagnostics dialogs of one instrument family: AttachDevice holds the family's view of
// the device and reads its type; when the dialog starts it reads the instrument once, under the wait
// cursor, and shows what it read; without a view it ends at once, unshown. OK alone closes it; Reset
// clears the view's message counters.

#include "ui/setup/DiagnosticsValues.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <memory>

namespace TWSystem {
class CDeviceComm;
}

class QPushButton;
class QVBoxLayout;

class CDlgFamilyDiagnosticsBase : public QDialog
{
    Q_OBJECT

public:
    static constexpr uint32_t kAttachFailed = 0x80004005;

    ~CDlgFamilyDiagnosticsBase() override;

    // Holds the family's view of the device; 0x80004005 for an object that is no device of the family,
    // else the result of reading its type id.
    uint32_t AttachDevice(std::shared_ptr<TWSystem::CDeviceComm> device);
    // Reads the instrument once into the fields; false when no view of the family is held.
    bool InitDialog();
    // Starts with InitDialog; when that fails the dialog ends at once with Cancel, unshown.
    int exec() override;

protected:
    explicit CDlgFamilyDiagnosticsBase(QWidget* parent);

    // Keeps the family's views of the device and returns the one the dialog reads; none for a device of
    // another family.
    virtual std::shared_ptr<TWSystem::CDeviceComm>
    HoldView(const std::shared_ptr<TWSystem::CDeviceComm>& device) = 0;
    // The title set when the dialog starts: the model's name and " Diagnostics".
    virtual QString Title() const;
    // Reads the shared values the family has, in its order, and the family's own.
    virtual void ReadValues() = 0;
    // Hides the rows the device type lacks, before anything is shown.
    virtual void ArrangeByType() {}
    // Shows the family's own values; the shared ones are shown already.
    virtual void ShowFamilyValues() {}

    // Closes the dialog's layout with the foot of OK alone and makes Reset clear the message counters.
    void AddFoot(QVBoxLayout* layout, QPushButton* reset);

    uint16_t DeviceTypeId() const { return m_deviceTypeId; }
    DiagnosticsValues& Values() { return m_values; }
    TWSystem::CDeviceComm& View() const { return *m_view; }

private:
    std::shared_ptr<TWSystem::CDeviceComm> m_view;
    uint16_t m_deviceTypeId = 0;
    bool m_initialised = false;
    DiagnosticsValues m_values;
};
