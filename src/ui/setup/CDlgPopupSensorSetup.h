#pragma once
// "Sensor Setup": sets up one sensor port of the connected instrument. For the chosen parameter it sets
// the unit and the sentinel value (what the instrument reports while the sensor is offline), each written
// at once, and opens the parameter's own set-up (level wizard, TDS wizard, optical DO settings). The host
// sets the port number before exec() and refreshes its own display afterwards.

#include "services/CDeviceParameterUnit_s.h"
#include "sitedb/CSensorPortParameter_s.h"

#include <QDialog>

#include <cstdint>
#include <vector>

class CComboBoxExt;
class CMVesk;
class QAbstractButton;
class QLineEdit;

class CDlgPopupSensorSetup : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 177;
    static constexpr int kParameterLabel = 1892;
    static constexpr int kParameterCombo = 1292;
    static constexpr int kUnitLabel = 1996;
    static constexpr int kUnitCombo = 1313;
    static constexpr int kSentinelLabel = 1945;
    static constexpr int kSentinelEdit = 1423;
    static constexpr int kSetButton = 1223;
    static constexpr int kConfigureButton = 1141;
    static constexpr int kAdditionalButton = 1142;
    static constexpr uint32_t kUnitSetText = 138;

    explicit CDlgPopupSensorSetup(CMVesk& vesk, QWidget* parent = nullptr);

    // The sensor port the dialog sets up; set before exec().
    void SetPortNumber(uint16_t port) { m_port = port; }
    uint16_t GetPortNumber() const { return m_port; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void InitDialog();
    void FillParameterList();
    void FillUnitList();
    // The record's sentinel value, or an empty field where the instrument's could not be read.
    void ShowSentinelValue();
    bool IsSentinelUnread(const CSensorPortParameter_s& record) const;
    void SetSentinelUnread(const CSensorPortParameter_s& record, bool unread);
    void ApplyEnabling();
    // The record of the chosen parameter; null without one.
    CSensorPortParameter_s* SelectedRecord();
    void OnParameterChosen();
    void OnUnitChosen();
    // The box of a failed unit write, after the record and the list take the unit read back; false
    // when the instrument holds the unit written.
    bool ReportUnitFailure(CSensorPortParameter_s& record, uint16_t wanted, uint32_t code, bool& lineGone);
    // The same for a failed sentinel write; false when the instrument holds the value written.
    bool ReportSentinelFailure(CSensorPortParameter_s& record, float wanted, uint32_t code, bool& lineGone);
    // The one box of a failed write (the message of failureText for the parameter, the code) with what
    // the instrument holds; a lost line is handed to the main view after it.
    void ShowWriteFailure(uint32_t failureText, uint16_t parameterNumber, uint32_t code,
                          const QString& heldText, bool lineGone);
    void OnSet();
    void OnConfigure();
    void OnAdditionalSettings();
    // Opens the parameter's own set-up; false when the parameter has none.
    bool RunParameterSetup(uint16_t parameterId);

    CMVesk& m_vesk;
    uint16_t m_port = 0;
    bool m_initialised = false;
    CComboBoxExt* m_parameters = nullptr;
    CComboBoxExt* m_units = nullptr;
    QLineEdit* m_sentinel = nullptr;
    QAbstractButton* m_set = nullptr;
    QAbstractButton* m_configure = nullptr;
    QAbstractButton* m_additional = nullptr;
    QString m_shownSentinel;
    std::vector<CSensorPortParameter_s> m_records;
    std::vector<CDeviceParameterUnit_s> m_unitRecords;
    // The parameter numbers of the port whose sentinel value the instrument did not give after a change.
    std::vector<uint16_t> m_unreadSentinels;
};
