/*
 * Keeps a saved width and a visible flag for each column beside the tree view's header, and lays
 * out and paints the list as a paginated table. The header holds the width on screen,
 * m_savedWidths the one to go back to; EnsureColumnState brings the two vectors up to the header's
 * column count before they are indexed. Widths set in code go through SetHeaderWidth, whose flag
 * keeps the resize handler from taking them for user drags. Printing builds a PrintJob, which
 * measures the columns first and then draws title, header and rows from those measures. Check
 * marks and item data live only in m_ownItems, while images go through whichever model is shown.
 */
#include "controls/CListCtrlEx.h"

#include "controls/ColorRef.h"
#include "controls/IPromptSink.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIcon>
#include <QPainter>
#include <QPrinter>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// The plain integers in this group are distances in the printer's own units, so their size on
// paper depends on its resolution; the cell padding and the font sizes are in points and scale
// with it.
constexpr int kPrintMargin = 5;
// Between a cell's text and its grid lines, on each side.
constexpr double kCellPaddingPoints = 3.0;
constexpr int kPrintLeft = 150;
constexpr int kPrintTop = 130;
constexpr int kPrintTitleRightInset = 50;
constexpr int kPrintBottomReserve = 100;
constexpr int kPrintWidthPadding = 30;
constexpr int kTitlePoints = 12;
constexpr int kBodyPoints = 10;
constexpr uint32_t kHeaderTextColor = 0x106A72;
const QColor kHeaderFill(220, 220, 220);

// Walks back from the end, so inner and leading blanks stay and a text of blanks alone becomes
// empty.
QString TrimmedRight(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace()) {
        --end;
    }
    return text.left(end);
}

QFont PrintFont(const QString& face, int points)
{
    QFont font(face);
    font.setPointSize(points);
    font.setWeight(QFont::Normal);
    return font;
}

// The image index a row or header item shows, beside its icon.
constexpr int kImageIndexRole = Qt::UserRole + 0x100;

} // namespace

// One print job's fonts, column widths and layout, in the printer's units.
class CListCtrlEx::PrintJob
{
public:
    // Measures every cell of the visible columns, so building a job reads the whole model once.
    // Faces are taken as SetPrintFontNames stores them: 0 measures column titles, 1 prints the
    // title, 2 prints the body. Passing the device to each font makes its point size resolve at
    // the printer's resolution, not the screen's.
    PrintJob(const CListCtrlEx& list, QPaintDevice& device)
        : m_list(list), m_device(device), m_columns(list.VisibleColumns()),
          m_titleFont(PrintFont(list.m_printFaces.at(1), kTitlePoints), &device),
          m_bodyFont(PrintFont(list.m_printFaces.at(2), kBodyPoints), &device),
          m_measuringFont(PrintFont(list.m_printFaces.at(0), kTitlePoints), &device)
    {
        const QFontMetrics body(m_bodyFont, &device);
        m_lineHeight = body.boundingRect(QStringLiteral("Height")).height();
        m_lineHeight = std::max(m_lineHeight, body.height());
        // Three points of padding in device units, but at least kPrintMargin: at 600 dpi 3 * 600 /
        // 72 = 25, at 72 dpi the 3 is raised to 5.
        m_padding = std::max(kPrintMargin, qRound(kCellPaddingPoints * device.logicalDpiY() / 72.0));
        // Measured before the title: a title box of the table's width needs the column widths.
        // Every text sets the line height too: a line with characters of a fallback face (Japanese in
        // a Latin face) is taller than the face's own.
        for (const int column : m_columns) {
            // Entry i of m_widths belongs to entry i of m_columns; the header and row loops index
            // both with the same i.
            m_widths.push_back(MeasureColumn(column));
        }
    }

    // Lower limit for rows; the strip below it is where PrintPageNumber puts its number.
    int PageBottom() const { return m_device.height() - kPrintBottomReserve; }
    // Height of a header or body row. With a line height of 100 and a padding of 25 it is 150.
    // Valid only once the constructor has measured all columns, since each may still raise
    // m_lineHeight.
    int RowPitch() const { return m_lineHeight + 2 * m_padding; }
    // Where the first row goes below a header started at y. Layout and PrintHeader both use it, so
    // the computed layout and the printed page agree: y = 400 with a pitch of 150 gives 400 + 15 +
    // 150 = 565.
    int HeaderBottom(int y) const { return y + 3 * kPrintMargin + RowPitch(); }

