// The program's notifier told from a thread of its own, as the log sync tells it of the sites it finds:
// every notice reaches the windows on their thread, whole and in the order given, while the windows go
// on taking the earlier ones.

#include "MainViewTestSupport.h"

#include "controls/CTreeCtrlEx.h"
#include "services/IViewNotifier.h"
#include "services/MyDataTreeRefreshRequest.h"
#include "sitedb/MessageTexts.h"
#include "ui/mydata/CDlgMainMyData.h"

#include <QTreeWidgetItem>

#include <thread>

namespace {

constexpr uint32_t kSiteDataText = 352;

std::unique_ptr<MyDataTreeRefreshRequest_s> SiteAdded(const QString& name)
{
    auto request = std::make_unique<MyDataTreeRefreshRequest_s>();
    request->actionCode = kTreeActionAddItem;
    request->parentKind = kTreeNodeSiteData;
    request->parentName = LoadMessageText(kSiteDataText);
    request->itemKind = kTreeNodeSite;
    request->itemText = CWideString(name.toStdU16String());
    request->itemKey = request->itemText;
    return request;
}

using ViewNotifierThreadsTest = MainViewTest;

TEST_F(ViewNotifierThreadsTest, SitesToldFromAnotherThreadAllReachMyDataInTheOrderGiven)
{
    constexpr int kSites = 40;
    // The start-up question is declined.
    m_boxes.QueueAnswers({kMessageBoxIdNo});
    QCoreApplication::sendPostedEvents(&View());
    CDlgMainMyData* myData = View().MyDataPanel();
    ASSERT_NE(myData, nullptr);
    IViewNotifier* notifier = GetViewNotifier();
    ASSERT_NE(notifier, nullptr);
    const auto name = [](int i) { return QStringLiteral("Well %1").arg(i, 2, 10, QLatin1Char('0')); };
    // Each added site becomes the tree's current item as it comes.
    QStringList chosen;
    QObject::connect(&myData->Tree(), &QTreeWidget::currentItemChanged, [&](QTreeWidgetItem* current) {
        if (current && current->text(0).startsWith(QStringLiteral("Well "))) {
            chosen.push_back(current->text(0));
        }
    });

    std::thread sync([&] {
        for (int i = 0; i < kSites; ++i) {
            notifier->PostMyDataTreeRefreshRequest(SiteAdded(name(i)));
            notifier->FillDashboardSiteCombo();
        }
    });
    const auto found = [&](int i) {
        return myData->FindItemByLabel(name(i), kTreeNodeSite, myData->RootItem()) != nullptr;
    };
    const bool all = QTest::qWaitFor([&] { return found(kSites - 1); }, 20000);
    sync.join();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();

    ASSERT_TRUE(all);
    QStringList given;
    for (int i = 0; i < kSites; ++i) {
        EXPECT_TRUE(found(i)) << name(i).toStdString();
        given.push_back(name(i));
    }
    EXPECT_EQ(chosen, given);
}

} // namespace
