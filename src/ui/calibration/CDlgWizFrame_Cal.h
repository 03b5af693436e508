#pragma once
// The base of the calibration wizards: a wizard frame that owns one calibration engine (in the derived
// frame) and hears from its reading thread. The thread's messages wait under the frame's lock until
// the frame's own thread wakes for them, and are handed to every page there in turn. The derived
// frame's engine is its last member, so it is stopped and joined before the pages and the frame go,
// whichever way the wizard closed.

#include "controls/CTWDlgWizardFrame.h"
#include "controls/ThreadWake.h"
#include "services/ICalDataOwner.h"

#include <QList>

#include <cstdint>
#include <memory>

class CCalData;
class CDlgWizPage_CalBase;
class CMVesk;

namespace TWSystem {
class CDeviceComm;
class ISensor_Interface;
} // namespace TWSystem

class CDlgWizFrame_Cal : public CTWDlgWizardFrame, public ICalDataOwner
{
    Q_OBJECT

public:
    CDlgWizFrame_Cal(CMVesk& vesk, QWidget* parent);
    ~CDlgWizFrame_Cal() override;

    // Adds the pages and keeps the sensor and the connected device; the engine starts with them once the
    // pages are set up. 0. Called once, before exec().
    uint32_t AttachSensor(TWSystem::ISensor_Interface* sensor);

    CCalData& Engine() const { return *m_engine; }
    TWSystem::ISensor_Interface* Sensor() const { return m_sensor; }
    TWSystem::CDeviceComm* Device() const { return m_device.get(); }
    CMVesk& Vesk() const { return m_vesk; }

    // The reading thread's messages; any thread.
    void Post(uint32_t message) override;

    // Finish and Cancel ask the active page first; the pages also cancel through OnCancel.
    void OnOK() override;
    void OnCancel() override;
    // The calibration ends with one box: true for the first caller, which shows its box and cancels;
    // from then on the pages hear no more of the engine.
    bool BeginEnding();
    // A commit or a restore of the defaults has begun to write the sensor's calibration: until then it
    // keeps the calibration it had, whatever fails.
    void NoteCalibrationWrite() { m_calibrationWritten = true; }
    bool CalibrationWritten() const { return m_calibrationWritten; }

protected:
    // The derived frame's engine and its pages in order.
    void SetEngine(CCalData& engine) { m_engine = &engine; }
    virtual QList<CDlgWizPage_CalBase*> Pages() = 0;

    bool OnInitDialog() override;
    // However the wizard closes, the engine ends first: a failure to put the instrument back as it was is
    // told with what it now holds.
    void done(int result) override;

private:
    void Dispatch(uint32_t message);
    void ReportPutBackFailure(uint32_t code);
    // What the instrument holds of the settings whose put-back failed, and of the values the pages left
    // unknown, each as its own paragraph; or nothing.
    QString HeldAfterPutBack();

    CMVesk& m_vesk;
    CCalData* m_engine = nullptr;
    TWSystem::ISensor_Interface* m_sensor = nullptr;
    std::shared_ptr<TWSystem::CDeviceComm> m_device;
    bool m_ending = false;
    bool m_engineEnded = false;
    bool m_calibrationWritten = false;
    // The engine's messages, handed to every page in turn.
    ThreadHandOver<uint32_t> m_posted{[this](uint32_t message) { Dispatch(message); }};
};
