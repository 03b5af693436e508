/*
 * Checks that FindControl searches below a parent at any depth for the id set by SetControlId and
 * the type asked for, and gives null when either does not match.
 */
#include "controls/ControlIds.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace {

TEST(ControlIdsTest, FindsAControlByItsIdAndKind)
{
    QWidget parent;
    auto* inner = new QWidget(&parent);
    auto* label = new QLabel(inner);
    auto* button = new QPushButton(&parent);
    SetControlId(label, 1001);
    SetControlId(button, 1002);
    EXPECT_EQ(FindControl<QLabel>(&parent, 1001), label);
    EXPECT_EQ(FindControl<QWidget>(&parent, 1002), button);
    EXPECT_EQ(FindControl<QLabel>(&parent, 1002), nullptr);
    EXPECT_EQ(FindControl<QWidget>(&parent, 1003), nullptr);
    EXPECT_EQ(FindControl<QWidget>(nullptr, 1001), nullptr);
}

TEST(ControlIdsTest, ADirectChildWinsOverADeeperControlOfTheSameId)
{
    QWidget parent;
    auto* page = new QWidget(&parent);
    // The deeper button is made first, so a search that simply went down the tree in order of
    // creation would find it before the direct child.
    auto* deep = new QPushButton(page);
    auto* direct = new QPushButton(&parent);
    SetControlId(deep, kIdOk);
    SetControlId(direct, kIdOk);
    EXPECT_EQ(FindControl<QPushButton>(&parent, kIdOk), direct);
}

} // namespace