    // The box is either the page less an inset or exactly as wide as the table. Columns of 400 and
    // 300 with a padding of 25 put the right edge at 150 + 450 + 350 = 950.
    QRect TitleRect(const QString& title, bool fullWidth) const
    {
        int right = kPrintLeft;
        if (fullWidth) {
            right = m_device.width() - kPrintTitleRightInset;
        } else {
            for (const int width : m_widths) {
                right += width + 2 * m_padding;
            }
        }
        const QRect area(QPoint(kPrintLeft, kPrintTop), QPoint(right, m_device.height()));
        const QRect measured =
            QFontMetrics(m_titleFont, &m_device).boundingRect(area, Qt::TextWordWrap | Qt::AlignLeft, title);
        // Only the height comes from the wrapped text; the width stays that of the area, so the
        // frame of a short title still spans the table or page.
        return QRect(area.left(), area.top(), area.width(), measured.height());
    }

    // Repeats the arithmetic of PrintTitle and PrintHeader without painting. A change to the
    // vertical steps of either must be made here too, or page breaks no longer match what is
    // drawn.
    ListPrintLayout Layout(const QString& title, bool fullWidth, bool headerEveryPage) const
    {
        ListPrintLayout layout;
        layout.firstPageRowTop = HeaderBottom(TitleRect(title, fullWidth).bottom() + 1);
        layout.nextPageRowTop = headerEveryPage ? HeaderBottom(kPrintTop) : kPrintTop;
        layout.rowPitch = RowPitch();
        layout.pageBottom = PageBottom();
        return layout;
    }

    // Returns the first free y below the box, which is the y that PrintHeader expects.
    // QRect::bottom() is the last line inside the box, hence the + 1.
    int PrintTitle(QPainter& painter, const QString& title, bool fullWidth, bool frame) const
    {
        const QRect box = TitleRect(title, fullWidth);
        painter.setFont(m_titleFont);
        painter.setPen(Qt::black);
        if (frame) {
            painter.drawRect(box);
        }
        painter.drawText(box, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, title);
        return box.bottom() + 1;
    }

    // Draws the column titles from a gap below y and returns the y of the first row. The order of
    // m_columns is the order on paper.
    int PrintHeader(QPainter& painter, int y) const
    {
        const int top = y + 3 * kPrintMargin;
        painter.setFont(m_bodyFont);
        int x = kPrintLeft;
        for (size_t i = 0; i < m_columns.size(); ++i) {
            const int width = m_widths[i];
            const QRect box(x, top, width + 2 * m_padding, RowPitch());
            painter.setPen(Qt::black);
            painter.drawRect(box);
            // Filled after the outline and inset by 2 units on each side, so the fill does not
            // cover the border just drawn.
            painter.fillRect(box.adjusted(2, 2, -2, -2), kHeaderFill);
            painter.setPen(ColorRefToQColor(kHeaderTextColor));
            const QRect text(x + m_padding, top + m_padding, width, m_lineHeight);
            painter.drawText(text, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
                             m_list.HeaderTitle(m_columns[i]));
            // The same advance as in PrintRows and TitleRect; all three must change together or
            // the cells no longer line up under their titles.
            x += width + 2 * m_padding;
        }
        painter.setPen(Qt::black);
        return HeaderBottom(y);
    }

    // The rows from y down, breaking pages where the pagination says; false when a page cannot start.
    bool PrintRows(QPainter& painter, QPrinter& printer, int y, const ListPrintLayout& layout,
                   bool headerEveryPage)
    {
        // Counts printed pages from 1. An empty list skips the loop and still gets its number 1 at
        // the end.
        int page = 1;
        const int rows = m_list.GetItemCount();
        for (int row = 0; row < rows; ++row) {
            // Tested before the row is drawn, with y as the row's top. The number goes on the page
            // being finished, because newPage() leaves no way back to it.
            if (RowStartsNewPage(y, layout)) {
                PrintPageNumber(painter, page++);
                if (!printer.newPage()) {
                    return false;
                }
                y = headerEveryPage ? PrintHeader(painter, kPrintTop) : kPrintTop;
            }
            painter.setFont(m_bodyFont);
            painter.setPen(Qt::black);
            int x = kPrintLeft;
            for (size_t i = 0; i < m_columns.size(); ++i) {
                const int width = m_widths[i];
                // drawRect's outline reaches x plus the width and y plus the height, so
                // neighbouring cells share one line instead of drawing two.
                painter.drawRect(QRect(x, y, width + 2 * m_padding, RowPitch()));
                const QRect text(x + m_padding, y + m_padding, width, m_lineHeight);
                painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                                 m_list.GetItemText(row, m_columns[i]));
                x += width + 2 * m_padding;
            }
            y += RowPitch();
        }
        PrintPageNumber(painter, page);
        return true;
    }

