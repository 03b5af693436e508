#include "ui/mydata/CDlgPanelMyDataViewFormContainer.h"

CDlgPanelMyDataViewFormContainer::CDlgPanelMyDataViewFormContainer(QWidget* parent) : CTWDialog(parent) {}

void CDlgPanelMyDataViewFormContainer::ShowSiteForm(int /*formMode*/, const QString& siteName)
{
    m_form = Form::Site;
    m_key = siteName;
}

void CDlgPanelMyDataViewFormContainer::ShowConnectionForm(const QString& connectionId)
{
    m_form = Form::Connection;
    m_key = connectionId;
}

void CDlgPanelMyDataViewFormContainer::ShowSiteGroupForm(const QString& groupName)
{
    m_form = Form::SiteGroup;
    m_key = groupName;
}

int CDlgPanelMyDataViewFormContainer::ApplyConnectionForm()
{
    return 0;
}
