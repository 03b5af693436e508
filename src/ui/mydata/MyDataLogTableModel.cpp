/*
 * Turns the rows of a shared log snapshot into cell texts at the moment a view asks for them, and
 * keeps a title and a number format for each column. What a cell shows depends on its column
 * position: date, time, elapsed time, then channel readings. SetLog only swaps the snapshot, so
 * SetItemCount has to follow it: that call resets the model, bounds the row count by the new log
 * and looks up the time zone. Settings are read again for the cells, so a changed unit shows at
 * their next painting.
 */
#include "ui/mydata/MyDataLogTableModel.h"

#include "controls/WidgetTexts.h"
#include "device/Catalogue.h"
#include "foundation/TextFormat.h"
#include "services/ISettings.h"
#include "sitedb/UnitsAndTimes.h"

#include <algorithm>

namespace {

constexpr char16_t kDefaultCellFormat[] = u"%.3f";
constexpr uint16_t kMillisecondsUnit = 0;

QString FormatNumber(const QString& format, double value)
{
    // A column without a format of its own gets three decimals, so 12.34567 shows as 12.346.
    const std::u16string shown = format.isEmpty() ? FormatTextOf(kDefaultCellFormat, value)
                                                  : FormatTextOf(format.toStdU16String(), value);
    return QString::fromStdU16String(shown);
}

} // namespace

MyDataLogTableModel::MyDataLogTableModel(ISettings& settings, QObject* parent)
    : QAbstractTableModel(parent), m_settings(settings)
{
}

void MyDataLogTableModel::SetItemCount(int count)
{
    // Qt counts rows in int, so a larger log is cut at INT32_MAX before the cast; without a log
    // nothing is available.
    const int available = m_log ? static_cast<int>(std::min<size_t>(m_log->rows.GetCount(), INT32_MAX)) : 0;
    bool ignoreDst = false;
    m_settings.GetIgnoreDst(ignoreDst);
    beginResetModel();
    // With 120 rows in the log, a count of 500 gives 120 and a count of -1 gives 0. The count and
    // the zone change inside the reset, so views never see one without the other.
    m_itemCount = std::clamp(count, 0, available);
    m_toDisplay = LocalTimeConversion(ignoreDst);
    endResetModel();
}

// An unknown column is ignored. No change signal is sent, so the new format appears when the view
// next asks for the cells.
void MyDataLogTableModel::SetColumnFormat(int column, const QString& format)
{
    if (column >= 0 && column < static_cast<int>(m_columns.size())) {
        m_columns[column].format = format;
    }
}

QString MyDataLogTableModel::GetColumnFormat(int column) const
{
    return column >= 0 && column < static_cast<int>(m_columns.size()) ? m_columns[column].format : QString();
}

QString MyDataLogTableModel::CellText(int row, int column) const
{
    // The bound here is the log's row count, not m_itemCount, so a caller can get the text of a
    // row that the list does not show; data() applies the narrower bound.
    if (!m_log || row < 0 || static_cast<size_t>(row) >= m_log->rows.GetCount() || column < 0) {
        return QString();
    }
    const SYSTEMTIME utc = m_log->rows.GetTime(row).ToSystemTime();
    switch (column) {
    case kDateColumn:
        return ToQString(FormatDateText(DisplayTimeOf(utc), true, true));
    case kTimeColumn:
        return ToQString(FormatTimeText(DisplayTimeOf(utc), true));
    case kElapsedColumn: {
        // Zero is also kMillisecondsUnit, so the elapsed time stays in milliseconds when the
        // settings leave the unit untouched.
        uint32_t unit = 0;
        m_settings.GetElapsedTimeUnits(unit);
        double elapsed = static_cast<double>(SystemTimeDifference(utc, m_log->firstRowTime));
        ConvertElapsedTimeUnits(&elapsed, kMillisecondsUnit, static_cast<uint16_t>(unit));
        return FormatNumber(GetColumnFormat(column), elapsed);
    }
    default: {
        // A cell past the row's own cells, or one without a reading, has nothing to show.
        float value = 0.0f;
        // Channel cells count from 0 after the three time columns: column 3 is cell 0 and column 5
        // is cell 2.
        const auto k = static_cast<uint32_t>(column - kFirstChannelColumn);
        if (!m_log->rows.GetReading(row, k, value)) {
            return QString();
        }
        // A sensor error's value is marked as the export marks it.
        if (const LogDataValue cell = m_log->rows.GetCell(row, k); IsSensorErrorCell(cell)) {
            return FormatNumber(GetColumnFormat(column), value) + QStringLiteral(" (") +
                   ToQString(GetSensorStatusAbbreviation(3)) + QLatin1Char(')');
        }
        return FormatNumber(GetColumnFormat(column), value);
    }
    }
}

// The row times are UTC. The UTC choice is read at each call, while the conversion to local time
// uses the zone kept by SetItemCount.
SYSTEMTIME MyDataLogTableModel::DisplayTimeOf(const SYSTEMTIME& utc) const
{
    bool useUtc = false;
    m_settings.GetUseUtc(useUtc);
    return useUtc ? utc : m_toDisplay.ToLocal(utc);
}

int MyDataLogTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_itemCount;
}

int MyDataLogTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant MyDataLogTableModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_itemCount) {
        return QVariant();
    }
    return CellText(index.row(), index.column());
}

QVariant MyDataLogTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= static_cast<int>(m_columns.size())) {
        return QVariant();
    }
    return m_columns[section].title;
}

bool MyDataLogTableModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                                        int role)
{
    // Only the display role is accepted, so a caller going through the base class must pass it:
    // the default role there is Qt::EditRole.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= static_cast<int>(m_columns.size())) {
        return false;
    }
    m_columns[section].title = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

bool MyDataLogTableModel::insertColumns(int column, int count, const QModelIndex& parent)
{
    if (parent.isValid() || column < 0 || column > static_cast<int>(m_columns.size()) || count < 1) {
        return false;
    }
    // Qt expects the inclusive last index: two columns inserted at 3 are announced as 3 to 4. The
    // vector may change only between the begin and end calls. An index equal to the column count
    // appends.
    beginInsertColumns(parent, column, column + count - 1);
    m_columns.insert(m_columns.begin() + column, static_cast<size_t>(count), Column{});
    endInsertColumns();
    return true;
}

bool MyDataLogTableModel::removeColumns(int column, int count, const QModelIndex& parent)
{
    if (parent.isValid() || column < 0 || count < 1 || column + count > static_cast<int>(m_columns.size())) {
        return false;
    }
    beginRemoveColumns(parent, column, column + count - 1);
    // Titles and formats of the later columns move left with the erase, but cell contents stay
    // tied to the position.
    m_columns.erase(m_columns.begin() + column, m_columns.begin() + column + count);
    endRemoveColumns();
    return true;
}
