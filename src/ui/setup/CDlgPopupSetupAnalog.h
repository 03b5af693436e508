#pragma once
// The 4-20 mA output set-up of the connected instrument: the sensor parameter the output follows, the
// values of its zero scale (4 mA) and full scale (20 mA), holding the output at either end for a loop
// check, and, where the instrument can, switching the output on or off. Read at start, written on OK.
// While a Hold is down only that Hold can be used: the dialog cannot be closed until it is released.

#include "services/CMVesk.h"

#include <QDialog>

#include <cstdint>
#include <vector>

class CComboBoxExt;
class CLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
struct CSensorPortParameter_s;

class CDlgPopupSetupAnalog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kSensorList = 1299;
    static constexpr int kParameterList = 1292;
    static constexpr int kZeroScaleEdit = 1450;
    static constexpr int kFullScaleEdit = 1379;
    static constexpr int kHoldZeroScale = 1236;
    static constexpr int kHoldFullScale = 1235;
    static constexpr int kDisableOutput = 1507;
    static constexpr int kEnableOutput = 1520;

    explicit CDlgPopupSetupAnalog(CMVesk& vesk, QWidget* parent = nullptr);
    ~CDlgPopupSetupAnalog() override;

    // Reads the instrument's settings into the controls; false when the sensors cannot be read.
    bool InitDialog();
    // Starts with InitDialog; when that fails the dialog ends at once with Cancel, unshown.
    int exec() override;
    // Escape, Cancel and the close box do nothing while a Hold is down.
    void reject() override;

private:
    void BuildControls();
    void FillParameterList(uint16_t preferredParameter);
    void UpdateCommandButtons();
    void ShowParameterUnits();
    bool ChosenParameter(uint16_t& port, uint16_t& parameterId) const;
    // Holds the output at the button's end, or releases it; the button stays down while the output may
    // be held, and a failure is told in one box with what the output now holds.
    void OnHold(QPushButton* hold, QPushButton* other, bool zeroScale);
    bool IsHoldActive() const;
    void ReportHoldFailure(const QString& failure, uint32_t code, bool stillDown, bool& lineGone);
    void OnSensorChange();
    void OnAnalogSetupOK();
    // The box of a failed write, with what the instrument was then found to hold (or that this is
    // unknown); false (no box) when the read-back shows the instrument took it all. lineGone: the line
    // is lost and the main view has been told.
    bool ReportWriteFailure(const CMVesk::AnalogOutputSetup& wanted, uint32_t code, bool& lineGone);
    // What the output holds as read back, or the read-back's failure (its refusal, or the unknown text).
    QString HeldOutputText(const CMVesk::AnalogOutputSetup& held, uint32_t readBack,
                           const char16_t* unknownText) const;
    // The parameter's name, or its numbers where it is none of the instrument's parameters.
    QString ParameterText(uint16_t port, uint16_t parameterId) const;

    CMVesk& m_vesk;
    std::vector<CSensorPortParameter_s> m_parameters;
    uint16_t m_analogPort = 0;
    uint16_t m_analogParameter = 0;
    // Whether the instrument can switch its output, as read at start.
    bool m_switchable = false;
    CComboBoxExt* m_sensorList = nullptr;
    CComboBoxExt* m_parameterList = nullptr;
    QLineEdit* m_zeroScale = nullptr;
    QLineEdit* m_fullScale = nullptr;
    CLabel* m_zeroUnit = nullptr;
    CLabel* m_fullUnit = nullptr;
    QPushButton* m_holdZero = nullptr;
    QPushButton* m_holdFull = nullptr;
    QRadioButton* m_disable = nullptr;
    QRadioButton* m_enable = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