private:
    // Returns the text width to reserve, without cell padding, and raises m_lineHeight as a side
    // effect. Titles are measured in the measuring font at 12 points although PrintHeader draws
    // them in the 10 point body font.
    int MeasureColumn(int column)
    {
        const QFontMetrics measuring(m_measuringFont, &m_device);
        const QFontMetrics body(m_bodyFont, &m_device);
        const QString title = m_list.HeaderTitle(column);
        int widest = measuring.horizontalAdvance(title);
        m_lineHeight = std::max(m_lineHeight, LineHeight(title));
        const int rows = m_list.GetItemCount();
        for (int row = 0; row < rows; ++row) {
            const QString text = m_list.GetItemText(row, column);
            // An empty cell counts as one letter, so a column without title or text still has some
            // width.
            widest = std::max(widest, body.horizontalAdvance(text.isEmpty() ? QStringLiteral("E") : text));
            m_lineHeight = std::max(m_lineHeight, LineHeight(text));
        }
        return widest + kPrintWidthPadding;
    }

    // The height of the text as one line in the body font, fallback faces included.
    int LineHeight(const QString& text) const
    {
        // Laid out as a real line because plain font metrics describe just the main face, while a
        // laid out line takes in the fallback faces its characters need. The height is rounded up,
        // so 40.2 becomes 41 and nothing is cut.
        QTextLayout layout(text, m_bodyFont, &m_device);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        return line.isValid() ? int(std::ceil(line.height())) : 0;
    }

    void PrintPageNumber(QPainter& painter, int page) const
    {
        painter.setFont(m_bodyFont);
        painter.setPen(Qt::black);
        const QString number = QString::number(page);
        const int height = QFontMetrics(m_bodyFont, &m_device).height();
        // Spans the whole device width, so the number is centred on the page and not under the
        // table.
        const QRect band(0, PageBottom(), m_device.width(), height + kPrintMargin);
        painter.drawText(band, Qt::AlignCenter | Qt::TextSingleLine, number);
    }

    const CListCtrlEx& m_list;
    QPaintDevice& m_device;
    std::vector<int> m_columns;
    QFont m_titleFont;
    QFont m_bodyFont;
    QFont m_measuringFont;
    int m_lineHeight = 0;
    int m_padding = kPrintMargin;
    std::vector<int> m_widths;
};

// Starts on the list's own model, with rows selected whole and cells not editable in place.
CListCtrlEx::CListCtrlEx(QWidget* parent) : QTreeView(parent)
{
    setModel(&m_ownItems);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // Lets the view take one row's height for all rows instead of asking each, which matters with
    // a model of very many rows.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A stretched last section would take the leftover room and override the width given to that
    // column.
    header()->setStretchLastSection(false);
    // Width 0 is how a column is hidden, so the header's minimum must allow it.
    header()->setMinimumSectionSize(0);
    header()->setSectionsMovable(false);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    // A divider double-click restores the saved width (or keeps a hidden column hidden) instead of
    // sizing to the contents.
    disconnect(header(), SIGNAL(sectionHandleDoubleClicked(int)), this, SLOT(resizeColumnToContents(int)));
    connect(header(), &QHeaderView::sectionHandleDoubleClicked, this, &CListCtrlEx::OnDividerDoubleClicked);
    connect(header(), &QHeaderView::sectionResized, this, &CListCtrlEx::OnSectionResized);
    m_listFont = font();
    const QString face = font().family();
    m_printFaces = {face, face, face};
    // Rows can enter the model by several routes; listening to the model gives each new one its
    // check box whichever route it took.
    connect(&m_ownItems, &QStandardItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { MakeCheckable(first, last); });
}

