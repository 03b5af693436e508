#include "CalibrationScreenshots.h"

#include "ScreenshotSupport.h"

#include "app/CMainFrame.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraView.h"
#include "controls/CListCtrlEx.h"
#include "controls/IMainView.h"
#include "services/CCalDataPHORP.h"
#include "services/CMVesk.h"
#include "services/CalStandardNameTable.h"
#include "ui/calibration/CDlgMainCalibrate.h"
#include "ui/calibration/CDlgWizFrame_CalConductivity.h"
#include "ui/calibration/CDlgWizFrame_CalOlvar.h"
#include "ui/calibration/CDlgWizFrame_CalPHORP.h"
#include "ui/calibration/CDlgWizardCalibratePressure.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <cstdio>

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
// page saves it.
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
    return true;
}

} // namespace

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
