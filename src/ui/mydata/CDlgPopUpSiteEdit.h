#pragma once
// The modal dialog in which the site list creates a site or edits one: name, optional coordinates,
// photo and the saved connections of the site (moved between the lists by a double click). OK stores
// the site, refreshes the dashboard's site list, tells the My Data tree and closes; it never writes into
// the instrument. Enter and Escape do not close it. User-interface thread only.

#include "sitedb/CLocation.h"

#include <QDialog>
#include <QString>

class SiteFormControls;

class CDlgPopUpSiteEdit : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kModeNew = 0;
    static constexpr int kModeExisting = 1;

    CDlgPopUpSiteEdit(QWidget* parent, int mode, const QString& siteName);

    // The name entered (trimmed once OK passed its checks).
    QString GetSiteName() const { return m_siteName; }
    // OK: stores the site and closes; false (the dialog stays open) when refused or failed.
    bool SaveSite();

    SiteFormControls& Controls() { return *m_controls; }

private:
    void FillSiteFields();
    bool ReadSiteRecord();
    void UpdateEditState();
    bool ValidateSite();
    QString CanEditSite() const;
    bool StoreSite();
    void OnImportPhoto();

    SiteFormControls* m_controls;
    int m_mode;
    QString m_siteName;
    CLocation m_record;
    // The name of the record as stored: the one an edit replaces.
    CWideString m_storedName;
    QString m_groupName;
    uint32_t m_kind = kLocationKindSite;
    QString m_photoPath;
    QString m_photoFileName;
};
