#pragma once
// The modal list of every site of the site database, sorted by name. The user picks a site and, in the
// managing mode, creates, edits and deletes sites (each change is stored at once and the My Data tree is
// told). After OK the caller asks for the chosen name. User-interface thread only.

#include <QDialog>
#include <QString>

class CListCtrlEx;
class CMVesk;
class ILocationMaster;

class CDlgPopUpSiteList : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kModePick = 0;
    static constexpr int kModeManage = 1;
    static constexpr int kSiteList = 1478;
    static constexpr int kNewButton = 1175;
    static constexpr int kEditButton = 1147;
    static constexpr int kDeleteButton = 1145;

    CDlgPopUpSiteList(CMVesk& vesk, ILocationMaster& locations, int mode, const QString& preselect,
                      QWidget* parent = nullptr);
    ~CDlgPopUpSiteList() override;

    // 1 and the chosen site's name after OK with a selected row; 0 (name unchanged) otherwise.
    int GetSelectedSiteName(QString& name) const;
    // The chosen site's name; empty when none was chosen.
    QString GetSelectedSiteName() const;
    int GetMode() const { return m_mode; }

    bool FillSiteList();
    void UpdateButtons();
    // New (mode 0, empty name) or edit of the named site through the site edit dialog.
    void EditSite(int mode, const QString& siteName);
    void DeleteSelectedSite();
    CListCtrlEx* List() const { return m_list; }

    // The text of the coordinates column for a record: "45.5N 75.5W 100ft".
    static QString FormatCoordinates(double latitude, double longitude, double elevation, uint32_t unit);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void InitControls(const QString& preselect);
    void OnOK();
    void OnEdit();
    void SelectSite(const QString& name);
    QString SelectedSiteName() const;
    bool IsDeviceSite(const QString& name, bool includeReadyAndPending) const;
    void SaveColumnWidths();

    CMVesk& m_vesk;
    ILocationMaster& m_sites;
    int m_mode;
    QString m_chosen;
    bool m_chosenSet = false;
    QString m_current;
    CListCtrlEx* m_list;
};
