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

using Page = CDlgWizardLevelSetupMeasurementMode;

// Finds the button of an output on the given page through the table that pairs modes with control
// ids. An output missing from the table gives null, which the tests do not check for, so they pass
// listed outputs.
QAbstractButton* Radio(const QWidget& page, uint16_t mode)
{
    for (const Page::ModeRadio& choice : Page::kModeRadios) {
        if (choice.mode == mode) {
            return FindControl<QAbstractButton>(&page, choice.radioId);
        }
    }
    return nullptr;
}

// Counts over the whole table, so a page that left two buttons checked, or none, is noticed even
// when the selected mode looks right.
int CheckedRadios(const QWidget& page)
{
    int checked = 0;
    for (const Page::ModeRadio& choice : Page::kModeRadios) {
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
    // A stored output is kept if it fits the stored level parameter. Output 7 belongs to parameter
    // 5, so 5/7 opens on 7, but 4/7 contradicts itself and opens on 4. Parameters 0 and 9 are no
    // outputs, so those records open on 3.
    for (const Case c : {Case{5, 0, 5}, Case{5, 7, 7}, Case{4, 7, 4}, Case{5, 8, 8}, Case{3, 6, 6},
                         Case{4, 0, 4}, Case{0, 0, 3}, Case{3, 9, 3}, Case{9, 4, 3}}) {
        CLevelConfigurationData_s record;
        record.measurementMode = c.parameter;
        record.levelSubCategory = c.output;
        Page page;
        page.SetConfigData(&record);
        // UpdatePage(0) brings the record into the controls and UpdatePage(1) stores the choice;
        // the record must be set before either.
        ASSERT_TRUE(page.UpdatePage(0));
        EXPECT_EQ(Page::GetSelectedMode(&page), c.opens) << c.parameter << "/" << c.output;
        EXPECT_EQ(CheckedRadios(page), 1);
        EXPECT_EQ(FindControl<CLabel>(&page, Page::kDescriptionLabel)->text().toStdString(),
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
    // Outputs 6, 7 and 8 are variants stored under a basic parameter: 6 under 3, and 7 and 8 under
    // 5.
    for (const Case c : {Case{3, 3}, Case{4, 4}, Case{5, 5}, Case{6, 3}, Case{7, 5}, Case{8, 5}}) {
        CLevelConfigurationData_s record;
        // Starting from 4 makes a parameter left unchanged visible in every case but that of
        // output 4.
        record.measurementMode = 4;
        Page page;
        page.SetConfigData(&record);
        page.UpdatePage(0);
        Radio(page, c.output)->click();
        EXPECT_EQ(CheckedRadios(page), 1);
        ASSERT_TRUE(page.UpdatePage(1));
        EXPECT_EQ(record.levelSubCategory, c.output);
        EXPECT_EQ(record.measurementMode, c.parameter);
    }
}

TEST(LevelSetupMeasurementModeTest, ClickingTheCheckedRadioKeepsItChecked)
{
    CLevelConfigurationData_s record;
    record.measurementMode = 5;
    Page page;
    page.SetConfigData(&record);
    page.UpdatePage(0);
    // The button is already checked from the record, and a second click must not switch it off.
    Radio(page, 5)->click();
    EXPECT_EQ(Page::GetSelectedMode(&page), 5);
}

TEST(LevelSetupMeasurementModeTest, NoRadioStoresNoOutputAndDepth)
{
    CLevelConfigurationData_s record;
    record.measurementMode = 5;
    record.levelSubCategory = 7;
    Page page;
    page.SetConfigData(&record);
    // UpdatePage(0) is left out on purpose, so no button is checked. Storing then overwrites the 7
    // and 5 with output 0 and parameter 3.
    ASSERT_TRUE(page.UpdatePage(1));
    EXPECT_EQ(record.levelSubCategory, 0);
    EXPECT_EQ(record.measurementMode, 3);
}

TEST(LevelSetupMeasurementModeTest, TextsAndSelectionWorkOnAnotherPageWithTheSameControls)
{
    // A bare widget with the same ids is enough, because the functions tested here are static and
    // find their controls by id.
    QWidget other;
    for (const Page::ModeRadio& choice : Page::kModeRadios) {
        SetControlId(new QRadioButton(&other), choice.radioId);
    }
    auto* question = new CLabel(&other);
    SetControlId(question, Page::kQuestionLabel);
    Page::LoadControlTexts(&other);
    EXPECT_EQ(question->text(), QString::fromStdString(LoadMessageText(1134).ToUtf8()));
    EXPECT_EQ(Radio(other, 7)->text(), QString::fromStdString(LoadMessageText(1158).ToUtf8()));
    // Outputs 6 and 3 share one text.
    EXPECT_EQ(Radio(other, 6)->text(), Radio(other, 3)->text());
    EXPECT_EQ(Page::GetSelectedMode(&other), 0);
    Radio(other, 8)->setChecked(true);
    // Radio buttons with the same parent exclude each other, so checking 4 releases 8.
    Radio(other, 4)->setChecked(true);
    EXPECT_EQ(Page::GetSelectedMode(&other), 4);
}

} // namespace
