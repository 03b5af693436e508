#pragma once
// The My Data panel: the tree of sites, site groups, logs and connections, with the text, graph and
// form views of the selected item.
// Until its tree and views are built, the panel is empty: nothing is selected, there is no connection
// form to apply (which counts as applied) and no site form, and tree refresh requests are dropped.

#include "services/MyDataTreeRefreshRequest.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>

class CMVesk;
class ILocationMaster;
class ISettings;

class CDlgMainMyData : public QWidget
{
    Q_OBJECT

public:
    CDlgMainMyData(CMVesk& vesk, ISettings& settings, ILocationMaster& locations, QWidget* parent = nullptr);

    // Builds the tree again from the working folder and the stored data; restore: reselect the stored
    // selection.
    void RebuildDataTree(bool restoreSelection);
    void ExpandRootItem();
    // A locked panel takes no input (the working folder is missing).
    void LockControls(bool lock);
    // Selects the first item of that kind whose label is log (location when log is empty); false when
    // there is none.
    bool SelectTreeItem(const QString& location, const QString& log, uint32_t kind);
    void SetDataViewMode(int mode);

    // The selected tree item's kind, 0 when nothing is selected.
    uint16_t GetSelectedItemKind() const;
    // The selected connection's key and label; false when no connection is selected.
    bool GetSelectedConnection(QString& key, QString& label) const;
    // Validates and stores the connection form shown for the selected connection; true when there is
    // none to store.
    bool ApplySelectedConnectionForm();
    // The site form of the right pane, which takes the site-edit state request; null when there is none.
    QObject* GetSiteForm() const;

    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    void DeleteTreeItem();
    void ExportLogAs();
    void ExportSelectionToFiles(bool csv);
    void PrintView();
    void ShowSelectedItemProperties();
    void OnNewSiteGroup();
    void OnNewSite();
    void OnNewConnection();
    // On closing and ending the session.
    void SaveTreeSelection();
    void DestroyPlotControls();

    // Applies a refresh request of the tree (null: rebuild it).
    void OnTreeRefreshRequest(std::unique_ptr<MyDataTreeRefreshRequest_s> request);

protected:
    bool event(QEvent* event) override;

private:
    CMVesk& m_vesk;
    ISettings& m_settings;
    ILocationMaster& m_locations;
};
