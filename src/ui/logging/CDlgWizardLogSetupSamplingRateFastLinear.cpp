/*
 * Lets the user enter one interval as a number and a unit, and keeps both in the configuration.
 * UpdatePage in mode 0 fills the controls from the configuration; in other modes it reads the
 * number back, checks it against the selected unit and returns false when it is out of bounds.
 * ApplyUnit runs after each fill and each user choice of unit and stores the unit at once, so on
 * leaving only the number remains to be stored.
 */
#include "ui/logging/CDlgWizardLogSetupSamplingRateFastLinear.h"

#include "controls/CComboBoxExt.h"
#include "controls/CLabel.h"
#include "controls/CUpDownControl.h"
#include "controls/ControlIds.h"
#include "controls/WidgetTexts.h"
#include "foundation/IMessageSink.h"
#include "foundation/MessageBoxes.h"
#include "services/CMVesk.h"
#include "sitedb/CLogConfigurationData_s.h"
#include "sitedb/MessageTexts.h"
#include "ui/logging/ILogSetupWizardHost.h"
#include "ui/logging/LogSamplingRules.h"
#include "ui/logging/SamplingPageControls.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr uint32_t kFastLinearTitleText = 1157;
constexpr uint32_t kFastLinearPromptText = 1167;
constexpr uint32_t kFastLinearSecondsRangeText = 216;
constexpr uint32_t kFastLinearMillisecondsRangeText = 1329;
constexpr uint32_t kMillisecondsSystemText = 10129;
constexpr uint32_t kSecondsSystemText = 10128;
constexpr int64_t kMostSeconds = 60;
constexpr int64_t kMostMilliseconds = 999;

} // namespace

// The fastest rate is read once, so the unit list, the up-down range and the checks all work from
// the same number.
CDlgWizardLogSetupSamplingRateFastLinear::CDlgWizardLogSetupSamplingRateFastLinear(ILogSetupWizardHost& host,
                                                                                   QWidget* parent)
    : CDlgWizardLogSetupSamplingRateGeneral(host, kTemplateId, parent),
      m_fastestMs(host.Vesk().GetFastestSampleRateMs())
{
    auto* layout = new QVBoxLayout(this);
    CLabel* title = MakeLabel(this, kTitleLabel, MessageText(kFastLinearTitleText));
    title->SetFontBold(true);
    title->setText(ToQString(LogTypeIdToText(3)));
    layout->addWidget(title);
    layout->addWidget(MakeLabel(this, kPromptLabel));
    SetDlgItemTextById(this, kPromptLabel, kFastLinearPromptText, 1);

    auto* row = new QHBoxLayout;
    m_interval = MakeDigitsEdit(this, kIntervalEdit);
    ApplyEmptyFieldRule(m_interval);
    m_upDown = MakeUpDown(this, kIntervalUpDown, m_interval, 0, 60);
    m_units = new CComboBoxExt(this);
    SetControlId(m_units, kUnitList);
    if (m_fastestMs < 1000) {
        m_units->AddStringWithData(SamplingSystemText(kMillisecondsSystemText), kMilliseconds);
    }
    m_units->AddStringWithData(SamplingSystemText(kSecondsSystemText), kSeconds);
    // Qt selects the first item added to an empty combo box; -1 clears that until UpdatePage picks
    // the stored unit.
    m_units->setCurrentIndex(-1);
    row->setSpacing(0);
    row->addWidget(m_interval);
    row->addWidget(m_upDown);
    row->addSpacing(8);
    row->addWidget(m_units);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(1);
    // The activated signal comes from user choices, not from setCurrentIndex, so UpdatePage has to
    // call ApplyUnit itself.
    connect(m_units, &QComboBox::activated, this, [this] { ApplyUnit(); });
}

void CDlgWizardLogSetupSamplingRateFastLinear::ApplyUnit()
{
    CLogConfigurationData_s* config = Config();
    switch (m_units->GetSelectedItemData()) {
    case kSeconds:
        m_upDown->SetRange(1, kMostSeconds);
        // Without a configuration the range still follows the unit and nothing is stored.
        if (config) {
            config->fastLinearUnit = kSeconds;
        }
        break;
    case kMilliseconds:
        m_upDown->SetRange(static_cast<int>(m_fastestMs), kMostMilliseconds);
        if (config) {
            config->fastLinearUnit = kMilliseconds;
        }
        break;
    default:
        break;
    }
}

bool CDlgWizardLogSetupSamplingRateFastLinear::UpdatePage(int mode)
{
    CLogConfigurationData_s* config = Config();
    if (!config) {
        return true;
    }
    const int64_t fastestSeconds = FastestIntervalSeconds(m_fastestMs);
    if (mode == 0) {
        int64_t value = static_cast<int32_t>(config->fastLinearValue);
        const int index = m_units->findData(QVariant::fromValue<qlonglong>(config->fastLinearUnit));
        if (index >= 0) {
            m_units->setCurrentIndex(index);
        } else if (config->fastLinearUnit == kMilliseconds) {
            // Milliseconds saved for a faster instrument: the nearest whole seconds this one offers.
            value = std::max(fastestSeconds, value / 1000);
            // The division above truncates: a stored 250 ms gives 0, which a fastest interval of 1
            // s raises to 1.
            m_units->SelectByItemData(kSeconds);
        }
        ShowWholeNumber(m_interval, value);
        ApplyUnit();
        return true;
    }
    int32_t value = 0;
    if (!ReadWholeNumber(m_interval, value)) {
        return false;
    }
    // Stored before the bounds check, so a refused number stays in the configuration too; an
    // unreadable one has already returned and changes nothing.
    config->fastLinearValue = static_cast<uint32_t>(value);
    bool inBounds = true;
    switch (m_units->GetSelectedItemData()) {
    case kSeconds:
        // With a fastest interval of 1 s, 1 and 60 pass and 61 is refused.
        inBounds = value >= fastestSeconds && value <= kMostSeconds;
        break;
    case kMilliseconds:
        inBounds = value >= static_cast<int64_t>(m_fastestMs) && value <= kMostMilliseconds;
        break;
    default:
        break;
    }
    if (inBounds) {
        return true;
    }
    CWideString text(
        FormatTextOf(LoadMessageText(kFastLinearSecondsRangeText).View(), fastestSeconds, kMostSeconds));
    // The same limit as in the constructor: the millisecond range is named only where the list
    // offers that unit.
    if (m_fastestMs <= kMostMilliseconds) {
        text += u" ";
        text += CWideString(FormatTextOf(LoadMessageText(kFastLinearMillisecondsRangeText).View(),
                                         static_cast<int64_t>(m_fastestMs), kMostMilliseconds));
    }
    ShowMessageBox(text, kMessageBoxOk | kMessageBoxIconWarning);
    // Selecting the text lets the next typed digits replace the refused number.
    m_interval->setFocus();
    m_interval->selectAll();
    return false;
}