// The column state describes the old model's columns, so it is dropped and rebuilt from the new
// header: every column starts visible with its present width saved.
void CListCtrlEx::SetDataModel(QAbstractItemModel* model)
{
    setModel(model ? model : &m_ownItems);
    m_savedWidths.clear();
    m_visible.clear();
    EnsureColumnState();
}

// Checks the state vector as well as the header, since a model may gain or lose columns by itself
// and leave the two counts apart. A column that has no state yet is refused.
bool CListCtrlEx::IsValidColumn(int column) const
{
    return column >= 0 && column < static_cast<int>(m_visible.size()) && column < GetColumnCount();
}

// Only ever appends. Columns the model brought itself are taken as visible, with the width they
// have now as the saved one.
void CListCtrlEx::EnsureColumnState()
{
    const int columns = GetColumnCount();
    while (static_cast<int>(m_visible.size()) < columns) {
        // The size of m_visible is the index of the column being added, so the width must be read
        // before the flag is pushed.
        m_savedWidths.push_back(header()->sectionSize(static_cast<int>(m_visible.size())));
        m_visible.push_back(true);
    }
}

QString CListCtrlEx::HeaderTitle(int column) const
{
    return model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

// The width asked for is a minimum unless it is 0: asked for 40 with a title that needs 62, the
// column gets 62. A width of 0 stays 0, yet the column counts as visible.
int CListCtrlEx::AddColumn(const QString& title, int width)
{
    EnsureColumnState();
    const int column = GetColumnCount();
    if (!model()->insertColumn(column)) {
        return -1;
    }
    // Titles are cut to kMaxTitleLength characters, and the width is computed from the cut title.
    const QString shown = title.left(kMaxTitleLength);
    model()->setHeaderData(column, Qt::Horizontal, shown, Qt::DisplayRole);
    int onScreen = width == -1 ? fontMetrics().horizontalAdvance(shown) + kAutoWidthPadding : width;
    if (onScreen > 0) {
        // A title longer than the width asked for (another language) widens its column rather than
        // being cut; the header draws a tab as a blank.
        QString drawn = shown;
        drawn.replace(QLatin1Char('\t'), QLatin1Char(' '));
        const int titleWidth =
            header()->fontMetrics().horizontalAdvance(drawn) +
            2 * header()->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header()) + kTextGap;
        onScreen = std::max(onScreen, titleWidth);
    }
    SetHeaderWidth(column, onScreen);
    // Drops entries at or past the new index, so the two pushes below land exactly on it.
    m_savedWidths.resize(column);
    m_visible.resize(column);
    // Read back from the header, so the saved width is the one the section really took.
    m_savedWidths.push_back(header()->sectionSize(column));
    m_visible.push_back(true);
    return column;
}

// Saves the full value but gives the header only its low 16 bits.
bool CListCtrlEx::SetColumnWidthEx(int column, int width)
{
    EnsureColumnState();
    if (column < 0 || column >= GetColumnCount()) {
        return false;
    }
    m_savedWidths[column] = width;
    SetHeaderWidth(column, width & 0xFFFF);
    return true;
}

// The state entries go together with the column, so those of the columns behind it move down one
// place as their indexes do.
bool CListCtrlEx::DeleteColumnEx(int column)
{
    EnsureColumnState();
    if (!IsValidColumn(column)) {
        return false;
    }
    m_savedWidths.erase(m_savedWidths.begin() + column);
    m_visible.erase(m_visible.begin() + column);
    return model()->removeColumn(column);
}

bool CListCtrlEx::ShowColumn(int column, bool show)
{
    EnsureColumnState();
    if (!IsValidColumn(column)) {
        return false;
    }
    header()->setSectionsMovable(true);
    // Showing a column that is already visible changes nothing, so a width the user dragged is
    // kept. After a hide, the column comes back at its saved width instead, since drags are not
    // saved.
    if (m_visible[column] != show) {
        m_visible[column] = show;
        SetHeaderWidth(column, show ? m_savedWidths[column] : 0);
    }
    return true;
}

bool CListCtrlEx::IsColumnVisible(int column) const
{
    return IsValidColumn(column) && m_visible[column];
}

int CListCtrlEx::GetSavedColumnWidth(int column) const
{
    return IsValidColumn(column) ? m_savedWidths[column] : 0;
}

