/*
 * Shows the page on its own and checks that, of the seven radio buttons looked up, the standard
 * one alone is enabled and checked, and that clicking the other six changes nothing.
 */
#include "ui/setup/CDlgWizardSpConductivitySetup.h"

#include "controls/ControlIds.h"

#include <gtest/gtest.h>

#include <QRadioButton>
#include <QTest>

namespace {

using SpConductivityPage = CDlgWizardSpConductivitySetup;

TEST(SpConductivitySetupPage, OffersOnlyTheStandardMethod)
{
    SpConductivityPage page;
    page.show();
    auto* standard = FindControl<QRadioButton>(&page, SpConductivityPage::kStandardMethod);
    // A missing button must end the test here, since the checks below dereference the pointer.
    ASSERT_NE(standard, nullptr);
    EXPECT_TRUE(standard->isEnabled());
    EXPECT_TRUE(standard->isChecked());
    EXPECT_EQ(standard->text(), QStringLiteral("Standard Method"));

    for (const int id : {SpConductivityPage::kFreshWater, SpConductivityPage::kSlightlySaline, SpConductivityPage::kModeratelySaline,
                         SpConductivityPage::kHighlySaline, SpConductivityPage::kOceanWater, SpConductivityPage::kCustomizedCurve}) {
        auto* method = FindControl<QRadioButton>(&page, id);
        ASSERT_NE(method, nullptr) << id;
        EXPECT_FALSE(method->isEnabled()) << id;
        // A real click respects the disabled state, whereas setChecked() would check even a
        // disabled button.
        QTest::mouseClick(method, Qt::LeftButton);
        EXPECT_FALSE(method->isChecked()) << id;
        EXPECT_TRUE(standard->isChecked()) << id;
    }
}

} // namespace
