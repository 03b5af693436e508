#pragma once
// What the four pages of the paged diagnostics dialog share: an embedded page of label and read-only
// value rows whose texts are read from one sensor the first time the page is shown and kept while the
// dialog is open.

#include "controls/CTWDialog.h"

#include <QMap>
#include <QString>

class QGridLayout;

class CDiagnosticsPage : public CTWDialog
{
    Q_OBJECT

public:
    explicit CDiagnosticsPage(QWidget* parent = nullptr);

    bool IsLoaded() const { return m_loaded; }
    // The page's text of a value edit (empty until loaded, and for a value whose read failed).
    QString ValueText(int editId) const { return m_texts.value(editId); }

protected:
    // Adds a label (with the id, when not 0) and a read-only edit at (row, column) and (row, column + 1).
    void AddValueRow(int row, int column, int editId, const QString& label, int labelId = 0);
    // The same in a group box of the page, with the group's grid.
    void AddValueRowIn(QWidget* group, QGridLayout* grid, int row, int column, int editId,
                       const QString& label, int labelId = 0);
    QGridLayout* Grid() const { return m_grid; }
    void SetValueText(int editId, const QString& text) { m_texts[editId] = text; }
    // Marks the page loaded and puts the kept texts into the edits.
    void FinishLoading();

private:
    QGridLayout* m_grid;
    QMap<int, QString> m_texts;
    bool m_loaded = false;
};