void CListCtrlEx::AutoSizeColumns()
{
    EnsureColumnState();
    const QFontMetrics metrics(font());
    const int rows = GetItemCount();
    for (int column = 0; column < GetColumnCount(); ++column) {
        int widest = metrics.horizontalAdvance(HeaderTitle(column));
        for (int row = 0; row < rows; ++row) {
            // Trailing blanks are cut before measuring, so padded texts do not widen the column.
            widest = std::max(widest, metrics.horizontalAdvance(TrimmedRight(GetItemText(row, column))));
        }
        m_savedWidths[column] = widest + kAutoSizePadding;
        SetHeaderWidth(column, m_savedWidths[column]);
    }
}

// Counts header sections, hidden columns included, since those keep a section of width 0.
int CListCtrlEx::GetColumnCount() const
{
    return header()->count();
}

bool CListCtrlEx::GetColumnTitle(int column, QString& title) const
{
    if (column < 0 || column >= GetColumnCount()) {
        return false;
    }
    title = HeaderTitle(column);
    return true;
}

int CListCtrlEx::GetItemCount() const
{
    return model()->rowCount();
}

QString CListCtrlEx::GetItemText(int item, int subitem) const
{
    return model()->index(item, subitem).data(Qt::DisplayRole).toString();
}

bool CListCtrlEx::InsertOrSetItem(int item, int subitem, const QString& text)
{
    if (subitem < 0) {
        return false;
    }
    if (subitem == 0) {
        // A position outside the list is clamped: in a list of three rows, 99 appends as row 3 and
        // -5 inserts at row 0.
        const int row = std::clamp(item, 0, GetItemCount());
        if (!model()->insertRow(row)) {
            return false;
        }
        return model()->setData(model()->index(row, 0), text);
    }
    // Needs an existing row; for one out of range the index is invalid and setData returns false.
    return model()->setData(model()->index(item, subitem), text);
}

bool CListCtrlEx::SetItemEx(int item, int subitem, const QString& text)
{
    if (subitem < 0 || item < 0 || item >= GetItemCount()) {
        return false;
    }
    return model()->setData(model()->index(item, subitem), text);
}

// An item out of range leaves the selection as it is. In a list that allows several selected rows,
// the row is added to those already selected.
void CListCtrlEx::SelectItem(int item)
{
    const QModelIndex index = model()->index(item, 0);
    if (index.isValid()) {
        // In a single-selection list the row takes the selection from any other.
        QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::Select | QItemSelectionModel::Rows;
        if (selectionMode() == QAbstractItemView::SingleSelection) {
            flags |= QItemSelectionModel::Clear;
        }
        selectionModel()->setCurrentIndex(index, flags);
    }
}

// Compares whole texts row by row and stops at the first match, so a search without a match reads
// every row and still returns true.
bool CListCtrlEx::SelectItemByText(const QString& text)
{
    if (text.isEmpty()) {
        return false;
    }
    const int rows = GetItemCount();
    for (int row = 0; row < rows; ++row) {
        if (GetItemText(row, 0).compare(text, Qt::CaseInsensitive) == 0) {
            const QModelIndex index = model()->index(row, 0);
            selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
            scrollTo(index, QAbstractItemView::EnsureVisible);
            setFocus();
            break;
        }
    }
    return true;
}

// selectedRows() promises no order, so the smallest row is sought; -1 when nothing is selected.
int CListCtrlEx::GetFirstSelectedItem() const
{
    int first = -1;
    for (const QModelIndex& index : selectionModel()->selectedRows()) {
        if (first < 0 || index.row() < first) {
            first = index.row();
        }
    }
    return first;
}

void CListCtrlEx::SetGridLines(bool on)
{
    m_gridLines = on;
    viewport()->update();
}

void CListCtrlEx::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const
{
    // The base class paints first, so the lines lie over the cells' backgrounds and the selection.
    QTreeView::drawRow(painter, option, index);
    if (!m_gridLines) {
        return;
    }
    painter->save();
    painter->setPen(palette().color(QPalette::Mid));
    const QRect row = option.rect;
    painter->drawLine(row.left(), row.bottom(), row.right(), row.bottom());
    for (int section = 0; section < GetColumnCount(); ++section) {
        // A hidden column has no right edge of its own; its line would fall on its neighbour's.
        if (header()->sectionSize(section) > 0) {
            // The viewport position includes horizontal scrolling and any reordering, so the lines
            // follow the columns.
            const int right = header()->sectionViewportPosition(section) + header()->sectionSize(section) - 1;
            painter->drawLine(right, row.top(), right, row.bottom());
        }
    }
    painter->restore();
}

