#pragma once
// The SDI-12 set-up of the connected instrument: its one-character bus address and the ordered list of
// the sensor parameters it reports, built with Add, Remove, Up and Down. Read at start, written on OK;
// nothing reaches the instrument before OK. Line i of the output list always shows record i.

#include <QDialog>

#include <cstdint>
#include <vector>

class CComboBoxExt;
class CMVesk;
class QLineEdit;
class QListWidget;
class QPushButton;
struct CSensorPortParameter_s;

class CDlgPopupSetupSDI12 : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kAddressEdit = 1333;
    static constexpr int kSensorList = 1299;
    static constexpr int kParameterList = 1292;
    static constexpr int kAddButton = 1124;
    static constexpr int kOutputList = 1471;
    static constexpr int kRemoveButton = 1188;
    static constexpr int kUpButton = 1216;
    static constexpr int kDownButton = 1146;

    explicit CDlgPopupSetupSDI12(CMVesk& vesk, QWidget* parent = nullptr);
    ~CDlgPopupSetupSDI12() override;

    // Reads the sensors and the configuration; false when the configuration cannot be read.
    bool InitDialog();
    // Starts with InitDialog; when that fails the dialog ends at once with Cancel, unshown.
    int exec() override;

    static bool IsAddressCharacter(QChar c);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void FillParameterList(uint16_t port);
    const CSensorPortParameter_s* ChosenParameter() const;
    bool IsListed(const CSensorPortParameter_s& parameter) const;
    QString OutputLine(const CSensorPortParameter_s& record) const;
    void UpdateButtonStates();
    void OnAddressChange();
    void OnSensorChange();
    void OnAddParameter();
    void OnRemove();
    void Move(int step);
    void OnSdi12SetupOK();

    CMVesk& m_vesk;
    std::vector<CSensorPortParameter_s> m_parameters;
    std::vector<CSensorPortParameter_s> m_outputs;
    uint16_t m_listedPort = 0;
    QLineEdit* m_address = nullptr;
    CComboBoxExt* m_sensorList = nullptr;
    CComboBoxExt* m_parameterList = nullptr;
    QListWidget* m_outputList = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_up = nullptr;
    QPushButton* m_down = nullptr;
};
