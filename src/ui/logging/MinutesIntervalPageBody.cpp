/*
 * Builds and serves the part of a sampling page that edits one interval in days, hours and
 * minutes. The constructor lays out the widgets, Show fills the fields, and Read checks them and
 * returns the total. Normalise is a separate step that takes such a total, so Read alone leaves
 * the interval as typed.
 */
#include "ui/logging/MinutesIntervalPageBody.h"

#include "controls/CLabel.h"
#include "controls/WidgetTexts.h"
#include "foundation/IMessageSink.h"
#include "sitedb/CLogConfigurationData_s.h"
#include "sitedb/MessageTexts.h"
#include "ui/logging/LogSamplingRules.h"

#include <QGridLayout>
#include <QVBoxLayout>

MinutesIntervalPageBody::MinutesIntervalPageBody(QWidget* page, int titleLabelId, uint32_t titleText,
                                                 uint16_t logType, uint32_t promptText)
    : m_grid(new QGridLayout), m_interval(page, m_grid, 0)
{
    auto* layout = new QVBoxLayout(page);
    CLabel* title = MakeLabel(page, titleLabelId, MessageText(titleText));
    title->SetFontBold(true);
    // Replaces the message text that MakeLabel was given.
    title->setText(ToQString(LogTypeIdToText(logType)));
    layout->addWidget(title);
    layout->addWidget(MakeLabel(page, kPromptLabel));
    layout->addLayout(m_grid);
    layout->addStretch(1);
    // Addresses the prompt label by its id, so the label must exist by now.
    SetDlgItemTextById(page, kPromptLabel, promptText, 1);
}

void MinutesIntervalPageBody::Show(const WizardInterval_s& interval) const
{
    m_interval.Show(static_cast<int32_t>(interval.days), static_cast<int32_t>(interval.hours),
                    static_cast<int32_t>(interval.minutes));
}

std::optional<int64_t> MinutesIntervalPageBody::Read(WizardInterval_s& interval, uint32_t rangeText) const
{
    int32_t days = 0, hours = 0, minutes = 0;
    if (!m_interval.Read(days, hours, minutes)) {
        return std::nullopt;
    }
    // Stored before the range check, so a refused interval is in the caller's struct all the same.
    interval = {static_cast<uint32_t>(days), static_cast<uint32_t>(hours), static_cast<uint32_t>(minutes)};
    const int64_t total = IntervalMinutes(days, hours, minutes);
    // Only the total counts: 960 hours alone are 57600 minutes, exactly 40 days, and pass, while
    // one minute more is refused.
    if (total < 1 || total > kLongestIntervalMinutes) {
        RefuseField(m_interval.minutes, rangeText, kMessageBoxOk | kMessageBoxIconWarning, 1, 40);
        return std::nullopt;
    }
    return total;
}

void MinutesIntervalPageBody::Normalise(WizardInterval_s& interval, int64_t totalMinutes)
{
    // 1500 minutes become 1 day, 1 hour and 0 minutes.
    const SplitInterval split = SplitMinutes(totalMinutes);
    interval = {static_cast<uint32_t>(split.days), static_cast<uint32_t>(split.hours),
                static_cast<uint32_t>(split.minutes)};
}
