/*
 * Drives a diagnostics dialog through fixed steps that derived families fill in. AttachDevice must
 * come first, since it obtains the view that InitDialog needs; InitDialog then reads, arranges and
 * shows the values, and exec opens the dialog depending on its outcome.
 */
#include "ui/setup/CDlgFamilyDiagnosticsBase.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/DialogUtilities.h"
#include "controls/LongWait.h"
#include "controls/PopupSkin.h"
#include "controls/WidgetTexts.h"
#include "device/CDeviceComm.h"
#include "device/DeviceModels.h"
#include "ui/setup/DiagnosticsFields.h"

#include <QPushButton>
#include <QVBoxLayout>

CDlgFamilyDiagnosticsBase::CDlgFamilyDiagnosticsBase(QWidget* parent) : QDialog(parent) {}

CDlgFamilyDiagnosticsBase::~CDlgFamilyDiagnosticsBase() = default;

uint32_t CDlgFamilyDiagnosticsBase::AttachDevice(std::shared_ptr<TWSystem::CDeviceComm> device)
{
    if (!TWSystem::CDeviceComm::IsDeviceComm(device.get())) {
        return kAttachFailed;
    }
    m_view = HoldView(device);
    if (!m_view) {
        return kAttachFailed;
    }
    // The view stays held when this read fails, so InitDialog can still run although the caller
    // gets a failure code.
    return m_view->GetDeviceTypeId(m_deviceTypeId);
}

bool CDlgFamilyDiagnosticsBase::InitDialog()
{
    // A repeated call, such as exec after a direct InitDialog, succeeds without reading again.
    if (m_initialised) {
        return true;
    }
    if (!m_view) {
        return false;
    }
    m_initialised = true;
    setWindowTitle(Title());
    uint32_t failure = 0;
    {
        const LongWait wait(this, ProgramTextString(u"Reading the diagnostics..."));
        const DiagnosticsReadFailures failures;
        ReadValues();
        failure = failures.First();
    }
    ArrangeByType();
    m_values.Show(this);
    ShowFamilyValues();
    // A value that could not be read shows an empty field: one box says so, with the first failure.
    TellUnreadDiagnostics(this, failure);
    return true;
}

int CDlgFamilyDiagnosticsBase::exec()
{
    return ExecWhenReady(*this, InitDialog());
}

QString CDlgFamilyDiagnosticsBase::Title() const
{
    constexpr uint32_t kDiagnosticsText = 10529;
    return QString::fromUtf16(GetDeviceModelName(m_deviceTypeId)) + QLatin1Char(' ') +
           MessageText(kDiagnosticsText);
}

void CDlgFamilyDiagnosticsBase::AddFoot(QVBoxLayout* layout, QPushButton* reset)
{
    const PopupFoot foot = AddPopupFoot(this, layout);
    foot.cancel->hide();
    connect(foot.ok, &QPushButton::clicked, this, &QDialog::accept);
    // The view is looked up at the click, not here, so AddFoot may run before a device is
    // attached.
    connect(reset, &QPushButton::clicked, this, [this] { m_values.ResetCounters(*m_view, this); });
}
