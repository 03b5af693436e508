#pragma once
// Zeroes a pressure sensor or sets a level instrument's level reference, on one page. The pressure
// is read again every two seconds while the dialog is open. The operation chosen and the note choice
// are remembered by OK only; after an adjustment the log notes dialog may follow for a running log.

#include "services/CSensor_s.h"
#include "sitedb/CSensorPortParameter_s.h"

#include <QDialog>
#include <QPixmap>
#include <QString>
#include <QTimer>

#include <cstdint>

class CBitmapButtonEx;
class CMVesk;
class ISettings;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class CDlgWizardCalibratePressure : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kZeroRadio = 1578;
    static constexpr int kZeroExplanation = 1791;
    static constexpr int kSensorTypeLabel = 1944;
    static constexpr int kSensorTypeEdit = 1422;
    static constexpr int kCurrentValueLabel = 1672;
    static constexpr int kCurrentValueEdit = 1356;
    static constexpr int kCurrentValueUnit = 1909;
    static constexpr int kAdjustRadio = 1543;
    static constexpr int kAdjustExplanation = 1793;
    static constexpr int kNewReferenceLabel = 1879;
    static constexpr int kNewReferenceEdit = 1409;
    static constexpr int kNewReferenceUnit = 1880;
    static constexpr int kCurrentReferenceLabel = 1669;
    static constexpr int kCurrentReferenceEdit = 1354;
    static constexpr int kCurrentReferenceUnit = 1670;
    static constexpr int kNoteBox = 1245;
    static constexpr int kCalibrateButton = 1132;
    static constexpr int kBackgroundBitmap = 240;
    static constexpr int kRefreshMs = 2000;

    CDlgWizardCalibratePressure(CMVesk& vesk, ISettings& settings, QWidget* parent = nullptr);

    // The sensor worked on; it must outlive the dialog. Null is ignored.
    void SetSensor(const CSensor_s* sensor);
    // Ends with IDCANCEL (0) at once when the set-up fails.
    int exec() override;

    // Carries out the chosen operation; false keeps the dialog open (an entry to mend).
    bool PerformAdjustment();
    // Reads the pressure once more, as the refresh timer does.
    void OnTimer();
    bool IsRefreshing() const { return m_timer.isActive(); }
    uint16_t MeasurementMode() const { return m_mode; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void accept() override;

private:
    bool SetUp();
    void BuildControls();
    void ShowCurrentValue();
    void ApplyOperation(int operation);
    void UpdateNoteOption();
    bool HasActiveLog() const;
    void PromptForNote();
    // One box of a failed write of the level reference, with what the instrument now holds as read
    // back (the field shows it too), or that this is unknown; true when the read-back shows it took.
    bool ReportReferenceFailure(float written, uint32_t code, bool& lineGone);
    // The same for a failed zeroing: the pressure offset the sensor now holds, or that this is unknown.
    void ReportZeroFailure(uint32_t code, bool& lineGone);
    bool LevelModeAdjusts() const { return m_mode == 4 || m_mode == 5; }

    CMVesk& m_vesk;
    ISettings& m_settings;
    const CSensor_s* m_sensor = nullptr;
    CSensorPortParameter_s m_pressure;
    CSensorPortParameter_s m_level;
    float m_reading = 0.0f;
    uint16_t m_readingQuality = 0;
    uint16_t m_readingUnit = 0;
    uint16_t m_mode = 0; // 0: not read
    QString m_pressureFormat = QStringLiteral("%.3f");
    QString m_levelFormat = QStringLiteral("%.3f");
    QTimer m_timer;
    QPixmap m_background;

    QRadioButton* m_zero = nullptr;
    QRadioButton* m_adjust = nullptr;
    QLineEdit* m_sensorType = nullptr;
    QLineEdit* m_currentValue = nullptr;
    QLabel* m_currentValueUnit = nullptr;
    QLineEdit* m_newReference = nullptr;
    QLabel* m_newReferenceUnit = nullptr;
    QLineEdit* m_currentReference = nullptr;
    QLabel* m_currentReferenceUnit = nullptr;
    QCheckBox* m_note = nullptr;
    CBitmapButtonEx* m_ok = nullptr;
    CBitmapButtonEx* m_cancel = nullptr;
};
