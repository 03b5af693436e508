#pragma once
// The Sensor panel: the connected instrument's sensors with their calibration dates, one row each.
// Calibrate Sensor opens the wizard selection for the selected sensor, Setup Sensor its set-up dialog;
// both read the list again afterwards and select the same row (a line lost meanwhile empties it
// without a box: the main view has said so). The tool-bar page follows the panel
// through ButtonStatesChanged.

#include "services/CSensor_s.h"

#include <QWidget>

#include <cstdint>
#include <vector>

class CListCtrlEx;
class CMVesk;
class IHomePollClock;
class ISettings;

class CDlgMainCalibrate : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kSensorList = 1469;
    static constexpr int kSensorIconBitmap = 444;

    // The list takes the column widths the user gave in an earlier session, and keeps them for the next.
    CDlgMainCalibrate(CMVesk& vesk, ISettings& settings, QWidget* parent = nullptr);
    ~CDlgMainCalibrate() override;

    // Rebuilds the list from the connected instrument; false when the sensor data could not be read
    // (the list stays empty, both buttons off).
    bool RefreshSensorList();
    // The record of that row; false for a row that is not shown.
    bool GetSensorAt(int row, CSensor_s& sensor) const;
    // False when no row is selected; otherwise the dialog ran and the list was read again.
    bool CalibrateSelectedSensor();
    bool SetupSelectedSensor();
    // Both buttons after the selected row's sensor type.
    void UpdateButtons();

    // Whether each button may be used for a sensor of that type.
    static bool CanSetup(uint16_t sensorType);
    static bool CanCalibrate(uint16_t sensorType);
    // "%06u": six digits at least, a larger number in full.
    static QString SerialNumberText(uint32_t serialNumber);

    CListCtrlEx& List() const { return *m_list; }
    // The clock of the calibration engines the wizards start (null: the system's); for tests.
    void SetEngineClock(IHomePollClock* clock) { m_engineClock = clock; }

signals:
    void ButtonStatesChanged(bool calibrate, bool setup);

private:
    void AddRow(int row, const CSensor_s& sensor);
    // Widens every column the user has not sized to its title and its texts.
    void FitColumns();
    void OnDoubleClick();
    void RunSensorSetup(uint16_t sensorPort);
    void ClearSensorList();
    void RefreshAfterDialog(int row);
    void SelectRowAgain(int row);

    CMVesk& m_vesk;
    ISettings& m_settings;
    CListCtrlEx* m_list = nullptr;
    std::vector<CSensor_s> m_sensors;
    uint16_t m_sensorsShown = 0;
    IHomePollClock* m_engineClock = nullptr;
    std::vector<bool> m_userWidths; // per column: sized by the user, now or in an earlier session
    bool m_fitting = false;
};
