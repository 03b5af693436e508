#pragma once
// The Logging panel: the connected instrument's log directory as a list, one row per log, and every log
// command (new, edit, delete, undelete, start, pause, resume, stop, restart, copy and paste of a set-up,
// download, properties, notes). Each command works on the selected log and re-reads the directory, so
// the list and every command's state mirror the instrument. The tool-bar page follows the panel through
// ToolBarStateChanged.

#include "foundation/CDynArray.h"
#include "foundation/CWideString.h"
#include "modbus/TWDirectoryRecord.h"
#include "ui/logging/LoggingCommandStates.h"

#include <QWidget>

#include <cstdint>

class CListCtrlEx;
class LocalTimeConversion;
class CMVesk;
class ISettings;
class QLabel;
class QMenu;

class CDlgMainLogging : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kLogList = 1469;
    static constexpr uint16_t kNoLog = 0xFFFF;
    static constexpr uint32_t kStartNoSelection = 0x830101FE;
    static constexpr uint32_t kStartDeclined = 0x830101FF;

    CDlgMainLogging(CMVesk& vesk, ISettings& settings, QWidget* parent = nullptr);
    // Stores the column widths.
    ~CDlgMainLogging() override;

    // Re-reads the directory and refills the list; selects the log of that number, or with kNoLog keeps
    // the selected log (or row). 1, or 0 when the directory could not be read (the list stays empty).
    // fromInstrument reads the instrument's directory even while the list uses the device's cache, as
    // after a command that changed a log (its start or stop time is not in the cache); the heartbeat's
    // reading is then taken again too, so the dashboard shows the active log's new state. Without
    // reportFailure a directory that cannot be read shows no box (one after a command's failure box).
    int RefreshLogList(uint16_t selectLogNumber = kNoLog, bool fromInstrument = false,
                       bool reportFailure = true);
    // Appends one row for the record.
    void FillLogListRows(const TWDirectoryRecord_s& record, const LocalTimeConversion& toDisplay);
    // States 0, 2 to 5 and 10 to 13 first, earliest stop first; the others after, latest stop first.
    static void SortDirectoryRecords(CDynArray<TWDirectoryRecord_s>& records);

    // kNoLog when no row is selected.
    uint16_t GetSelectedLogNumber() const;
    uint16_t GetSelectedLogState() const;
    void SelectLogByNumber(uint16_t logNumber);
    // The tool bar, the Edit commands of the main window and the context menu after the selected log.
    void OnSelectionChanged();
    bool CanPasteLogConfiguration();
    // New's boxes: a log is already programmed or active; the instrument has no room for another.
    static constexpr uint32_t kActiveLogExistsText = 78;
    static constexpr uint32_t kNoRoomForLogText = 79;
    // Why a copied log cannot be pasted now (the message id New's box gives); 0 when nothing was copied
    // or the paste is possible.
    uint32_t PasteRefusalText();

    // Log commands, on the selected log. NewLog and EditLog give 1 when the wizard ran.
    int NewLog();
    int EditLog();
    void DeleteLog();
    void UndeleteLog();
    // 0, kStartNoSelection or kStartDeclined.
    uint32_t StartLog();
    void PauseLog();
    void ResumeLog();
    void StopLog();
    void RestartLog();
    void CopyLogConfiguration();
    void PasteLogConfiguration();
    void DeleteCopiedLogConfiguration();
    // Downloads the selected log and files it in "Site Data" under its site (DownloadFiling) before the
    // transfer says it completed: 0 without a selection, when the user declines message 919 or when
    // filing fails, else 1 (also after a cancelled download).
    int DownloadSelectedLog();
    // The logging summary of the selected log; nothing without a selection.
    void ShowLogProperties();
    // The note dialog, for a selected active log while the instrument is ready.
    void AddLogNote();
    // Runs a command of the context menu by its id.
    void RunCommand(int commandId);

    CListCtrlEx& List() const { return *m_list; }
    QMenu& ContextMenu() const { return *m_menu; }
    const CDynArray<TWDirectoryRecord_s>& Directory() const { return m_directory; }
    bool UsesDirectoryCache() const { return m_useCache; }
    // True while the last read of the directory failed: the list is empty for want of it, says so, and
    // the commands that need the list are greyed until it is read.
    bool ListUnread() const { return m_listUnread; }
    const QLabel& UnreadNote() const { return *m_unreadNote; }

signals:
    void ToolBarStateChanged(const LoggingToolBarState& state);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void InitLogList();
    void BuildContextMenu();
    void ShowContextMenu(const QPoint& globalPosition);
    void UpdateControlPanelButtons(int state, bool offline, bool supportsLogging);
    void UpdateEditCommands(int state, bool supportsLogging);
    void UpdateContextMenu(int state, bool offline, bool supportsLogging);
    // True when the status read succeeds and says the instrument is offline.
    bool IsDeviceOffline();
    // True when the maximum number of logs exceeds the logs listed, the deleted ones not counted.
    bool HasRoomForNewLog(uint16_t maxLogs) const;
    const TWDirectoryRecord_s* SelectedRecord() const;
    int RunLogSetupWizard(uint16_t logNumber);
    void BringToForeground();
    // The note over the list and the commands after a read of the directory that failed (or not).
    void ShowListUnread(bool unread);

    CMVesk& m_vesk;
    ISettings& m_settings;
    CDynArray<TWDirectoryRecord_s> m_directory;
    QMenu* m_menu = nullptr;
    CListCtrlEx* m_list = nullptr;
    QLabel* m_unreadNote = nullptr;
    bool m_useCache = true;
    bool m_listUnread = false;
};
