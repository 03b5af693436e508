#include "ui/mydata/CDlgPanelMyDataViewFormContainer.h"

#include "ui/mydata/CDlgPanelMyDataViewConnection.h"
#include "ui/mydata/CDlgPanelMyDataViewSite.h"
#include "ui/mydata/CDlgPanelMyDataViewSiteGroup.h"

#include <QScrollBar>
#include <QStackedWidget>

CDlgPanelMyDataViewFormContainer::CDlgPanelMyDataViewFormContainer(QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    m_forms = new QStackedWidget;
    m_site = new CDlgPanelMyDataViewSite(m_forms);
    m_siteGroup = new CDlgPanelMyDataViewSiteGroup(m_forms);
    m_connection = new CDlgPanelMyDataViewConnection(m_forms);
    m_forms->addWidget(m_connection);
    m_forms->addWidget(m_site);
    m_forms->addWidget(m_siteGroup);
    // The largest form gives the extent over which every form scrolls.
    m_forms->setMinimumSize(m_connection->sizeHint().expandedTo(m_site->sizeHint()));
    setWidget(m_forms);
    Show(kSiteForm);
}

int CDlgPanelMyDataViewFormContainer::Show(ShownForm form)
{
    QWidget* const forms[] = {m_connection, m_site, m_siteGroup};
    m_forms->setCurrentWidget(forms[form - kConnectionForm]);
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    m_shown = form;
    return 1;
}

int CDlgPanelMyDataViewFormContainer::ShowConnectionForm()
{
    m_connection->PrepareNewConnection();
    return Show(kConnectionForm);
}

int CDlgPanelMyDataViewFormContainer::ShowConnectionFormFor(const QString& connectionId)
{
    m_connection->LoadConnection(connectionId);
    return Show(kConnectionForm);
}

int CDlgPanelMyDataViewFormContainer::ShowSiteForm()
{
    m_site->SetMode(CDlgPanelMyDataViewSite::kModeNew);
    m_site->LoadForm();
    return Show(kSiteForm);
}

int CDlgPanelMyDataViewFormContainer::ShowSiteFormFor(int mode, const QString& siteName)
{
    m_site->SetMode(mode);
    m_site->SetSiteName(siteName);
    m_site->LoadForm();
    return Show(kSiteForm);
}

int CDlgPanelMyDataViewFormContainer::ShowSiteGroupForm()
{
    m_siteGroup->SetMode(CDlgPanelMyDataViewSiteGroup::kModeNew);
    m_siteGroup->LoadForm();
    return Show(kSiteGroupForm);
}

int CDlgPanelMyDataViewFormContainer::ShowSiteGroupFormFor(const QString& groupName)
{
    m_siteGroup->SetMode(CDlgPanelMyDataViewSiteGroup::kModeExisting);
    m_siteGroup->SetGroupName(groupName);
    m_siteGroup->LoadForm();
    return Show(kSiteGroupForm);
}

bool CDlgPanelMyDataViewFormContainer::ApplyConnectionForm()
{
    return m_connection->SaveConnection();
}
