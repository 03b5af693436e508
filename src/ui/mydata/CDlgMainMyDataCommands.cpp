// The commands of the My Data tree. Printing, the new-item forms and the whole-tree refresh are here;
// the context menu, Delete, the exports, copy and paste of a site's connection, the property dialogs and
// the single-item refresh requests come with the site and connection forms: until then they do nothing.
#include "ui/mydata/CDlgMainMyData.h"

#include "controls/WaitCursor.h"
#include "controls/WindowMessages.h"
#include "ui/mydata/CDlgPanelMyDataRight.h"

void CDlgMainMyData::OnEditCopy()
{
    if (m_rightPane->CanCopy()) {
        m_rightPane->Copy();
    }
}

void CDlgMainMyData::OnEditCut() {}

void CDlgMainMyData::OnEditPaste() {}

void CDlgMainMyData::DeleteTreeItem() {}

void CDlgMainMyData::ExportLogAs() {}

void CDlgMainMyData::ExportSelectionToFiles(bool /*csv*/) {}

void CDlgMainMyData::PrintView()
{
    const WaitCursor wait;
    m_rightPane->Print();
}

void CDlgMainMyData::ShowSelectedItemProperties() {}

void CDlgMainMyData::OnNewSiteGroup()
{
    m_rightPane->ShowNewSiteGroupForm();
}

void CDlgMainMyData::OnNewSite()
{
    m_rightPane->ShowNewSiteForm();
}

void CDlgMainMyData::OnNewConnection()
{
    m_rightPane->ShowNewConnectionForm();
}

QObject* CDlgMainMyData::GetSiteForm() const
{
    return nullptr;
}

void CDlgMainMyData::OnTreeRefreshRequest(std::unique_ptr<MyDataTreeRefreshRequest_s> request)
{
    if (!request) {
        RebuildDataTree(true);
    }
}

bool CDlgMainMyData::event(QEvent* event)
{
    if (event->type() == static_cast<QEvent::Type>(WindowMessage::MyDataTreeRefreshRequest)) {
        OnTreeRefreshRequest(static_cast<WindowMessageEvent*>(event)->TakePayload());
        return true;
    }
    return QWidget::event(event);
}
