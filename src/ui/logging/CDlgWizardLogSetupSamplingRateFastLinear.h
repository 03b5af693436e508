#pragma once
// The wizard page of the Fast Linear interval (log type 3): a number of seconds (S..60) or, on
// instruments that sample faster than once a second, of milliseconds (fastest..999), where S is the
// fastest interval in whole seconds.

#include "ui/logging/CDlgWizardLogSetupSamplingRateGeneral.h"

#include <cstdint>

class CComboBoxExt;
class CUpDownControl;
class QLineEdit;

class CDlgWizardLogSetupSamplingRateFastLinear : public CDlgWizardLogSetupSamplingRateGeneral
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 216;
    static constexpr int kTitleLabel = 1730;
    static constexpr int kPromptLabel = 1786;
    static constexpr int kUnitList = 1289;
    static constexpr int kIntervalEdit = 1390;
    static constexpr int kIntervalUpDown = 1594;
    static constexpr uint16_t kSeconds = 1;
    static constexpr uint16_t kMilliseconds = 2;

    explicit CDlgWizardLogSetupSamplingRateFastLinear(ILogSetupWizardHost& host, QWidget* parent = nullptr);

    bool UpdatePage(int mode) override;

private:
    // The up-down range of the selected unit, which becomes the configuration's unit.
    void ApplyUnit();

    uint32_t m_fastestMs;
    CComboBoxExt* m_units;
    QLineEdit* m_interval;
    CUpDownControl* m_upDown;
};
