#pragma once
// The report list of the program: a QTreeView over an item model (its own, or a model that answers a
// million rows on demand) that keeps a saved width and a visible flag per column, so that columns can
// be hidden (width 0) and shown again, sizes columns to their contents and prints its visible columns
// as a paginated table. Column operations refuse a bad index with false.

#include "controls/ListPrintPagination.h"

#include <QFont>
#include <QHeaderView>
#include <QPixmap>
#include <QStandardItemModel>
#include <QString>
#include <QStringList>
#include <QTreeView>

#include <cstdint>
#include <vector>

class QPainter;
class QPrinter;

class CListCtrlEx : public QTreeView
{
    Q_OBJECT

public:
    static constexpr int kAutoWidthPadding = 15;
    static constexpr int kAutoSizePadding = 20;
    static constexpr int kMaxTitleLength = 254;

    explicit CListCtrlEx(QWidget* parent = nullptr);

    // Shows another model in place of the list's own (not owned); null returns to the own one.
    void SetDataModel(QAbstractItemModel* model);

    // Appends a column; width -1 is the title's width plus 15. The new column's index, -1 on failure.
    int AddColumn(const QString& title, int width = -1);
    bool SetColumnWidthEx(int column, int width);
    bool DeleteColumnEx(int column);
    // Hides (width 0) or shows (the saved width) the column; columns can then be reordered by dragging.
    bool ShowColumn(int column, bool show);
    bool IsColumnVisible(int column) const;
    int GetSavedColumnWidth(int column) const;
    // Every column as wide as its title or its widest text, plus 20.
    void AutoSizeColumns();
    int GetColumnCount() const;
    // The width the column needs to show each of its cells whole.
    // The room a column's text leaves before the next column.
    static constexpr int kTextGap = 4;
    // The widths that the column's cells and its title need, clear of the next column.
    int ContentWidth(int column) const { return sizeHintForColumn(column) + kTextGap; }
    int TitleWidth(int column) const { return header()->sectionSizeHint(column) + kTextGap; }
    bool GetColumnTitle(int column, QString& title) const;

    int GetItemCount() const;
    QString GetItemText(int item, int subitem) const;
    // Subitem 0 inserts a row at item, any other sets that cell; false for a negative subitem.
    bool InsertOrSetItem(int item, int subitem, const QString& text);
    // Sets an existing cell; false for a negative subitem or an item past the last.
    bool SetItemEx(int item, int subitem, const QString& text);
    void SelectItem(int item);
    // Selects the first row whose first column equals the text ignoring case, scrolled into view; false
    // only for an empty text.
    bool SelectItemByText(const QString& text);
    int GetFirstSelectedItem() const;
    void SetGridLines(bool on);
    bool HasGridLines() const { return m_gridLines; }
    void SetFontHeight(int pixelHeight);

    // The faces of the measuring, title and body print fonts; an empty second or third takes the first,
    // an empty first changes nothing.
    void SetPrintFontNames(const QString& face1, const QString& face2 = QString(),
                           const QString& face3 = QString());
    // Check marks and item data of the rows, kept in the list's own model. With check boxes on, every
    // row shows a box that the user ticks with the mouse or the space bar. A row past the end, or a
    // list showing another model, refuses the setters with false and reads unchecked and 0.
    void SetCheckBoxes(bool on);
    bool HasCheckBoxes() const { return m_checkBoxes; }
    bool SetCheck(int item, bool checked);
    bool GetCheck(int item) const;
    bool SetItemData(int item, intptr_t data);
    intptr_t GetItemData(int item) const;

    // Asks for a printer through the prompt seam and prints the visible columns; true also for Cancel,
    // false when the printer could not print.
    bool Print(const QString& title, bool titleFullWidth, bool titleFrame, bool headerEveryPage);
    // Where the rows fall when printed on that printer (what Print would give).
    ListPrintLayout PrintLayoutFor(QPrinter& printer, const QString& title, bool titleFullWidth,
                                   bool headerEveryPage) const;

    // Item and header images -------------------------------------------------------------------------
    // The list's images, indexed from 0; they set the icon size. Rows and header items show them by index.
    void SetImageList(const std::vector<QPixmap>& images);
    // Shows image `image` in the row's first cell; false for a row or image index out of range.
    bool SetItemImage(int item, int image);
    // The row's image index, -1 when it shows none.
    int GetItemImage(int item) const;
    // Shows image `image` in the column's header item; false for a column or image index out of range.
    bool SetHeaderImage(int column, int image);
    int GetHeaderImage(int column) const;

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;

private:
    class PrintJob;

    bool IsValidColumn(int column) const;
    void EnsureColumnState();
    void OnSectionResized(int column, int oldWidth, int newWidth);
    void OnDividerDoubleClicked(int column);
    void SetHeaderWidth(int column, int width);
    std::vector<int> VisibleColumns() const;
    QString HeaderTitle(int column) const;

    QStandardItemModel m_ownItems;
    QFont m_listFont;
    QStringList m_printFaces{QString(), QString(), QString()};
    std::vector<int> m_savedWidths;
    std::vector<bool> m_visible;
    bool m_gridLines = false;
    bool m_settingWidth = false;

    // Check marks and item data.
    const QStandardItem* OwnItem(int item) const;
    QStandardItem* MakeOwnItem(int item);
    void MakeCheckable(int firstRow, int lastRow);
    bool m_checkBoxes = false;
    std::vector<QPixmap> m_images;
};
