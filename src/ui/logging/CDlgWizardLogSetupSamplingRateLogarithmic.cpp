#include "ui/logging/CDlgWizardLogSetupSamplingRateLogarithmic.h"

#include "controls/CLabel.h"
#include "controls/WidgetTexts.h"
#include "foundation/IMessageSink.h"
#include "sitedb/CLogConfigurationData_s.h"
#include "sitedb/MessageTexts.h"
#include "ui/logging/ILogSetupWizardHost.h"
#include "ui/logging/LogSamplingRules.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace {

constexpr uint32_t kLogarithmicTitleText = 1155;
constexpr uint32_t kLogarithmicPromptText = 1172;
constexpr uint32_t kLogarithmicRangeText = 227;

} // namespace

CDlgWizardLogSetupSamplingRateLogarithmic::CDlgWizardLogSetupSamplingRateLogarithmic(
    ILogSetupWizardHost& host, QWidget* parent)
    : CDlgWizardLogSetupSamplingRateGeneral(host, kTemplateId, parent), m_grid(new QGridLayout),
      m_interval(this, m_grid, 0)
{
    auto* layout = new QVBoxLayout(this);
    CLabel* title = MakeLabel(this, kTitleLabel, MessageText(kLogarithmicTitleText));
    title->SetFontBold(true);
    title->setText(ToQString(LogTypeIdToText(5)));
    layout->addWidget(title);
    layout->addWidget(MakeLabel(this, kPromptLabel));
    layout->addLayout(m_grid);
    layout->addStretch(1);
    SetDlgItemTextById(this, kPromptLabel, kLogarithmicPromptText, 1);
}

bool CDlgWizardLogSetupSamplingRateLogarithmic::UpdatePage(int mode)
{
    CLogConfigurationData_s* config = Config();
    if (!config) {
        return true;
    }
    WizardInterval_s& interval = config->logarithmicInterval;
    if (mode == 0) {
        m_interval.Show(static_cast<int32_t>(interval.days), static_cast<int32_t>(interval.hours),
                        static_cast<int32_t>(interval.minutes));
        return true;
    }
    int32_t days = 0, hours = 0, minutes = 0;
    if (!m_interval.Read(days, hours, minutes)) {
        return false;
    }
    interval = {static_cast<uint32_t>(days), static_cast<uint32_t>(hours), static_cast<uint32_t>(minutes)};
    const int64_t total = IntervalMinutes(days, hours, minutes);
    if (total < 1 || total > kLongestIntervalMinutes) {
        return RefuseField(m_interval.minutes, kLogarithmicRangeText, kMessageBoxOk | kMessageBoxIconWarning,
                           1, 40);
    }
    const SplitInterval split = SplitMinutes(total);
    interval = {static_cast<uint32_t>(split.days), static_cast<uint32_t>(split.hours),
                static_cast<uint32_t>(split.minutes)};
    return true;
}
