#include "ui/setup/CDlgWizardSpConductivitySetup.h"

#include "controls/ControlIds.h"

#include <gtest/gtest.h>

#include <QRadioButton>
#include <QTest>

namespace {

using Page = CDlgWizardSpConductivitySetup;

TEST(SpConductivitySetupPage, OffersOnlyTheStandardMethod)
{
    Page page;
    page.show();
    auto* standard = FindControl<QRadioButton>(&page, Page::kStandardMethod);
    ASSERT_NE(standard, nullptr);
    EXPECT_TRUE(standard->isEnabled());
    EXPECT_TRUE(standard->isChecked());
    EXPECT_EQ(standard->text(), QStringLiteral("Standard Method"));

    for (const int id : {Page::kFreshWater, Page::kSlightlySaline, Page::kModeratelySaline,
                         Page::kHighlySaline, Page::kOceanWater, Page::kCustomizedCurve}) {
        auto* method = FindControl<QRadioButton>(&page, id);
        ASSERT_NE(method, nullptr) << id;
        EXPECT_FALSE(method->isEnabled()) << id;
        QTest::mouseClick(method, Qt::LeftButton);
        EXPECT_FALSE(method->isChecked()) << id;
        EXPECT_TRUE(standard->isChecked()) << id;
    }
}

} // namespace
