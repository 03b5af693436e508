#pragma once
// The property form of a site in the My Data pane: name, optional coordinates, photo, the saved
// connections of the site and its notes. Save stores the site, refreshes the dashboard's site list,
// tells the tree and, for the connected instrument's own site, writes the name and coordinates into
// the instrument. While the instrument runs or holds a suspended log for the site, its name and
// coordinates cannot be changed. User-interface thread only.

#include "sitedb/CLocation.h"

#include <QString>
#include <QWidget>

class SiteFormControls;

class CDlgPanelMyDataViewSite : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kModeNew = 0;
    static constexpr int kModeExisting = 1;

    explicit CDlgPanelMyDataViewSite(QWidget* parent = nullptr, int mode = kModeNew,
                                     const QString& siteName = QString());

    void SetMode(int mode) { m_mode = mode; }
    void SetSiteName(const QString& name) { m_siteName = name; }
    // Fills every control for the mode and site name.
    void LoadForm();
    // Save: stores the site and tells the tree; false when refused or failed.
    bool ApplySiteForm();
    // After a connection (connected true) or a disconnection: what may be edited is decided again.
    void OnSiteEditStateChangeRequest(bool connected);

    SiteFormControls& Controls() { return *m_controls; }
    const CLocation& GetLoadedRecord() const { return m_loaded; }

protected:
    bool event(QEvent* event) override;

private:
    bool ReadSiteRecord();
    void UpdateEditState();
    bool ValidateSiteForm();
    // The refusal text, or empty when the site may be stored.
    QString CanEditSite() const;
    bool SaveSite();
    void OnImportPhoto();
    void OnAddNote();
    void OnViewNotes();
    void OnSitePhotoClicked();
    bool IsDeviceLoggingFor(const QString& name, Qt::CaseSensitivity sensitivity) const;

    SiteFormControls* m_controls;
    int m_mode;
    QString m_siteName;
    QString m_groupName;
    uint32_t m_kind = kLocationKindSite;
    CLocation m_loaded;
    CLocation m_working;
    QString m_photoPath;
    QString m_photoFileName;
};
