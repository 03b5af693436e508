#pragma once
// One export of a selection's logs as CSV or text, which a worker thread may run while the user-interface
// thread reads its progress and asks it to stop: each log goes into "Exported Data/<group>/<site>" as
// "<log>.csv" or ".txt", overwriting an earlier export. A stop ends the log being written without a file
// (its earlier export stays as it was) and leaves the rest; the logs written before stay. The failures
// are kept as box texts for the user-interface thread to show.

#include "logfile/ExportWatch.h"
#include "ui/mydata/MyDataTreeCommands.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstddef>
#include <vector>

class CMVesk;

class LogExportRun
{
public:
    struct Failure
    {
        QString text;
        unsigned style = 0; // of its box
    };

    // The folders are read here, on the user-interface thread.
    LogExportRun(std::vector<LogFileHierarchyInfo_s> logs, bool csv);

    // Exports every log in turn, until the end or a stop; on any one thread.
    void Run(CMVesk& vesk);

    // From any thread.
    void RequestStop() { m_watch.RequestStop(); }
    size_t LogCount() const { return m_logs.size(); }
    size_t LogsFinished() const { return m_finished.load(); }
    uint64_t RowsWritten() const { return m_watch.LinesWritten(); }

    // After Run.
    bool Stopped() const { return m_watch.StopRequested(); }
    int FilesWritten() const { return m_written; }
    const std::vector<Failure>& Failures() const { return m_failures; }
    // The folder that holds every file written (empty without one).
    QString WrittenFolder() const;

private:
    std::vector<LogFileHierarchyInfo_s> m_logs;
    bool m_csv = false;
    QString m_exported;
    QString m_siteData;
    ExportWatch m_watch;
    std::atomic<size_t> m_finished{0};
    int m_written = 0;
    QStringList m_writtenFolders;
    std::vector<Failure> m_failures;
};
