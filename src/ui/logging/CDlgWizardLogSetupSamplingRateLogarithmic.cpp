/*
 * Shows the record's logarithmicInterval when the mode is 0, and in other modes reads it back
 * through MinutesIntervalPageBody, which does the display, the reading and the normalising.
 */
#include "ui/logging/CDlgWizardLogSetupSamplingRateLogarithmic.h"

#include "sitedb/CLogConfigurationData_s.h"

namespace {

constexpr uint32_t kLogarithmicTitleText = 1155;
constexpr uint32_t kLogarithmicPromptText = 1172;
constexpr uint32_t kLogarithmicRangeText = 227;

} // namespace

CDlgWizardLogSetupSamplingRateLogarithmic::CDlgWizardLogSetupSamplingRateLogarithmic(
    ILogSetupWizardHost& host, QWidget* parent)
    : CDlgWizardLogSetupSamplingRateGeneral(host, kTemplateId, parent),
      m_body(this, kTitleLabel, kLogarithmicTitleText, 5, kLogarithmicPromptText)
{
}

bool CDlgWizardLogSetupSamplingRateLogarithmic::UpdatePage(int mode)
{
    CLogConfigurationData_s* config = Config();
    if (!config) {
        return true;
    }
    if (mode == 0) {
        m_body.Show(config->logarithmicInterval);
        return true;
    }
    // An empty result means the entry was refused: the page returns false before Normalise runs.
    const std::optional<int64_t> total = m_body.Read(config->logarithmicInterval, kLogarithmicRangeText);
    if (!total) {
        return false;
    }
    // Normalise needs the total that Read returned, so it comes last.
    MinutesIntervalPageBody::Normalise(config->logarithmicInterval, *total);
    return true;
}
