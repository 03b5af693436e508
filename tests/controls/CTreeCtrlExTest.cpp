/*
 * Checks two things about the tree: child items dragged onto other items, and a selection that is
 * told once it has settled. A release over a valid target posts an event to the parent window,
 * which trades the value in it for the two items through TakeDroppedItems. As the event arrives
 * later, the items may be gone by then, so that trade can fail and the receiver counts such drops
 * apart. The selection tests wait for the signal itself and use a later change as the end mark,
 * not a fixed pause.
 */
#include "controls/CTreeCtrlEx.h"
#include "controls/WindowMessages.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace {

// The parent window of the tree: records the drops posted to it.
class DropReceiver : public QWidget
{
public:
    // The items belong to the tree, so these pointers are good only until it is cleared.
    struct Drop
    {
        QTreeWidgetItem* dragged;
        QTreeWidgetItem* target;
    };
    std::vector<Drop> drops;
    int dropsGone = 0; // posted drops whose items were gone on arrival
    // Must be set before the first drop arrives, because event() uses it unchecked.
    CTreeCtrlEx* tree = nullptr;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == static_cast<QEvent::Type>(WindowMessage::TreeItemDropped)) {
            auto* message = static_cast<WindowMessageEvent*>(event);
            Drop drop{};
            // The event carries a key and not the item pointers, so the tree can still refuse when
            // the items no longer exist.
            if (tree->TakeDroppedItems(message->WParam(), drop.dragged, drop.target)) {
                drops.push_back(drop);
            } else {
                ++dropsGone;
            }
            return true;
        }
        // Layout, show and paint events must go on to QWidget, or the tree would not be laid out.
        return QWidget::event(event);
    }
};

// R1 { c1 { g1 } }, R2 { c2 }, with room below the items for a drop on empty space.
class CTreeCtrlExDragTest : public testing::Test
{
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&receiver);
        tree = new CTreeCtrlEx(&receiver);
        receiver.tree = tree;
        layout->addWidget(tree);
        r1 = new QTreeWidgetItem(tree, {"Site group 1"});
        c1 = new QTreeWidgetItem(r1, {"Site A"});
        g1 = new QTreeWidgetItem(c1, {"Log 1"});
        r2 = new QTreeWidgetItem(tree, {"Site group 2"});
        c2 = new QTreeWidgetItem(r2, {"Site B"});
        // An item in a collapsed branch has no visible rectangle, and At() would give no usable
        // point for it.
        tree->expandAll();
        receiver.resize(300, 400);
        receiver.show();
        // The item rectangles are reliable only once the window is up and laid out.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&receiver));
    }

    QPoint At(QTreeWidgetItem* item) const { return tree->visualItemRect(item).center(); }

    // Press on the item, move over each point in turn, release on the last.
    void Drag(QTreeWidgetItem* item, std::vector<QPoint> path)
    {
        QWidget* viewport = tree->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, At(item));
        // This first move starts the drag, so the points in the path are all visited with the drag
        // under way. The path must not be empty, since the release takes its last point.
        QTest::mouseMove(viewport, At(item) + QPoint(0, 20));
        for (const QPoint& point : path) {
            QTest::mouseMove(viewport, point);
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, path.back());
        // Delivers the posted drop, so a test can look at the receiver as soon as Drag() returns.
        QCoreApplication::processEvents();
    }

    DropReceiver receiver;
    CTreeCtrlEx* tree = nullptr;
    QTreeWidgetItem* r1 = nullptr;
    QTreeWidgetItem* c1 = nullptr;
    QTreeWidgetItem* g1 = nullptr;
    QTreeWidgetItem* r2 = nullptr;
    QTreeWidgetItem* c2 = nullptr;
};

