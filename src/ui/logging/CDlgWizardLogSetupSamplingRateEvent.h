#pragma once
// The wizard page of the Event log (log type 6): the event parameter (sensor, parameter, unit), the
// check interval, the conditions on the parameter with their values, the comparison base of the change
// condition (instruments whose log type 6 is at version 2 or more) and the default recording rate.

#include "services/CDeviceParameterUnit_s.h"
#include "services/CSensor_s.h"
#include "sitedb/CSensorPortParameter_s.h"
#include "ui/logging/CDlgWizardLogSetupSamplingRateGeneral.h"

#include <array>
#include <vector>

class CComboBoxExt;
class CLabel;
class QCheckBox;
class QLineEdit;
class QRadioButton;

class CDlgWizardLogSetupSamplingRateEvent : public CDlgWizardLogSetupSamplingRateGeneral
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 215;
    static constexpr int kTitleLabel = 1722;
    static constexpr int kSensorList = 1283;
    static constexpr int kParameterList = 1282;
    static constexpr int kUnitsList = 1293;
    static constexpr int kDaysEdit = 1360;
    static constexpr int kHoursEdit = 1388;
    static constexpr int kMinutesEdit = 1405;
    static constexpr int kSecondsEdit = 1420;
    static constexpr int kGreaterThanBox = 1237;
    static constexpr int kLessThanBox = 1238;
    static constexpr int kChangesByBox = 1230;
    static constexpr int kGreaterThanEdit = 1393;
    static constexpr int kLessThanEdit = 1394;
    static constexpr int kChangesByEdit = 1340;
    static constexpr int kCompareToLastSample = 1579;
    static constexpr int kCompareToLastLogged = 2131;
    static constexpr int kRecordCountEdit = 1362;

    explicit CDlgWizardLogSetupSamplingRateEvent(ILogSetupWizardHost& host, QWidget* parent = nullptr);

    bool UpdatePage(int mode) override;

private:
    void FillSensors();
    void FillParameters();
    void FillUnits();
    void UpdateUnitLabels();
    void ApplyConditionBoxes();
    const CSensorPortParameter_s* ChosenParameter() const;

    std::vector<CSensor_s> m_sensors;
    std::vector<CSensorPortParameter_s> m_parameters;
    std::vector<CDeviceParameterUnit_s> m_units;
    bool m_unitFixed = false;
    bool m_changeComparison = false;
    // The sensor whose parameters the parameter list shows.
    intptr_t m_listedSensor = -1;
    CComboBoxExt* m_sensorList;
    CComboBoxExt* m_parameterList;
    CComboBoxExt* m_unitsList;
    std::array<QLineEdit*, 4> m_interval{};
    std::array<QCheckBox*, 3> m_conditions{};
    std::array<QLineEdit*, 3> m_values{};
    std::array<CLabel*, 3> m_unitLabels{};
    QRadioButton* m_lastSample;
    QRadioButton* m_lastLogged;
    QLineEdit* m_recordCount;
};
