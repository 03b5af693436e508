#pragma once
// "Zephal Setup": the optical DO probe's power-on default barometric value and salinity as plain
// numbers, read from the instrument's registers at start and written on OK. A failed write says so
// and keeps the dialog open for another try.

#include <QDialog>

#include <cstdint>

class CMVesk;
class QLineEdit;

class CDlgPopup_SensorSetup_Zephal : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 485;
    static constexpr int kBarometricEdit = 1451;
    static constexpr int kSalinityEdit = 1452;
    // Two-register floats.
    static constexpr uint16_t kDefaultSalinityRegister = 40120;
    static constexpr uint16_t kDefaultBarometricRegister = 40124;

    explicit CDlgPopup_SensorSetup_Zephal(CMVesk& vesk, QWidget* parent = nullptr);

    // Reads both registers; a value that could not be read is left empty, and one box tells of it.
    // exec() calls it first.
    void InitDialog();
    int exec() override;

    float DefaultBarometric() const { return m_defaultBarometric; }
    float DefaultSalinity() const { return m_defaultSalinity; }

private:
    void OnOk();

    CMVesk& m_vesk;
    float m_defaultBarometric = 0.0f;
    float m_defaultSalinity = 0.0f;
    QLineEdit* m_barometricEdit = nullptr;
    QLineEdit* m_salinityEdit = nullptr;
};
