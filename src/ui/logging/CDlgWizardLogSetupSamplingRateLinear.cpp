#include "ui/logging/CDlgWizardLogSetupSamplingRateLinear.h"

#include "controls/CLabel.h"
#include "controls/WidgetTexts.h"
#include "foundation/IMessageSink.h"
#include "services/CMVesk.h"
#include "sitedb/CLogConfigurationData_s.h"
#include "sitedb/MessageTexts.h"
#include "ui/logging/ILogSetupWizardHost.h"
#include "ui/logging/LogSamplingRules.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace {

constexpr uint32_t kLinearTitleText = 1152;
constexpr uint32_t kLinearPromptText = 1167;
constexpr uint32_t kLinearRangeText = 221;

} // namespace

CDlgWizardLogSetupSamplingRateLinear::CDlgWizardLogSetupSamplingRateLinear(ILogSetupWizardHost& host,
                                                                           QWidget* parent)
    : CDlgWizardLogSetupSamplingRateGeneral(host, kTemplateId, parent), m_grid(new QGridLayout),
      m_interval(this, m_grid, 0)
{
    auto* layout = new QVBoxLayout(this);
    CLabel* title = MakeLabel(this, kTitleLabel, MessageText(kLinearTitleText));
    title->SetFontBold(true);
    title->setText(ToQString(LogTypeIdToText(1)));
    layout->addWidget(title);
    layout->addWidget(MakeLabel(this, kPromptLabel));
    layout->addLayout(m_grid);
    layout->addStretch(1);
    SetDlgItemTextById(this, kPromptLabel, kLinearPromptText, 1);
}

bool CDlgWizardLogSetupSamplingRateLinear::UpdatePage(int mode)
{
    CLogConfigurationData_s* config = Config();
    if (!config) {
        return true;
    }
    WizardInterval_s& interval = config->linearInterval;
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
        return RefuseField(m_interval.minutes, kLinearRangeText, kMessageBoxOk | kMessageBoxIconWarning, 1,
                           40);
    }
    if (!ConfirmReadingsPerDay(static_cast<double>(kMinutesPerDay) / static_cast<double>(total),
                               Host().Vesk().GetDeviceType())) {
        return false;
    }
    const SplitInterval split = SplitMinutes(total);
    interval = {static_cast<uint32_t>(split.days), static_cast<uint32_t>(split.hours),
                static_cast<uint32_t>(split.minutes)};
    return true;
}
