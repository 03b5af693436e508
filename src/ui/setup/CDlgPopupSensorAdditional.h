#pragma once
// "Additional Settings" of an optical DO sensor (or of an absolute-pressure sensor): the salinity and
// barometric pressure it corrects with, their power-on defaults and, on the multi-sensor sonde, the
// automatic correction from its own conductivity sensor or pressure measurement. Everything is read
// in LoadFromDevice and written on OK, on the user-interface thread.
//
// Use: construct, LoadFromDevice(vesk.GetDevice(), sensorTypeId), exec(). A device or sensor of another
// type ends exec() with 0 at once, unshown. A value that could not be read is named in one box and shows
// empty (the switch neither on nor off); OK writes it only once the user has entered it. A write that
// fails ends the writes; one box names it and what the instrument now holds, and the dialog closes.

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CMVesk;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace TWSystem {
class CDeviceComm;
}

class CDlgPopupSensorAdditional : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 563;
    static constexpr int kAutomaticCorrectionCheck = 2265;
    static constexpr int kRow1Label = 2268;
    static constexpr int kRow1Value = 2271;
    static constexpr int kRow1Edit = 2266;
    static constexpr int kRow2Label = 2269;
    static constexpr int kRow2Value = 2270;
    static constexpr int kRow2Edit = 2267;

    // The multi-sensor sonde's correction switches (0 off).
    static constexpr uint16_t kSalinityCorrectionRegister = 47001;
    static constexpr uint16_t kBarometricCompensationRegister = 47002;

    explicit CDlgPopupSensorAdditional(CMVesk& vesk, QWidget* parent = nullptr);
    ~CDlgPopupSensorAdditional() override;

    // Reads the values for device types 12, 19 and 18 and sensor types 42, 32, 33 and 34; false (a
    // device error shown, the type tests silent) otherwise. Holds the device until the dialog goes.
    // Values whose reads failed are told in one box and left unknown.
    bool LoadFromDevice(std::shared_ptr<TWSystem::CDeviceComm> device, uint16_t sensorTypeId);
    // Shows what was loaded; false when nothing was. exec() calls it first.
    bool InitDialog();
    // 0 at once when nothing was loaded; else the dialog's result (OK Accepted, also after a failed write).
    int exec() override;

private:
    bool IsOxygenSensor() const;
    void ApplyRowRule();
    void OnEditRow1();
    void OnEditRow2();
    bool EditSalinity();
    bool EditBarometric();
    void OnOk();
    // One value OK writes: whether it is due, the text naming its failure, the write, and the read of
    // what the instrument holds (its text as the box shows it, and whether it is the value written).
    struct WriteStep
    {
        bool due;
        const char16_t* failureText;
        QString name;
        std::function<uint32_t()> write;
        std::function<uint32_t(QString& shown, bool& asWritten)> readBack;
    };
    std::vector<WriteStep> WriteSteps();
    // The box after a failed write: the values due, as read back, or that they are unknown; empty when
    // the instrument holds every value written. lineGone says whether the line is lost.
    QString HeldAfterFailure(const std::vector<WriteStep>& steps, uint32_t failure, bool& lineGone);
    void BuildControls();
    void ShowValues();

    CMVesk& m_vesk;
    std::shared_ptr<TWSystem::CDeviceComm> m_device;
    uint16_t m_deviceTypeId = 0;
    uint16_t m_sensorTypeId = 0;
    bool m_automaticCorrection = false;
    float m_salinity = 0.0f;
    float m_barometric = 0.0f;
    bool m_barometricPowerOnDefault = false;
    bool m_salinityPowerOnDefault = false;
    bool m_loaded = false;
    // Whether the instrument gave the value, or the user entered one over it.
    bool m_salinityKnown = false;
    bool m_barometricKnown = false;
    bool m_correctionKnown = false;

    QCheckBox* m_automatic = nullptr;
    QLabel* m_row1Label = nullptr;
    QLineEdit* m_row1Value = nullptr;
    QPushButton* m_row1Edit = nullptr;
    QLabel* m_row2Label = nullptr;
    QLineEdit* m_row2Value = nullptr;
    QPushButton* m_row2Edit = nullptr;
};
