#pragma once
// The list of every site of the site database. Mode 1 lets the user pick a site (and write it into the
// connected instrument with Set), create, edit and delete sites; the caller gives the site to preselect.
// Until its pages are built, the dialog ends at once with Cancel and nothing is chosen.

#include <QDialog>
#include <QString>

class CMVesk;
class ILocationMaster;

class CDlgPopUpSiteList : public QDialog
{
    Q_OBJECT

public:
    CDlgPopUpSiteList(CMVesk& vesk, ILocationMaster& locations, int mode, const QString& preselectedSite,
                      QWidget* parent = nullptr);

    int GetMode() const { return m_mode; }
    // The site chosen with OK; empty when none was.
    QString GetSelectedSiteName() const { return m_selectedSite; }

    int exec() override;

private:
    CMVesk& m_vesk;
    ILocationMaster& m_locations;
    int m_mode;
    QString m_preselectedSite;
    QString m_selectedSite;
};
