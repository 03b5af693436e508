// A unit beside a field of a log set-up wizard page stands level with the field's text.

#include "WizardPageFixture.h"

#include "controls/CLabel.h"
#include "ui/logging/CDlgWizardLogSetupLevelReference.h"
#include "ui/logging/CDlgWizardLogSetupSamplingRateLinear.h"
#include "ui/logging/CDlgWizardLogSetupSamplingRateLinearAverage.h"
#include "ui/logging/SamplingPageControls.h"

#include <QCoreApplication>
#include <QFontMetrics>

#include <cstdlib>
#include <utility>
#include <vector>

namespace {

using AveragePage = CDlgWizardLogSetupSamplingRateLinearAverage;
using ReferencePage = CDlgWizardLogSetupLevelReference;

// The unit's text, drawn from the top of its label, and the field it follows: their middles are at most
// a pixel apart in height.
void ExpectUnitsLevelWithFields(QWidget& page, const std::vector<std::pair<int, int>>& unitsAndFields)
{
    // Positions mean something only once the layout has run, so the page is shown and pending
    // events are handled before anything is measured.
    page.show();
    QCoreApplication::processEvents();
    for (const auto& [unitId, fieldId] : unitsAndFields) {
        auto* unit = FindControl<CLabel>(&page, unitId);
        QWidget* field = FindControl<QWidget>(&page, fieldId);
        // A failed assertion here leaves this helper only; the calling test goes on to its next
        // page.
        ASSERT_TRUE(unit && field) << unitId << " " << fieldId;
        // The arithmetic below takes the text to begin at the top of the label's contents. A label
        // that centred its text would make that wrong, so the flag is checked first.
        ASSERT_TRUE(unit->TextFlags(unit->text()) & Qt::AlignTop);
        const int textTop = unit->mapTo(&page, unit->contentsRect().topLeft()).y();
        // Half a line of the label's current font below the text's top: a top at 100 and a font
        // height of 16 give 108, so a field centred at 107, 108 or 109 passes. Both heights are in
        // page coordinates.
        const int unitMiddle = textTop + QFontMetrics(unit->CurrentFont()).height() / 2;
        const int fieldMiddle = field->mapTo(&page, field->rect().center()).y();
        EXPECT_LE(std::abs(unitMiddle - fieldMiddle), 1) << "unit " << unitId;
    }
}

} // namespace

TEST_F(WizardPageTest, UnitsStandLevelWithTheirFields)
{
    ConnectTo(1);
    auto linear = MakePage<CDlgWizardLogSetupSamplingRateLinear>();
    // Ids are looked up inside the given page, so label 1683 can serve again on the averaging page
    // below.
    ExpectUnitsLevelWithFields(*linear, {{1683, DaysHoursMinutesEdits::kDaysEdit},
                                         {1807, DaysHoursMinutesEdits::kHoursEdit},
                                         {1875, DaysHoursMinutesEdits::kMinutesEdit}});
    auto average = MakePage<AveragePage>();
    ExpectUnitsLevelWithFields(*average, {{1830, AveragePage::kMeasurementMinutesEdit},
                                          {1831, AveragePage::kMeasurementSecondsEdit},
                                          {1683, DaysHoursMinutesEdits::kDaysEdit}});
    auto reference = MakePage<ReferencePage>();
    ExpectUnitsLevelWithFields(*reference, {{1915, ReferencePage::kNewReferenceEdit},
                                            {1665, ReferencePage::kFirstReadingEdit},
                                            {1951, ReferencePage::kCurrentReadingEdit}});
}
