#include "CalibrationScreenshots.h"

#include "ScreenshotSupport.h"

#include "app/CMainFrame.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraView.h"
#include "controls/CBitmapButtonEx.h"
#include "controls/CListCtrlEx.h"
#include "controls/ControlIds.h"
#include "controls/IMainView.h"
#include "device/CDeviceComm.h"
#include "services/CCalDataPHORP.h"
#include "services/CMVesk.h"
#include "services/CalStandardNameTable.h"
#include "services/HomePollClock.h"
#include "ui/calibration/CDlgMainCalibrate.h"
#include "ui/calibration/CDlgWizPage_CalCondStep1.h"
#include "ui/calibration/CDlgWizFrame_CalConductivity.h"
#include "ui/calibration/CDlgWizFrame_CalOlvar.h"
#include "ui/calibration/CDlgWizFrame_CalPHORP.h"
#include "ui/calibration/CDlgWizPage_CalSummary.h"
#include "ui/calibration/CDlgWizardCalibratePressure.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Every page of the wizard in turn, without an engine at work (no sensor attached).
template <class Wizard>
bool SaveWizardPages(CMVesk& vesk, QWidget& frame, const QDir& folder, const char* name)
{
    Wizard wizard(vesk, &frame);
    wizard.AttachSensor(nullptr);
    wizard.show();
    QApplication::processEvents();
    bool saved = true;
    for (int index = 0; wizard.SetActivePageByIndex(index, kWizardForward); ++index) {
        QApplication::processEvents();
        saved =
            SavePicture(wizard, folder, QStringLiteral("calibration-%1-%2.png").arg(name).arg(index + 1)) &&
            saved;
    }
    wizard.close();
    return saved;
}

// The report of a two-buffer pH calibration that was never run (its points empty), saved as the summary
// page saves it, then printed.
bool SaveReportImage(CMVesk& vesk, QWidget& frame, const QDir& folder)
{
    CDlgWizFrame_CalPHORP wizard(vesk, &frame);
    wizard.AttachSensor(nullptr);
    CCalDataPHORP& engine = wizard.PHORPEngine();
    engine.SetMode(CCalDataPHORP::kModePH);
    engine.SetBufferCount(2);
    engine.SetBufferCodes(kCalStandardPH7, kCalStandardPH4, kCalStandardNone);
    engine.BuildReport();
    const QString path =
        folder.filePath(qEnvironmentVariable("VELMORA_SCREENSHOT_PREFIX") + QStringLiteral("calibration-report.tiff"));
    if (!wizard.Summary().SaveReportImage(path)) {
        std::fprintf(stderr, "cannot write %s\n", path.toLocal8Bit().constData());
        return false;
    }
    std::printf("%s\n", path.toLocal8Bit().constData());
    // Print as the user presses it: on a computer without a printer its box says so (printed here).
    FindControl<QPushButton>(&wizard.Summary(), CDlgWizPage_CalSummary::kPrintButton)->click();
    return true;
}

// The conductivity sensor of the multi-sensor sonde.
constexpr uint16_t kSondeConductivityPort = 2;
// Long enough for the first reading, and for sixteen once the engine reads without its pause.
constexpr int kEngineWaitMs = 30000;

// The system's time, with the pause between calibration readings cut short: a picture needs many
// readings, not their period.
class BriefPauseClock : public SystemHomePollClock
{
public:
    bool WaitForWake(HomeWakeEvent& event, uint32_t ms) override
    {
        return SystemHomePollClock::WaitForWake(event, std::min<uint32_t>(ms, 50));
    }
};

// Runs the event loop until the condition holds or the engine wait has passed.
bool WaitUntil(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(kEngineWaitMs);
    while (!done() && !deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return done();
}

bool SaveWhen(const std::function<bool()>& done, QWidget& window, const QDir& folder, const QString& name)
{
    if (!WaitUntil(done)) {
        std::fprintf(stderr, "%s: the calibration did not get there\n", name.toLocal8Bit().constData());
        return false;
    }
    QApplication::processEvents();
    return SavePicture(window, folder, name);
}

} // namespace

