#include "ui/mydata/CDlgPopUpSiteList.h"

CDlgPopUpSiteList::CDlgPopUpSiteList(CMVesk& vesk, ILocationMaster& locations, int mode,
                                     const QString& preselectedSite, QWidget* parent)
    : QDialog(parent), m_vesk(vesk), m_locations(locations), m_mode(mode), m_preselectedSite(preselectedSite)
{
}

int CDlgPopUpSiteList::exec()
{
    setResult(QDialog::Rejected);
    return QDialog::Rejected;
}
