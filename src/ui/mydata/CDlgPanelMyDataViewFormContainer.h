#pragma once
// The part of the My Data right pane that holds the property forms of a connection, a site and a site
// group, shows one of them at a time and scrolls it when the pane is smaller than the forms (every
// form scrolls over the extent of the largest, the connection form).

#include "controls/CTWDialog.h"

#include <QString>

class CDlgPanelMyDataViewConnection;
class CDlgPanelMyDataViewSite;
class CDlgPanelMyDataViewSiteGroup;
class QScrollArea;
class QStackedWidget;

class CDlgPanelMyDataViewFormContainer : public CTWDialog
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 163;

    enum class Form
    {
        None,
        Site,
        Connection,
        SiteGroup,
    };

    explicit CDlgPanelMyDataViewFormContainer(QWidget* parent = nullptr);

    // Each shows its form (the others hidden, scrolled back to the top left); 1. The site form takes the
    // form mode (0 new, 1 existing); an empty name or id asks for a new site, connection or group.
    int ShowSiteForm(int formMode, const QString& siteName);
    int ShowConnectionForm(const QString& connectionId);
    int ShowSiteGroupForm(const QString& groupName);
    // Save of the connection form: 1 stored (or another form shown), 0 refused or not stored.
    int ApplyConnectionForm();

    Form GetShownForm() const { return m_form; }
    const QString& GetShownKey() const { return m_key; }
    CDlgPanelMyDataViewConnection* GetConnectionForm() const { return m_connection; }
    // The site form, which takes the site-edit state request of the main view.
    CDlgPanelMyDataViewSite* GetSiteForm() const { return m_site; }
    CDlgPanelMyDataViewSiteGroup* GetSiteGroupForm() const { return m_siteGroup; }

private:
    int Show(Form form, const QString& key);

    QScrollArea* m_scroll;
    QStackedWidget* m_forms;
    CDlgPanelMyDataViewConnection* m_connection;
    CDlgPanelMyDataViewSite* m_site;
    CDlgPanelMyDataViewSiteGroup* m_siteGroup;
    Form m_form = Form::Site;
    QString m_key;
};
