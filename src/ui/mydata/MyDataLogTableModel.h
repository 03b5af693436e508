#pragma once
// The rows of a loaded log as the list view shows them: the list stores no texts, each visible cell is
// formatted when the view asks for it (date, time, elapsed time, then one column per channel), with
// the UseUTC and elapsed-unit settings of that moment, in the zone of the last fill (SetItemCount). Columns
// are added and removed through the list's column operations; each keeps its title and its number format.

#include "foundation/TimeZone.h"
#include "ui/mydata/MyDataLoadedLog.h"

#include <QAbstractTableModel>
#include <QString>

#include <vector>

class ISettings;

class MyDataLogTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int kDateColumn = 0;
    static constexpr int kTimeColumn = 1;
    static constexpr int kElapsedColumn = 2;
    static constexpr int kFirstChannelColumn = 3;

    explicit MyDataLogTableModel(ISettings& settings, QObject* parent = nullptr);

    void SetLog(const MyDataLogSnapshot& log) { m_log = log; }
    const MyDataLogSnapshot& GetLog() const { return m_log; }
    // The number of rows shown: 0 empties the list; never more than the log's rows.
    void SetItemCount(int count);
    void SetColumnFormat(int column, const QString& format);
    QString GetColumnFormat(int column) const;

    // The text of a cell; empty past the log's rows.
    QString CellText(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override;
    bool insertColumns(int column, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeColumns(int column, int count, const QModelIndex& parent = QModelIndex()) override;

private:
    struct Column
    {
        QString title;
        QString format;
    };

    SYSTEMTIME DisplayTimeOf(const SYSTEMTIME& utc) const;

    ISettings& m_settings;
    MyDataLogSnapshot m_log;
    // The zone is looked up once a fill, not once a cell.
    LocalTimeConversion m_toDisplay{false};
    int m_itemCount = 0;
    std::vector<Column> m_columns;
};
