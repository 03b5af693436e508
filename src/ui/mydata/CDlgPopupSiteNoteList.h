#pragma once
// The notes of one site with their date and time, in the order they were added; Add Note adds one.

#include <QDialog>
#include <QString>

class CListCtrlEx;

class CDlgPopupSiteNoteList : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kNoteList = 1479;
    static constexpr int kAddNoteButton = 1126;

    explicit CDlgPopupSiteNoteList(QWidget* parent = nullptr);

    // The site whose notes are listed; the list is read at once.
    void SetSiteName(const QString& name);
    void FillNoteList();
    CListCtrlEx* List() const { return m_list; }

private:
    void OnAddNote();

    QString m_siteName;
    CListCtrlEx* m_list;
};
