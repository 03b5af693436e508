#pragma once
// The container of the property forms of the log viewer pane (connection, site, site group, and the
// empty forms for new ones). For now an empty page: it remembers which form it was asked for and shows
// none; storing a connection form reports that nothing was stored.

#include "controls/CTWDialog.h"

#include <QString>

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

    // formMode 0 new, 1 edit; an empty name or id asks for the empty form.
    void ShowSiteForm(int formMode, const QString& siteName);
    void ShowConnectionForm(const QString& connectionId);
    void ShowSiteGroupForm(const QString& groupName);
    // Validates and stores the connection form: 0, as no form is there to store.
    int ApplyConnectionForm();

    Form GetShownForm() const { return m_form; }
    const QString& GetShownKey() const { return m_key; }

private:
    Form m_form = Form::None;
    QString m_key;
};
