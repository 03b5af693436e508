#include "ui/setup/LevelReferenceReminder.h"
#include "ui/setup/CDlgWizardLevelReferenceBase.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace {

TEST(LevelReferenceReminderTest, WithCheckTheSoftwareBitDecidesAndWithoutItIsNotRead)
{
    int reads = 0;
    const auto clear = [&] {
        ++reads;
        return false;
    };
    const auto set = [&] {
        ++reads;
        return true;
    };
    EXPECT_TRUE(ShowLevelReferenceReminder(true, 1, clear));
    EXPECT_EQ(reads, 1);
    EXPECT_TRUE(ShowLevelReferenceReminder(true, 1, set));
    EXPECT_EQ(reads, 2);
    EXPECT_TRUE(ShowLevelReferenceReminder(false, 1, set));
    EXPECT_EQ(reads, 2);
    EXPECT_TRUE(ShowLevelReferenceReminder(true, 1, nullptr));
}

TEST(LevelReferenceReminderTest, TheReminderEndsWithCancelWithoutShowing)
{
    CDlgWizardLevelReferenceBase reminder(4);
    EXPECT_EQ(reminder.exec(), QDialog::Rejected);
    EXPECT_FALSE(reminder.isVisible());
    EXPECT_EQ(reminder.GetParameter(), 4);
}

} // namespace
