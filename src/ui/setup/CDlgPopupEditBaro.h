#pragma once
// "Edit Barometric Values": the barometric pressure an optical DO sensor corrects with, entered as a
// pressure in one of nine units or as the site elevation in one of five, the other side derived
// through the standard atmosphere, with the allowed range of both. The chosen units and the entry
// mode are remembered in the "Sensors" profile section; the value comes from the host each time.
// Nothing reaches the instrument: the host reads the value and the power-on default box after OK.

#include "ui/setup/BaroElevationValue.h"
#include "ui/setup/CDlgPopupEditValueBase.h"

#include <QList>
#include <QString>

#include <cstdint>

class CComboBoxExt;
class QLabel;
class QLineEdit;
class QRadioButton;

class CDlgPopupEditBaro : public CDlgPopupEditValueBase
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 564;
    static constexpr int kPressureModeRadio = 2157;
    static constexpr int kElevationModeRadio = 2158;
    static constexpr int kPressureLabel = 2149;
    static constexpr int kPressureEdit = 2151;
    static constexpr int kPressureUnitsLabel = 2160;
    static constexpr int kPressureUnitCombo = 2156;
    static constexpr int kPressureRangeLabel = 2154;
    static constexpr int kElevationLabel = 2155;
    static constexpr int kElevationEdit = 1372;
    static constexpr int kElevationUnitsLabel = 2159;
    static constexpr int kElevationUnitCombo = 2152;
    static constexpr int kElevationRangeLabel = 2153;

    // The offered units: pressure 17 + combo index (PSI .. inH2O), elevation 34 + index (cm .. ft).
    static constexpr uint16_t kFirstPressureUnit = 17;
    static constexpr int kPressureUnitCount = 9;
    static constexpr uint16_t kFirstElevationUnit = 34;
    static constexpr int kElevationUnitCount = 5;

    explicit CDlgPopupEditBaro(QWidget* parent = nullptr);

    // Before exec(): the current pressure in millibars. Without it (a value the instrument did not give)
    // both fields open empty.
    void SetBaroValue(double millibars);
    // After Accepted: the entered pressure in millibars.
    double GetBaroValue() const;

    // Units and mode from the profile, texts from the value; exec() calls it first.
    void InitDialog();
    int exec() override;

private:
    void SetEntryMode(bool pressureEntry);
    void OnModeClicked(bool pressureEntry);
    void OnPressureEdited();
    void OnElevationEdited();
    void OnPressureUnitChosen(int index);
    void OnElevationUnitChosen(int index);
    void BuildRangeTexts();
    void ShowPressure();
    void ShowElevation();
    bool IsInputValid() const;
    void UpdateOk();

    BaroElevationValue_s m_value;
    bool m_hasValue = false;
    uint16_t m_pressureUnit = 21;
    uint16_t m_elevationUnit = 35;
    bool m_pressureEntry = true;
    // The texts as last accepted by the number filter.
    QString m_pressureText;
    QString m_elevationText;

    QRadioButton* m_pressureMode = nullptr;
    QRadioButton* m_elevationMode = nullptr;
    QLineEdit* m_pressureEdit = nullptr;
    QLineEdit* m_elevationEdit = nullptr;
    CComboBoxExt* m_pressureUnits = nullptr;
    CComboBoxExt* m_elevationUnits = nullptr;
    QLabel* m_pressureRange = nullptr;
    QLabel* m_elevationRange = nullptr;
    QList<QWidget*> m_pressureRow;
    QList<QWidget*> m_elevationRow;
};
