#include "ui/mydata/CDlgMainMyData.h"

#include "controls/WindowMessages.h"

CDlgMainMyData::CDlgMainMyData(CMVesk& vesk, ISettings& settings, ILocationMaster& locations, QWidget* parent)
    : QWidget(parent), m_vesk(vesk), m_settings(settings), m_locations(locations)
{
}

void CDlgMainMyData::RebuildDataTree(bool) {}

void CDlgMainMyData::ExpandRootItem() {}

void CDlgMainMyData::LockControls(bool) {}

bool CDlgMainMyData::SelectTreeItem(const QString&, const QString&, uint32_t)
{
    return false;
}

void CDlgMainMyData::SetDataViewMode(int) {}

uint16_t CDlgMainMyData::GetSelectedItemKind() const
{
    return 0;
}

bool CDlgMainMyData::GetSelectedConnection(QString&, QString&) const
{
    return false;
}

bool CDlgMainMyData::ApplySelectedConnectionForm()
{
    return true;
}

QObject* CDlgMainMyData::GetSiteForm() const
{
    return nullptr;
}

void CDlgMainMyData::OnEditCopy() {}

void CDlgMainMyData::OnEditCut() {}

void CDlgMainMyData::OnEditPaste() {}

void CDlgMainMyData::DeleteTreeItem() {}

void CDlgMainMyData::ExportLogAs() {}

void CDlgMainMyData::ExportSelectionToFiles(bool) {}

void CDlgMainMyData::PrintView() {}

void CDlgMainMyData::ShowSelectedItemProperties() {}

void CDlgMainMyData::OnNewSiteGroup() {}

void CDlgMainMyData::OnNewSite() {}

void CDlgMainMyData::OnNewConnection() {}

void CDlgMainMyData::SaveTreeSelection() {}

void CDlgMainMyData::DestroyPlotControls() {}

void CDlgMainMyData::OnTreeRefreshRequest(std::unique_ptr<MyDataTreeRefreshRequest_s>) {}

bool CDlgMainMyData::event(QEvent* event)
{
    if (event->type() == static_cast<QEvent::Type>(WindowMessage::MyDataTreeRefreshRequest)) {
        OnTreeRefreshRequest(static_cast<WindowMessageEvent*>(event)->TakePayload());
        return true;
    }
    return QWidget::event(event);
}
