#pragma once
// What the Linear and True Logarithmic sampling pages share: a bold title with the log type's name, the
// prompt 1786 and one interval of days, hours and minutes from 1 minute to 40 days, checked as a total
// and written back normalised. User-interface thread only.

#include "ui/logging/SamplingPageControls.h"

#include <cstdint>
#include <optional>

class QGridLayout;
class QWidget;
struct WizardInterval_s;

class MinutesIntervalPageBody
{
public:
    static constexpr int kPromptLabel = 1786;

    // Lays out the page: the title label of that id (the message, then the catalogue name of the log
    // type), the prompt message followed by ":" and the three fields.
    MinutesIntervalPageBody(QWidget* page, int titleLabelId, uint32_t titleText, uint16_t logType,
                            uint32_t promptText);

    void Show(const WizardInterval_s& interval) const;
    // Stores the fields into the interval as typed and gives their total in minutes; nothing after the
    // integer prompt, or after message rangeText (with 1 and 40) when the total is outside 1 minute to
    // 40 days, the minutes focused.
    std::optional<int64_t> Read(WizardInterval_s& interval, uint32_t rangeText) const;
    // Writes the total back as days, hours 0..23 and minutes 0..59.
    static void Normalise(WizardInterval_s& interval, int64_t totalMinutes);

private:
    QGridLayout* m_grid;
    DaysHoursMinutesEdits m_interval;
};
