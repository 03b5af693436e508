#pragma once
// The pH buffers of the pH and ORP calibration: up to three, each a standard buffer or a typed pH;
// the live pH, its millivolts and the temperature.

#include "ui/calibration/CDlgWizPage_CalBase.h"

#include <array>

class CCalDataPHORP;
class QComboBox;
class QLabel;
class QLineEdit;

class CDlgWizPage_CalPHStep1 : public CDlgWizPage_CalBase
{
    Q_OBJECT

public:
    static constexpr std::array<int, 3> kBufferLists{2144, 2142, 2163};
    static constexpr std::array<int, 3> kValueEdits{2153, 2152, 2151};
    static constexpr int kTemperatureField = 2072;
    static constexpr int kPHField = 2140;
    static constexpr int kMillivoltField = 2141;

    CDlgWizPage_CalPHStep1(CDlgWizFrame_Cal& frame, CCalDataPHORP& engine);

    bool OnSetActive(int direction) override;
    bool OnWizardNext() override;
    bool CanGoNext() const override;
    void OnBufferChanged(int list);

protected:
    bool OnInitDialog() override;
    void OnNewReading() override;
    void OnNumberFieldChanged(QLineEdit*) override { UpdateNextAndHint(); }

private:
    // A built-in buffer chosen twice, or two typed solutions of one value.
    bool HasRepeatedSolution(const std::array<int32_t, 3>& codes) const;
    // Next by CanGoNext, and the hint line saying why when the solutions repeat.
    void UpdateNextAndHint();

    CCalDataPHORP& m_engine;
    QLabel* m_hint = nullptr;
    std::array<QComboBox*, 3> m_lists{};
    std::array<QLineEdit*, 3> m_values{};
    QLineEdit* m_temperature = nullptr;
    QLineEdit* m_ph = nullptr;
    QLineEdit* m_millivolts = nullptr;
};