bool SaveSondeConductivityCalibration(CMVesk& vesk, QWidget& frame, const QDir& folder)
{
    velsim::InstrumentDescription desc = velsim::InstrumentDescription::Defaults(18);
    std::vector<velsim::ParameterDescription>& p = desc.sensors[kSondeConductivityPort - 1].parameters;
    // At 25 °C the actual and the specific conductivity are one.
    p[0].value = 1400.0f; // actual conductivity
    p[1].value = 25.0f;   // temperature
    p[2].value = 1400.0f; // specific conductivity
    ServedInstrument sonde(vesk, desc);
    std::shared_ptr<TWSystem::CDeviceComm> device = vesk.GetDevice();
    TWSystem::ISensor_Interface* sensor = nullptr;
    if (!sonde.Connected() || !device ||
        static_cast<int32_t>(device->GetSensorInterface(kSondeConductivityPort, 0, sensor)) < 0 || !sensor) {
        std::fprintf(stderr, "the multi-sensor sonde's conductivity sensor cannot be reached\n");
        return false;
    }
    BriefPauseClock clock;
    bool saved = true;
    {
        CDlgWizFrame_CalConductivity wizard(vesk, &frame, &clock);
        wizard.AttachSensor(sensor);
        wizard.show();
        auto* reading = FindControl<QLineEdit>(&wizard.Step1(), CDlgWizPage_CalCondStep1::kConductivityField);
        saved = SaveWhen([&] { return reading && !reading->text().isEmpty(); }, wizard, folder,
                         QStringLiteral("calibration-sonde-conductivity-1.png"));
        wizard.NextButton().click();
        saved = SaveWhen([&] { return wizard.FinishButton().isEnabled(); }, wizard, folder,
                         QStringLiteral("calibration-sonde-conductivity-2.png")) &&
                saved;
        wizard.FinishButton().click();
        saved = SaveWhen([&] { return wizard.GetActivePage() == &wizard.Summary(); }, wizard, folder,
                         QStringLiteral("calibration-sonde-conductivity-3.png")) &&
                saved;
        wizard.close();
    }
    return saved;
}

bool SaveCalibrationWindows(CVelmoraApp& velmora, CMainFrame& frame, const QDir& folder)
{
    CVelmoraView& view = *frame.GetActiveView();
    bool saved = true;
    auto* panel = view.SwitchMainPanel(kSensorPanelIndex)
                      ? qobject_cast<CDlgMainCalibrate*>(view.Panel(kSensorPanelIndex))
                      : nullptr;
    if (panel) {
        panel->List().SelectItem(0);
        QApplication::processEvents();
        saved = SavePicture(frame, folder, QStringLiteral("sensor-panel.png"));
        CSensor_s sensor;
        if (panel->GetSensorAt(0, sensor)) {
            CDlgWizardCalibratePressure adjust(velmora.Vesk(), *velmora.Settings(), &frame);
            adjust.SetSensor(&sensor);
            // Taken once the dialog has read the instrument and shows itself.
            QTimer::singleShot(500, &adjust, [&] {
                saved = SavePicture(adjust, folder, QStringLiteral("adjust-reference.png")) && saved;
                adjust.reject();
            });
            adjust.exec();
        }
    } else {
        std::fprintf(stderr, "the Sensor panel cannot be shown\n");
        saved = false;
    }
    saved =
        SaveWizardPages<CDlgWizFrame_CalConductivity>(velmora.Vesk(), frame, folder, "conductivity") && saved;
    saved = SaveWizardPages<CDlgWizFrame_CalPHORP>(velmora.Vesk(), frame, folder, "phorp") && saved;
    saved = SaveWizardPages<CDlgWizFrame_CalOlvar>(velmora.Vesk(), frame, folder, "do") && saved;
    saved = SaveReportImage(velmora.Vesk(), frame, folder) && saved;
    return saved;
}
