#include "ui/setup/LevelReferenceReminder.h"
#include "services/CMVesk.h"
#include "ui/setup/CDlgWizardLevelReferenceBase.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QChildEvent>
#include <QWidget>

namespace {

// Counts the windows made with the owner as their parent: the reminder dialog is the only one.
class ReminderWatch : public QObject
{
public:
    explicit ReminderWatch(QWidget& owner) { owner.installEventFilter(this); }
    int dialogs = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ChildAdded &&
            static_cast<QChildEvent*>(event)->child()->isWidgetType()) {
            ++dialogs;
        }
        return QObject::eventFilter(watched, event);
    }
};

TEST(LevelReferenceReminderTest, TheCheckedReminderRunsOnlyWhenTheInstrumentAsksForIt)
{
    CMVesk services;
    ASSERT_FALSE(services.GetSoftwareBit()); // nothing connected: the instrument asks for nothing
    QWidget owner;
    ReminderWatch watch(owner);
    EXPECT_TRUE(ShowLevelReferenceReminder(services, true, 1, &owner));
    EXPECT_EQ(watch.dialogs, 0);
    // Unchecked, the reminder runs; the answer is true either way.
    EXPECT_TRUE(ShowLevelReferenceReminder(services, false, 3, &owner));
    EXPECT_EQ(watch.dialogs, 1);
}

TEST(LevelReferenceReminderTest, TheReminderEndsWithCancelWithoutShowing)
{
    CDlgWizardLevelReferenceBase reminder(4);
    EXPECT_EQ(reminder.exec(), QDialog::Rejected);
    EXPECT_FALSE(reminder.isVisible());
    EXPECT_EQ(reminder.GetParameter(), 4);
}

} // namespace
