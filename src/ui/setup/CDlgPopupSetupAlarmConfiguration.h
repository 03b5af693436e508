#pragma once
// The alarm set-up of every sensor of the connected instrument: each sensor watches one of its
// parameters against a warning and an alarm pair of limits, each side with its enable, set point and
// reset value. The settings of all sensors are read at start and kept per sensor while the user moves
// between them; OK checks the limits of the shown sensor and writes every sensor's settings back.
// A start whose sensor list cannot be had ends the dialog before it shows. A sensor whose settings
// could not be read shows none of them, is told in one box and is not written; a write that fails
// keeps the dialog open on what the instrument then holds.

#include <QDialog>

#include <array>
#include <cstdint>
#include <vector>

class CComboBoxExt;
class CLabel;
class CMVesk;
class QCheckBox;
class QLineEdit;
struct CSensorPortParameter_s;

class CDlgPopupSetupAlarmConfiguration : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kSensorList = 1299;
    static constexpr int kAlarmParameterList = 1292;

    // The four sides, in the order of their limit check and of their values in a record.
    enum Side
    {
        kLowWarning,
        kHighWarning,
        kLowAlarm,
        kHighAlarm,
        kSideCount
    };
    struct SideControls
    {
        int enableBox;
        int setPointEdit;
        int resetEdit;
        int setPointUnit;
        int resetUnit;
        uint32_t enableBit; // in the instrument's enable word
        uint32_t orderText; // the box of a reset on the wrong side of its set point
        bool low;           // a low side's reset lies at or above its set point
    };
    static constexpr std::array<SideControls, kSideCount> kSides{{
        {1261, 1446, 1445, 2007, 2005, 1u << 2, 169, true},
        {1260, 1444, 1443, 2003, 2001, 1u << 1, 170, false},
        {1227, 1337, 1336, 1618, 1616, 1u << 3, 171, true},
        {1226, 1335, 1334, 1614, 1612, 1u << 0, 172, false},
    }};

    explicit CDlgPopupSetupAlarmConfiguration(CMVesk& vesk, QWidget* parent = nullptr);
    ~CDlgPopupSetupAlarmConfiguration() override;

    // Reads the settings of every sensor and shows the first; false when a reading failed.
    bool InitDialog();
    // Starts with InitDialog; when that fails the dialog ends at once with Cancel, unshown.
    int exec() override;

    // True when the side's reset lies where it must: at or above a low side's set point, at or below
    // a high side's.
    static bool LimitsInOrder(Side side, float setPoint, float reset);

private:
    struct SensorAlarmRecord
    {
        uint16_t port = 0;
        bool read = false; // the settings below are the instrument's (or the user's over them)
        uint16_t alarmParameter = 0;
        std::array<bool, kSideCount> enabled{};
        std::array<float, 2 * kSideCount> values{}; // set point, reset of each side
    };

    void BuildControls();
    bool ReadAlarmSettings();
    // Fills the record from the instrument; the read's code.
    uint32_t ReadRecord(SensorAlarmRecord& record);
    // True when every sensor's settings were written (or found taken after a lost answer).
    bool WriteAlarmSettings(bool& lineGone);
    // After a failed write: the record takes what the instrument now holds, the box tells it; true
    // when the instrument holds what was written.
    bool ReportWriteFailure(SensorAlarmRecord& record, uint32_t code, bool& lineGone);
    QString SensorName(uint16_t port) const;
    void EnableOk();
    SensorAlarmRecord* RecordOf(uint16_t port);
    void LoadIntoControls(uint16_t port);
    void StoreFromControls(uint16_t port);
    void FillAlarmParameterList(uint16_t port, uint16_t chosen);
    const CSensorPortParameter_s* ChosenParameter() const;
    void ShowAlarmUnits();
    void ShowAlarmValues();
    void EnableSideEdits();
    bool ValidateAlarmSetpoints();
    uint16_t ChosenPort() const;

    void OnSensorChange(int index);
    void OnAlarmParameterChange();
    void OnEnableCheck();
    void OnOkClicked();

    CMVesk& m_vesk;
    QWidget* m_ok = nullptr;
    CComboBoxExt* m_sensorList = nullptr;
    CComboBoxExt* m_parameterList = nullptr;
    std::array<QCheckBox*, kSideCount> m_enables{};
    std::array<QLineEdit*, 2 * kSideCount> m_edits{};
    std::vector<CLabel*> m_unitLabels;
    std::vector<CSensorPortParameter_s> m_parameters;
    std::vector<SensorAlarmRecord> m_records;
    int m_currentEntry = 0;
};