// The sign is ignored, so -12 and 12 both give 12 pixels, and 0 leaves the font alone.
void CListCtrlEx::SetFontHeight(int pixelHeight)
{
    if (pixelHeight == 0) {
        return;
    }
    m_listFont = font();
    m_listFont.setPixelSize(std::abs(pixelHeight));
    setFont(m_listFont);
}

void CListCtrlEx::SetPrintFontNames(const QString& face1, const QString& face2, const QString& face3)
{
    if (face1.isEmpty()) {
        return;
    }
    m_printFaces = {face1, face2.isEmpty() ? face1 : face2, face3.isEmpty() ? face1 : face3};
}

void CListCtrlEx::OnSectionResized(int column, int /*oldWidth*/, int newWidth)
{
    // A hidden column keeps width 0 whatever the user drags.
    if (!m_settingWidth && IsValidColumn(column) && !m_visible[column] && newWidth != 0) {
        SetHeaderWidth(column, 0);
    }
}

// User drags never reach m_savedWidths, so a double-click undoes them.
void CListCtrlEx::OnDividerDoubleClicked(int column)
{
    if (IsValidColumn(column)) {
        SetHeaderWidth(column, m_visible[column] ? m_savedWidths[column] : 0);
    }
}

// Every width set by code goes through here: the header emits sectionResized inside resizeSection,
// and the flag must be up for just that time.
void CListCtrlEx::SetHeaderWidth(int column, int width)
{
    m_settingWidth = true;
    header()->resizeSection(column, width);
    m_settingWidth = false;
}

// Walks the visual order and returns logical indexes, so the printed table follows columns the
// user has dragged elsewhere.
std::vector<int> CListCtrlEx::VisibleColumns() const
{
    std::vector<int> columns;
    for (int visual = 0; visual < GetColumnCount(); ++visual) {
        const int column = header()->logicalIndex(visual);
        if (IsColumnVisible(column)) {
            columns.push_back(column);
        }
    }
    return columns;
}

// Builds a whole job for the answer, so it measures all visible cells just as Print does.
ListPrintLayout CListCtrlEx::PrintLayoutFor(QPrinter& printer, const QString& title, bool titleFullWidth,
                                            bool headerEveryPage) const
{
    return PrintJob(*this, printer).Layout(title, titleFullWidth, headerEveryPage);
}

bool CListCtrlEx::Print(const QString& title, bool titleFullWidth, bool titleFrame, bool headerEveryPage)
{
    // A column without state counts as not visible and would be left off the paper.
    EnsureColumnState();
    QPrinter printer(QPrinter::HighResolution);
    printer.setFromTo(1, 1);
    // Comes before the painter and the job, whose measures depend on the resolution and page size
    // of the printer chosen.
    if (!GetPromptSink().ChoosePrinter(this, printer)) {
        return true;
    }
    printer.setDocName(QCoreApplication::applicationName() + QStringLiteral(" Document"));
    QPainter painter;
    if (!painter.begin(&printer)) {
        return false;
    }
    PrintJob job(*this, printer);
    const ListPrintLayout layout = job.Layout(title, titleFullWidth, headerEveryPage);
    // The title is printed first, as its return value is the header's y. The first page has a
    // header whatever headerEveryPage says.
    const int y = job.PrintHeader(painter, job.PrintTitle(painter, title, titleFullWidth, titleFrame));
    const bool printed = job.PrintRows(painter, printer, y, layout, headerEveryPage);
    // end() stands first so that the job is closed even when a page could not be started.
    return painter.end() && printed;
}

// Check marks and item data.

const QStandardItem* CListCtrlEx::OwnItem(int item) const
{
    if (model() != &m_ownItems || item < 0 || item >= m_ownItems.rowCount()) {
        return nullptr;
    }
    return m_ownItems.item(item, 0);
}

// QStandardItemModel leaves cells empty until something is stored, so a missing item is created
// here; the model takes ownership of it. Without a column there is no cell to hold it.
QStandardItem* CListCtrlEx::MakeOwnItem(int item)
{
    if (model() != &m_ownItems || item < 0 || item >= m_ownItems.rowCount() || m_ownItems.columnCount() == 0) {
        return nullptr;
    }
    if (!m_ownItems.item(item, 0)) {
        m_ownItems.setItem(item, 0, new QStandardItem);
    }
    return m_ownItems.item(item, 0);
}

