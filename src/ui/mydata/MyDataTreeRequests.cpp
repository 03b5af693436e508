/*
 * Packs a tree change into a request and posts it to the My Data panel, which does the actual work
 * on its tree. Callers fill a MyDataTreeChange, for a site with the help of SetSiteParent, and
 * then post it.
 */
#include "ui/mydata/MyDataTreeRequests.h"

#include "controls/IMainView.h"
#include "controls/WidgetTexts.h"
#include "controls/WindowMessages.h"
#include "services/MyDataTreeRefreshRequest.h"

#include <memory>

namespace {

constexpr uint32_t kRequestSiteDataText = 352;

QObject* MyDataPanel()
{
    // The panel is looked up at each post, so no pointer to it outlives the main view.
    IMainView* view = GetMainView();
    return view ? view->GetMyDataPanel() : nullptr;
}

} // namespace

bool PostMyDataTreeChange(const MyDataTreeChange& change, bool select)
{
    auto request = std::make_unique<MyDataTreeRefreshRequest_s>();
    request->actionCode = change.action;
    request->parentKind = change.parentKind;
    request->parentName = ToWideString(change.parentName);
    request->oldName = ToWideString(change.oldName);
    request->itemKind = change.itemKind;
    request->itemText = ToWideString(change.itemText);
    request->itemKey = ToWideString(change.itemKey);
    // The request is moved into the message, so it must be complete by now.
    return PostRegisteredMessage(MyDataPanel(), WindowMessage::MyDataTreeRefreshRequest, 0, select ? 1 : 0,
                                 std::move(request));
}

bool PostMyDataTreeRebuild()
{
    // The same message without a request stands for a full rebuild.
    return PostRegisteredMessage(MyDataPanel(), WindowMessage::MyDataTreeRefreshRequest, 0, 0);
}

void SetSiteParent(MyDataTreeChange& change, const QString& groupName)
{
    // Only the two parent fields are set; the action and the item fields stay the caller's task.
    if (groupName.isEmpty()) {
        change.parentKind = kTreeNodeSiteData;
        change.parentName = MessageText(kRequestSiteDataText);
    } else {
        change.parentKind = kTreeNodeSiteGroup;
        change.parentName = groupName;
    }
}