TEST_F(CTreeCtrlExDragTest, ARootItemDoesNotDrag)
{
    QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, At(r1));
    QTest::mouseMove(tree->viewport(), At(r2));
    EXPECT_FALSE(tree->IsDragging());
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, At(r2));
    QCoreApplication::processEvents();
    EXPECT_TRUE(receiver.drops.empty());
    EXPECT_EQ(tree->selectedItems(), QList<QTreeWidgetItem*>{r1}); // the press selected, the move did not
}

TEST_F(CTreeCtrlExDragTest, DropsOnItselfItsChildOrEmptySpaceAreNotTold)
{
    // The first and third drags pass over a valid target before they end on an invalid one, so a
    // target remembered from an earlier move must not be used. The last point lies 5 pixels above
    // the lower edge, below all items.
    Drag(c1, {At(r2), At(c1)});
    Drag(c1, {At(g1)});
    Drag(c1, {At(c2), QPoint(20, tree->viewport()->height() - 5)});
    EXPECT_TRUE(receiver.drops.empty());
    EXPECT_FALSE(tree->IsDragging());
}

TEST_F(CTreeCtrlExDragTest, AChildDroppedOnItsOwnRootIsToldWithThatRootAndNoHighlight)
{
    QWidget* viewport = tree->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, At(c1));
    QTest::mouseMove(viewport, At(c1) + QPoint(0, 20));
    ASSERT_TRUE(tree->IsDragging());
    QTest::mouseMove(viewport, At(r1));
    // The item's own root gets no highlight, though a drop on it is still told, as the end of the
    // test shows.
    EXPECT_EQ(tree->DropHighlight(), nullptr);
    QTest::mouseMove(viewport, At(r2));
    EXPECT_EQ(tree->DropHighlight(), r2);
    // Going back from r2 must take the highlight off again, not leave it on the old target.
    QTest::mouseMove(viewport, At(r1));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, At(r1));
    EXPECT_EQ(tree->DropHighlight(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !receiver.drops.empty(); }));
    ASSERT_EQ(receiver.drops.size(), 1u);
    EXPECT_EQ(receiver.drops[0].dragged, c1);
    EXPECT_EQ(receiver.drops[0].target, r1);
}

TEST_F(CTreeCtrlExDragTest, AChildDroppedOnAnotherSitesItemIsTold)
{
    Drag(c2, {At(c1)});
    ASSERT_EQ(receiver.drops.size(), 1u);
    EXPECT_EQ(receiver.drops[0].dragged, c2);
    EXPECT_EQ(receiver.drops[0].target, c1);
}

TEST_F(CTreeCtrlExDragTest, ADropIsHandedOutOnce)
{
    Drag(c2, {At(c1)});
    ASSERT_EQ(receiver.drops.size(), 1u);
    QTreeWidgetItem* dragged = nullptr;
    QTreeWidgetItem* target = nullptr;
    // The receiver took the drop when its event came in, so a further request gets false and the
    // pointers stay null.
    EXPECT_FALSE(tree->TakeDroppedItems(1, dragged, target));
    EXPECT_EQ(dragged, nullptr);
}

TEST_F(CTreeCtrlExDragTest, ADropWhoseItemsWereRebuiltAwayDoesNothing)
{
    QWidget* viewport = tree->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, At(c2));
    QTest::mouseMove(viewport, At(c2) + QPoint(0, 20));
    QTest::mouseMove(viewport, At(c1));
    // Unlike Drag(), this does not process events afterwards, so the drop is still in the queue
    // when the tree is cleared.
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, At(c1));
    // The tree is rebuilt before the posted drop arrives.
    tree->clear();
    // New items can land at the addresses of the deleted ones, so comparing pointers alone could
    // not tell a stale drop from a live one.
    r1 = new QTreeWidgetItem(tree, {"Site group 1"});
    c1 = new QTreeWidgetItem(r1, {"Site A"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver.dropsGone == 1; }));
    EXPECT_TRUE(receiver.drops.empty());
}

