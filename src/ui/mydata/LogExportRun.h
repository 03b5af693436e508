#pragma once
// One export of logs as CSV or text, which a worker thread may run while the user-interface thread reads
// its progress and asks it to stop: the logs of a selection each go into "Exported Data/<group>/<site>" as
// "<log>.csv" or ".txt", overwriting an earlier export; a single log goes into the file the user chose.
// A stop ends the log being written without a file (its earlier file stays as it was) and leaves the
// rest; the logs written before stay. The failures are kept as box texts for the user-interface thread
// to show.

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
    LogExportRun(const std::vector<LogFileHierarchyInfo_s>& logs, bool csv);
    // One log (its reference in "Site Data") into the chosen file; CSV or text by its extension.
    LogExportRun(const QString& logFile, const QString& target);

    // Exports every log in turn, until the end or a stop; on any one thread.
    void Run(CMVesk& vesk);

    // From any thread.
    void RequestStop() { m_watch.RequestStop(); }
    size_t LogCount() const { return m_jobs.size(); }
    size_t LogsFinished() const { return m_finished.load(); }
    uint64_t RowsWritten() const { return m_watch.LinesWritten(); }

    // After Run.
    bool Stopped() const { return m_watch.StopRequested(); }
    int FilesWritten() const { return m_written; }
    const std::vector<Failure>& Failures() const { return m_failures; }
    // The folder that holds every file written (empty without one).
    QString WrittenFolder() const;

private:
    // One log to write: its reference, the file inside "Site Data" (empty when the reference names none)
    // and the target file in its folder, which the export makes when it is one of "Exported Data".
    struct Job
    {
        QString logFile;
        QString source;
        QString folder;
        QString target;
        bool makeFolder = false;
    };

    std::vector<Job> m_jobs;
    QString m_siteData;
    ExportWatch m_watch;
    std::atomic<size_t> m_finished{0};
    int m_written = 0;
    QStringList m_writtenFolders;
    std::vector<Failure> m_failures;
};
