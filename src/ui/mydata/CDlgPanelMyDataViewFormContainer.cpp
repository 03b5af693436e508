/*
 * Builds the three property forms once, stacks them inside one scroll area and swaps the visible
 * one on request. Each public Show method fills its form first and then calls the private Show,
 * which raises it, resets the scroll bars and records which form and key are on screen. That
 * record later decides whether a save request has a connection form to act on.
 */
#include "ui/mydata/CDlgPanelMyDataViewFormContainer.h"

#include "ui/mydata/CDlgPanelMyDataViewConnection.h"
#include "ui/mydata/CDlgPanelMyDataViewSite.h"
#include "ui/mydata/CDlgPanelMyDataViewSiteGroup.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

CDlgPanelMyDataViewFormContainer::CDlgPanelMyDataViewFormContainer(QWidget* parent) : CTWDialog(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    layout->addWidget(m_scroll);
    // Made without a parent, because setWidget below hands it to the scroll area, which then owns
    // it with the forms inside.
    m_forms = new QStackedWidget;
    m_site = new CDlgPanelMyDataViewSite(m_forms);
    m_siteGroup = new CDlgPanelMyDataViewSiteGroup(m_forms);
    m_connection = new CDlgPanelMyDataViewConnection(m_forms);
    m_forms->addWidget(m_connection);
    m_forms->addWidget(m_site);
    m_forms->addWidget(m_siteGroup);
    // The largest form gives the extent over which every form scrolls.
    m_forms->setMinimumSize(m_connection->sizeHint().expandedTo(m_site->sizeHint()));
    m_scroll->setWidget(m_forms);
    Show(Form::Site, QString());
}

int CDlgPanelMyDataViewFormContainer::Show(Form form, const QString& key)
{
    // Form::None has no page of its own: it leaves the site form showing while m_form records
    // None.
    QWidget* shown = m_site;
    if (form == Form::Connection) {
        shown = m_connection;
    } else if (form == Form::SiteGroup) {
        shown = m_siteGroup;
    }
    m_forms->setCurrentWidget(shown);
    m_scroll->horizontalScrollBar()->setValue(0);
    m_scroll->verticalScrollBar()->setValue(0);
    m_form = form;
    m_key = key;
    return 1;
}

int CDlgPanelMyDataViewFormContainer::ShowSiteForm(int formMode, const QString& siteName)
{
    const bool isNew = siteName.isEmpty() && formMode == CDlgPanelMyDataViewSite::kModeNew;
    m_site->SetMode(isNew ? CDlgPanelMyDataViewSite::kModeNew : formMode);
    m_site->SetSiteName(siteName);
    m_site->LoadForm();
    return Show(Form::Site, siteName);
}

int CDlgPanelMyDataViewFormContainer::ShowConnectionForm(const QString& connectionId)
{
    if (connectionId.isEmpty()) {
        m_connection->PrepareNewConnection();
    } else {
        m_connection->LoadConnection(connectionId);
    }
    // A new connection is recorded under the empty key, not under the id that PrepareNewConnection
    // gives it.
    return Show(Form::Connection, connectionId);
}

int CDlgPanelMyDataViewFormContainer::ShowSiteGroupForm(const QString& groupName)
{
    m_siteGroup->SetMode(groupName.isEmpty() ? CDlgPanelMyDataViewSiteGroup::kModeNew
                                             : CDlgPanelMyDataViewSiteGroup::kModeExisting);
    m_siteGroup->SetGroupName(groupName);
    // LoadForm takes no arguments, so mode and name must be in place before it runs.
    m_siteGroup->LoadForm();
    return Show(Form::SiteGroup, groupName);
}

int CDlgPanelMyDataViewFormContainer::ApplyConnectionForm()
{
    // With another form shown there is no connection to refuse.
    if (m_form != Form::Connection) {
        return 1;
    }
    return m_connection->SaveConnection() ? 1 : 0;
}
