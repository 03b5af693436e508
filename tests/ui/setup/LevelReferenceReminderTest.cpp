#include "ui/setup/LevelReferenceReminder.h"
#include "services/CMVesk.h"
#include "ui/setup/CDlgWizardLevelReferenceBase.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace {

TEST(LevelReferenceReminderTest, AlwaysAnswersTrueWithOrWithoutAConnectedInstrument)
{
    CMVesk services;
    ASSERT_FALSE(services.GetSoftwareBit()); // nothing connected
    EXPECT_TRUE(ShowLevelReferenceReminder(services, true, 1));
    EXPECT_TRUE(ShowLevelReferenceReminder(services, false, 1));
}

TEST(LevelReferenceReminderTest, TheReminderEndsWithCancelWithoutShowing)
{
    CDlgWizardLevelReferenceBase reminder(4);
    EXPECT_EQ(reminder.exec(), QDialog::Rejected);
    EXPECT_FALSE(reminder.isVisible());
    EXPECT_EQ(reminder.GetParameter(), 4);
}

} // namespace
