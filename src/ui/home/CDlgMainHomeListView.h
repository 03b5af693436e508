#pragma once
// The Home panel's list view: one row per reading, the newest on top, with date, time and elapsed-time
// columns and one column per shown parameter; at most "CacheSize" rows.

#include "ui/home/CDlgMainHomeViewBase.h"
#include "ui/home/ParamChannelMap_s.h"

#include <vector>

class CListCtrlEx;

class CDlgMainHomeListView : public CDlgMainHomeViewBase
{
    Q_OBJECT

public:
    static constexpr int kListControlId = 1477;
    static constexpr int kFirstParameterColumn = 3;

    CDlgMainHomeListView(IHomeViewHost& host, QWidget* parent = nullptr);

    // Rebuilds every column from the sensor parameters and the display settings, emptying the rows.
    // False (nothing changed) when the sensor parameters cannot be read.
    bool RebuildColumns();
    // One row at the top; 0 for a reading without records.
    int ShowReading(CSensorReadingForAnInstance* reading) override;
    // Rebuilds the columns and shows every cached reading again.
    void RebuildFromCache();
    // Selects and shows the row of that sequence number, when it is still listed.
    void SelectRowByItemData(double itemData);
    // 0, 1 elapsed time only; 2 date and time; 3 time only; other modes are kept and change no column.
    void SetTimeDisplayMode(int mode);
    int GetTimeDisplayMode() const { return m_timeDisplayMode; }
    bool PrintList();

    CListCtrlEx& List() const { return *m_list; }
    // The sequence number of a row, -1 outside the list.
    long long GetRowItemData(int row) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int FindRow(long long itemData) const;
    void ApplyTimeDisplayMode();

    CListCtrlEx* m_list;
    std::vector<ParamChannelMap_s> m_columns;
    int m_timeDisplayMode = 0;
};
