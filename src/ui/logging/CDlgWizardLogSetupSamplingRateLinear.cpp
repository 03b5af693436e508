/*
 * Edits the configuration's linearInterval through a MinutesIntervalPageBody: mode 0 shows it, and
 * other modes read it, ask about the readings per day and normalise it, returning false if either
 * of the first two steps fails.
 */
#include "ui/logging/CDlgWizardLogSetupSamplingRateLinear.h"

#include "services/CMVesk.h"
#include "sitedb/CLogConfigurationData_s.h"
#include "ui/logging/ILogSetupWizardHost.h"
#include "ui/logging/LogSamplingRules.h"

namespace {

constexpr uint32_t kLinearTitleText = 1152;
constexpr uint32_t kLinearPromptText = 1167;
constexpr uint32_t kLinearRangeText = 221;

} // namespace

CDlgWizardLogSetupSamplingRateLinear::CDlgWizardLogSetupSamplingRateLinear(ILogSetupWizardHost& host,
                                                                           QWidget* parent)
    : CDlgWizardLogSetupSamplingRateGeneral(host, kTemplateId, parent),
      m_body(this, kTitleLabel, kLinearTitleText, 1, kLinearPromptText)
{
}

bool CDlgWizardLogSetupSamplingRateLinear::UpdatePage(int mode)
{
    CLogConfigurationData_s* config = Config();
    if (!config) {
        return true;
    }
    if (mode == 0) {
        m_body.Show(config->linearInterval);
        return true;
    }
    const std::optional<int64_t> total = m_body.Read(config->linearInterval, kLinearRangeText);
    // The empty result is tested first, so the division has a total to use: 15 minutes gives 1440
    // / 15 = 96 readings a day.
    if (!total || !ConfirmReadingsPerDay(static_cast<double>(kMinutesPerDay) / static_cast<double>(*total),
                                         Host().Vesk().GetDeviceType())) {
        return false;
    }
    // Reached only once the reading rate is accepted.
    MinutesIntervalPageBody::Normalise(config->linearInterval, *total);
    return true;
}
