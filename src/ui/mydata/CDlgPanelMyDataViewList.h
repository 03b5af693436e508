#pragma once
// The list view of a loaded log: one row per data row (date, time, elapsed time and one column per
// channel), under the graph in the log viewer pane. The rows come from the shared log snapshot and are
// formatted when shown; the graph's data cursor selects rows and its time axis mode picks the time
// columns.

#include "controls/CTWDialog.h"
#include "ui/mydata/MyDataLoadedLog.h"
#include "ui/mydata/MyDataLogTableModel.h"

class CListCtrlEx;
class ISettings;

class CDlgPanelMyDataViewList : public CTWDialog
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 165;
    static constexpr int kListId = 1468;

    explicit CDlgPanelMyDataViewList(ISettings& settings, QWidget* parent = nullptr);

    void SetLogData(const MyDataLogSnapshot& log);
    // With flag 1 the columns and rows are built again from the log held; 0.
    int RefreshList(int flag);
    void SelectRow(double row);
    // 0 all time columns, 1 elapsed only, 2 date and time, 3 time only; others leave them.
    void SetTimeDisplayMode(int mode);
    // Whether the rows have the keyboard focus.
    bool HasFocus() const;
    // The shown columns of every row under the title, through the print prompt; false only when the
    // printer could not print (Cancel is true).
    bool Print(const QString& title);

    CListCtrlEx& List() { return *m_list; }
    const MyDataLogTableModel& Model() const { return m_model; }

protected:
    bool OnInitDialog() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void InitControls();
    void BuildColumns();
    void ResetItems();
    QString ChannelTitle(const LogChannelHeader& header) const;

    ISettings& m_settings;
    MyDataLogTableModel m_model;
    CListCtrlEx* m_list = nullptr;
};
