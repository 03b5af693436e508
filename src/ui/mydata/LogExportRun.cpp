/*
 * Turns the chosen logs into jobs with their paths worked out in advance, then exports them one by
 * one. The constructors read the folders from the settings, so Run needs just the jobs and the
 * instrument object. While Run works, another thread may follow the atomic count and the watch.
 * The written count, the folders and the failures are plain members and may be read only once Run
 * has ended.
 */
#include "ui/mydata/LogExportRun.h"

#include "controls/IPromptSink.h"
#include "controls/WidgetTexts.h"
#include "foundation/SafeFileName.h"
#include "services/CMVesk.h"
#include "services/CMVeskSecondaryServices.h"
#include "services/ISettings.h"
#include "sitedb/MessageTexts.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr uint32_t kInvalidParameterText = 308;

QString WorkingFolderPath(CWideString (ISettings::*folder)())
{
    ISettings* settings = GetSettingsInterface();
    // Without the settings the path is empty, which Run treats as nothing to do.
    return settings ? ToQString((settings->*folder)()) : QString();
}

QString SafeFolderName(const QString& name)
{
    return ToQString(MakeSafeFileName(ToWideString(name)));
}

} // namespace

LogExportRun::LogExportRun(const std::vector<LogFileHierarchyInfo_s>& logs, bool csv)
    : m_siteData(WorkingFolderPath(&ISettings::GetSiteDataFolder))
{
    const QString exported = WorkingFolderPath(&ISettings::GetExportedDataFolder);
    if (exported.isEmpty()) {
        m_siteData.clear(); // nothing can be written: Run ends at once
    }
    for (const LogFileHierarchyInfo_s& log : logs) {
        // cleanPath gives forward slashes, on which the folder levels below and the splitting in
        // WrittenFolder rely.
        Job job{log.logFile, SiteDataLogPath(log.logFile), QDir::cleanPath(exported), {}, true};
        // A log without a group or a site simply gets one folder level less.
        if (!log.group.isEmpty()) {
            job.folder += QLatin1Char('/') + SafeFolderName(log.group);
        }
        if (!log.site.isEmpty()) {
            job.folder += QLatin1Char('/') + SafeFolderName(log.site);
        }
        const QString name = QFileInfo(job.source).fileName();
        // Takes off a dot and three letters: "Well 3.vml" becomes "Well 3.csv".
        job.target = job.folder + QLatin1Char('/') + name.left(name.size() - 4) +
                     (csv ? QStringLiteral(".csv") : QStringLiteral(".txt"));
        m_jobs.push_back(std::move(job));
    }
}

LogExportRun::LogExportRun(const QString& logFile, const QString& target)
    : m_siteData(WorkingFolderPath(&ISettings::GetSiteDataFolder))
{
    const QFileInfo chosen(target);
    // The user picked this folder, so Run does not make it.
    m_jobs.push_back(
        {logFile, SiteDataLogPath(logFile), chosen.absolutePath(), chosen.absoluteFilePath(), false});
}

void LogExportRun::Run(CMVesk& vesk)
{
    if (m_siteData.isEmpty()) {
        // Counts all logs as finished, so progress reaches its end although no file was written.
        m_finished = m_jobs.size();
        return;
    }
    // ExportLogFile is not handed the watch as an argument; the scope stays open over the whole
    // loop.
    const ExportWatch::Scope watching(m_watch);
    for (const Job& job : m_jobs) {
        if (m_watch.StopRequested()) {
            break;
        }
        if (job.source.isEmpty()) {
            m_failures.push_back({job.logFile + QLatin1Char('\n') + MessageText(kInvalidParameterText),
                                  unsigned(kMessageBoxIconError)});
            ++m_finished;
            continue;
        }
        // A folder that cannot be made fails the export below, which tells the user.
        if (job.makeFolder) {
            (void)QDir().mkpath(job.folder);
        }
        CWideString errorText;
        const uint32_t result = vesk.ExportLogFile(
            ToWideString(job.target), ToWideString(QDir(m_siteData).filePath(job.source)), errorText);
        // A log that was completed despite the stop has result 0 and still counts as written; the
        // check at the top of the loop then ends the run.
        if (m_watch.StopRequested() && result != 0) {
            break; // the log being written when the stop came: no file, no box
        }
        if (result != 0) {
            m_failures.push_back({ToQString(errorText), unsigned(kMessageBoxOk)});
        } else {
            ++m_written;
            if (!m_writtenFolders.contains(job.folder)) {
                m_writtenFolders << job.folder;
            }
        }
        // Failed logs count as finished too; the one cut off by a stop does not.
        ++m_finished;
    }
}

QString LogExportRun::WrittenFolder() const
{
    if (m_writtenFolders.isEmpty()) {
        return {};
    }
    // The longest folder that every written folder lies in.
    QStringList common = m_writtenFolders.front().split(QLatin1Char('/'));
    for (const QString& folder : m_writtenFolders) {
        const QStringList parts = folder.split(QLatin1Char('/'));
        qsizetype same = 0;
        // Whole folder names are compared, not characters: ".../A/Site1" and ".../A/Site10" share
        // ".../A", not ".../A/Site1".
        while (same < common.size() && same < parts.size() && common[same] == parts[same]) {
            ++same;
        }
        common = common.mid(0, same);
    }
    return QDir::toNativeSeparators(common.join(QLatin1Char('/')));
}
