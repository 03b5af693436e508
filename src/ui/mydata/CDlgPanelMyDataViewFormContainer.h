#pragma once
// The part of the My Data right pane that holds the property forms of a connection, a site and a site
// group, shows one of them at a time and scrolls it when the pane is smaller than the forms (every
// form scrolls over the extent of the largest, the connection form).

#include <QScrollArea>
#include <QString>

class CDlgPanelMyDataViewConnection;
class CDlgPanelMyDataViewSite;
class CDlgPanelMyDataViewSiteGroup;
class QStackedWidget;

class CDlgPanelMyDataViewFormContainer : public QScrollArea
{
    Q_OBJECT
public:
    // Which form is shown.
    enum ShownForm : int
    {
        kConnectionForm = 1,
        kSiteForm = 2,
        kSiteGroupForm = 3,
    };

    explicit CDlgPanelMyDataViewFormContainer(QWidget* parent = nullptr);

    // Each shows its form (the others hidden, scrolled back to the top left); 1.
    int ShowConnectionForm();
    int ShowConnectionFormFor(const QString& connectionId);
    int ShowSiteForm();
    int ShowSiteFormFor(int mode, const QString& siteName);
    int ShowSiteGroupForm();
    int ShowSiteGroupFormFor(const QString& groupName);
    // Save of the connection form.
    bool ApplyConnectionForm();

    CDlgPanelMyDataViewConnection* GetConnectionForm() const { return m_connection; }
    CDlgPanelMyDataViewSite* GetSiteForm() const { return m_site; }
    CDlgPanelMyDataViewSiteGroup* GetSiteGroupForm() const { return m_siteGroup; }
    int GetShownForm() const { return m_shown; }

private:
    int Show(ShownForm form);

    QStackedWidget* m_forms;
    CDlgPanelMyDataViewConnection* m_connection;
    CDlgPanelMyDataViewSite* m_site;
    CDlgPanelMyDataViewSiteGroup* m_siteGroup;
    int m_shown = kSiteForm;
};