TEST_F(CTreeCtrlExDragTest, ARebuildDuringADragEndsIt)
{
    QWidget* viewport = tree->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, At(c2));
    QTest::mouseMove(viewport, At(c2) + QPoint(0, 20));
    ASSERT_TRUE(tree->IsDragging());
    // Taken before clear(), which deletes c1.
    const QPoint onC1 = At(c1);
    tree->clear();
    r1 = new QTreeWidgetItem(tree, {"Site group 1"});
    c1 = new QTreeWidgetItem(r1, {"Site A"});
    tree->expandAll();
    QTest::mouseMove(viewport, onC1);
    EXPECT_FALSE(tree->IsDragging());
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, onC1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(receiver.drops.empty());
    // Zero here means that no drop was posted at all, as opposed to one that was posted and found
    // its items gone.
    EXPECT_EQ(receiver.dropsGone, 0);
}

// Ten minutes. The waits return as soon as their condition holds, so the limit costs time only
// when a test fails.
constexpr int kNoTimeLimitMs = 600000;

class CTreeCtrlExSelectionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < 6; ++i) {
            items.push_back(new QTreeWidgetItem(&tree, {QStringLiteral("Site %1").arg(i)}));
        }
    }

    CTreeCtrlEx tree;
    std::vector<QTreeWidgetItem*> items;
};

TEST_F(CTreeCtrlExSelectionTest, ABurstOfChangesIsToldOnceWithTheLastItem)
{
    QSignalSpy settled(&tree, &CTreeCtrlEx::selectionSettled);
    for (int i = 0; i < 5; ++i) {
        // No events are processed inside the loop, so the wait cannot run out between two changes,
        // however slow the machine is.
        tree.setCurrentItem(items[i]);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled.count() >= 1; }, kNoTimeLimitMs));
    // A later change is the marker: nothing of the burst may arrive between the two.
    tree.setCurrentItem(items[5]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled.count() >= 2; }, kNoTimeLimitMs));
    // A leftover from the burst would make this three.
    ASSERT_EQ(settled.count(), 2);
    EXPECT_EQ(settled.at(0).at(0).value<QTreeWidgetItem*>(), items[4]);
    EXPECT_EQ(settled.at(1).at(0).value<QTreeWidgetItem*>(), items[5]);
}

TEST_F(CTreeCtrlExSelectionTest, ChangesFurtherApartThanTheWaitAreEachTold)
{
    QSignalSpy settled(&tree, &CTreeCtrlEx::selectionSettled);
    tree.setCurrentItem(items[1]);
    // Waiting for the first signal before the next change keeps the two from merging into one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled.count() == 1; }, kNoTimeLimitMs));
    tree.setCurrentItem(items[2]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled.count() == 2; }, kNoTimeLimitMs));
    EXPECT_EQ(settled.at(1).at(0).value<QTreeWidgetItem*>(), items[2]);
}

TEST(CTreeCtrlExLifetimeTest, ATreeDestroyedWhilePendingTellsNothing)
{
    int toldByGoneTree = 0;
    QObject listener;
    auto gone = std::make_unique<CTreeCtrlEx>();
    new QTreeWidgetItem(gone.get(), {"Site A"});
    QObject::connect(gone.get(), &CTreeCtrlEx::selectionSettled, &listener, [&] { ++toldByGoneTree; });
    // Starts the wait; the tree is then destroyed before any event is processed, so its signal is
    // still due at that moment.
    gone->setCurrentItem(gone->topLevelItem(0));
    gone.reset();

    // A tree changed afterwards settles after the gone one would have.
    CTreeCtrlEx marker;
    new QTreeWidgetItem(&marker, {"Site B"});
    QSignalSpy settled(&marker, &CTreeCtrlEx::selectionSettled);
    marker.setCurrentItem(marker.topLevelItem(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled.count() == 1; }, kNoTimeLimitMs));
    EXPECT_EQ(toldByGoneTree, 0);
}

} // namespace
