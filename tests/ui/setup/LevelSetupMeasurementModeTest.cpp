// The level output page: which output a record opens on, what a choice stores, and the shared text
// loading and selection reading on a page of the same controls.
#include "ui/setup/CDlgWizardLevelSetupMeasurementMode.h"

#include "controls/CLabel.h"
#include "controls/ControlIds.h"
#include "sitedb/CLevelConfigurationData_s.h"
#include "sitedb/MessageTexts.h"

#include <gtest/gtest.h>

#include <QRadioButton>

namespace {

using LevelModePage = CDlgWizardLevelSetupMeasurementMode;

QAbstractButton* ModeRadioButton(const QWidget& page, uint16_t mode)
{
    for (const LevelModePage::ModeRadio& choice : LevelModePage::kModeRadios) {
        if (choice.mode == mode) {
            return FindControl<QAbstractButton>(&page, choice.radioId);
        }
    }
    return nullptr;
}

int CheckedModeRadios(const QWidget& page)
{
    int checked = 0;
    for (const LevelModePage::ModeRadio& choice : LevelModePage::kModeRadios) {
        checked += FindControl<QAbstractButton>(&page, choice.radioId)->isChecked() ? 1 : 0;
    }
    return checked;
}

TEST(LevelSetupMeasurementModeTest, AConsistentStoredOutputReopensElseTheLevelParameterChooses)
{
    struct Case
    {
        uint16_t parameter;
        uint16_t output;
        uint16_t opens;
    };
    for (const Case c : {Case{5, 0, 5}, Case{5, 7, 7}, Case{4, 7, 4}, Case{5, 8, 8}, Case{3, 6, 6},
                         Case{4, 0, 4}, Case{0, 0, 3}, Case{3, 9, 3}, Case{9, 4, 3}}) {
        CLevelConfigurationData_s record;
        record.measurementMode = c.parameter;
        record.levelSubCategory = c.output;
        LevelModePage page;
        page.SetConfigData(&record);
        ASSERT_TRUE(page.UpdatePage(0));
        EXPECT_EQ(LevelModePage::GetSelectedMode(&page), c.opens) << c.parameter << "/" << c.output;
        EXPECT_EQ(CheckedModeRadios(page), 1);
        EXPECT_EQ(FindControl<CLabel>(&page, LevelModePage::kDescriptionLabel)->text().toStdString(),
                  LevelModeDescriptionText(c.opens).ToUtf8());
    }
}

TEST(LevelSetupMeasurementModeTest, AChosenOutputIsStoredWithItsLevelParameter)
{
    struct Case
    {
        uint16_t output;
        uint16_t parameter;
    };
    for (const Case c : {Case{3, 3}, Case{4, 4}, Case{5, 5}, Case{6, 3}, Case{7, 5}, Case{8, 5}}) {
        CLevelConfigurationData_s record;
        record.measurementMode = 4;
        LevelModePage page;
        page.SetConfigData(&record);
        page.UpdatePage(0);
        ModeRadioButton(page, c.output)->click();
        EXPECT_EQ(CheckedModeRadios(page), 1);
        ASSERT_TRUE(page.UpdatePage(1));
        EXPECT_EQ(record.levelSubCategory, c.output);
        EXPECT_EQ(record.measurementMode, c.parameter);
    }
}

TEST(LevelSetupMeasurementModeTest, ClickingTheCheckedRadioKeepsItChecked)
{
    CLevelConfigurationData_s record;
    record.measurementMode = 5;
    LevelModePage page;
    page.SetConfigData(&record);
    page.UpdatePage(0);
    ModeRadioButton(page, 5)->click();
    EXPECT_EQ(LevelModePage::GetSelectedMode(&page), 5);
}

TEST(LevelSetupMeasurementModeTest, NoRadioStoresNoOutputAndDepth)
{
    CLevelConfigurationData_s record;
    record.measurementMode = 5;
    record.levelSubCategory = 7;
    LevelModePage page;
    page.SetConfigData(&record);
    ASSERT_TRUE(page.UpdatePage(1));
    EXPECT_EQ(record.levelSubCategory, 0);
    EXPECT_EQ(record.measurementMode, 3);
}

TEST(LevelSetupMeasurementModeTest, TextsAndSelectionWorkOnAnotherPageWithTheSameControls)
{
    QWidget other;
    for (const LevelModePage::ModeRadio& choice : LevelModePage::kModeRadios) {
        SetControlId(new QRadioButton(&other), choice.radioId);
    }
    auto* question = new CLabel(&other);
    SetControlId(question, LevelModePage::kQuestionLabel);
    LevelModePage::LoadControlTexts(&other);
    EXPECT_EQ(question->text(), QString::fromStdString(LoadMessageText(1134).ToUtf8()));
    EXPECT_EQ(ModeRadioButton(other, 7)->text(), QString::fromStdString(LoadMessageText(1158).ToUtf8()));
    EXPECT_EQ(ModeRadioButton(other, 6)->text(), ModeRadioButton(other, 3)->text());
    EXPECT_EQ(LevelModePage::GetSelectedMode(&other), 0);
    ModeRadioButton(other, 8)->setChecked(true);
    ModeRadioButton(other, 4)->setChecked(true);
    EXPECT_EQ(LevelModePage::GetSelectedMode(&other), 4);
}

} // namespace