void CListCtrlEx::MakeCheckable(int firstRow, int lastRow)
{
    if (!m_checkBoxes) {
        return;
    }
    for (int row = firstRow; row <= lastRow; ++row) {
        if (QStandardItem* cell = MakeOwnItem(row)) {
            cell->setFlags(cell->flags() | Qt::ItemIsUserCheckable);
            // A state already present is kept, so switching the boxes on again does not clear
            // marks.
            if (!cell->data(Qt::CheckStateRole).isValid()) {
                cell->setCheckState(Qt::Unchecked);
            }
        }
    }
}

void CListCtrlEx::SetCheckBoxes(bool on)
{
    // Set before MakeCheckable, which does nothing while the flag is off. For an empty list the
    // range is 0 to -1 and the loop does not run.
    m_checkBoxes = on;
    if (on) {
        MakeCheckable(0, m_ownItems.rowCount() - 1);
        return;
    }
    for (int row = 0; row < m_ownItems.rowCount(); ++row) {
        if (QStandardItem* cell = m_ownItems.item(row, 0)) {
            cell->setFlags(cell->flags() & ~Qt::ItemIsUserCheckable);
            // The view draws a box wherever the role holds a value, so the value itself is
            // removed. The marks are lost, and switching the boxes on later starts unchecked.
            cell->setData(QVariant(), Qt::CheckStateRole);
        }
    }
}

bool CListCtrlEx::SetCheck(int item, bool checked)
{
    // Without check boxes the call is refused, so no state is stored that would make a box appear.
    QStandardItem* cell = m_checkBoxes ? MakeOwnItem(item) : nullptr;
    if (!cell) {
        return false;
    }
    cell->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return true;
}

bool CListCtrlEx::GetCheck(int item) const
{
    const QStandardItem* cell = OwnItem(item);
    return cell && cell->checkState() == Qt::Checked;
}

bool CListCtrlEx::SetItemData(int item, intptr_t data)
{
    QStandardItem* cell = MakeOwnItem(item);
    if (!cell) {
        return false;
    }
    // Stored as a 64-bit integer, wide enough for a pointer value, under a role apart from the
    // image index.
    cell->setData(QVariant::fromValue<qlonglong>(data), Qt::UserRole);
    return true;
}

intptr_t CListCtrlEx::GetItemData(int item) const
{
    const QStandardItem* cell = OwnItem(item);
    return cell ? static_cast<intptr_t>(cell->data(Qt::UserRole).toLongLong()) : 0;
}

// Item and header images -----------------------------------------------------------------------------

void CListCtrlEx::SetImageList(const std::vector<QPixmap>& images)
{
    m_images = images;
    if (!m_images.empty()) {
        setIconSize(m_images.front().size());
    }
}

bool CListCtrlEx::SetItemImage(int item, int image)
{
    if (item < 0 || item >= GetItemCount() || image < 0 || image >= static_cast<int>(m_images.size())) {
        return false;
    }
    const QModelIndex index = model()->index(item, 0);
    model()->setData(index, QIcon(m_images[image]), Qt::DecorationRole);
    // The index is stored beside the icon because an icon cannot be traced back to its place in
    // the list; GetItemImage reads this role.
    return model()->setData(index, image, kImageIndexRole);
}

int CListCtrlEx::GetItemImage(int item) const
{
    const QVariant image = model()->index(item, 0).data(kImageIndexRole);
    return image.isValid() ? image.toInt() : -1;
}

bool CListCtrlEx::SetHeaderImage(int column, int image)
{
    if (column < 0 || column >= GetColumnCount() || image < 0 || image >= static_cast<int>(m_images.size())) {
        return false;
    }
    model()->setHeaderData(column, Qt::Horizontal, QIcon(m_images[image]), Qt::DecorationRole);
    // The result is that of storing the index, which GetHeaderImage needs; a model that does not
    // accept header data makes it false.
    return model()->setHeaderData(column, Qt::Horizontal, image, kImageIndexRole);
}

int CListCtrlEx::GetHeaderImage(int column) const
{
    const QVariant image = model()->headerData(column, Qt::Horizontal, kImageIndexRole);
    return image.isValid() ? image.toInt() : -1;
}
