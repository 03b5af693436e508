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
    return settings ? ToQString((settings->*folder)()) : QString();
}

QString SafeFolderName(const QString& name)
{
    return ToQString(MakeSafeFileName(ToWideString(name)));
}

} // namespace

LogExportRun::LogExportRun(std::vector<LogFileHierarchyInfo_s> logs, bool csv)
    : m_logs(std::move(logs)), m_csv(csv), m_exported(WorkingFolderPath(&ISettings::GetExportedDataFolder)),
      m_siteData(WorkingFolderPath(&ISettings::GetSiteDataFolder))
{
}

void LogExportRun::Run(CMVesk& vesk)
{
    if (m_exported.isEmpty() || m_siteData.isEmpty()) {
        m_finished = m_logs.size();
        return;
    }
    const ExportWatch::Scope watching(m_watch);
    for (const LogFileHierarchyInfo_s& log : m_logs) {
        if (m_watch.StopRequested()) {
            break;
        }
        const QString source = SiteDataLogPath(log.logFile);
        if (source.isEmpty()) {
            m_failures.push_back({log.logFile + QLatin1Char('\n') + MessageText(kInvalidParameterText),
                                  unsigned(kMessageBoxIconError)});
            ++m_finished;
            continue;
        }
        QString folder = QDir::cleanPath(m_exported);
        if (!log.group.isEmpty()) {
            folder += QLatin1Char('/') + SafeFolderName(log.group);
        }
        if (!log.site.isEmpty()) {
            folder += QLatin1Char('/') + SafeFolderName(log.site);
        }
        // A folder that cannot be made fails the export below, which tells the user.
        (void)QDir().mkpath(folder);
        const QString name = QFileInfo(source).fileName();
        const QString target = folder + QLatin1Char('/') + name.left(name.size() - 4) +
                               (m_csv ? QStringLiteral(".csv") : QStringLiteral(".txt"));
        CWideString errorText;
        const uint32_t result =
            vesk.ExportLogFile(ToWideString(target), ToWideString(QDir(m_siteData).filePath(source)), errorText);
        if (m_watch.StopRequested() && result != 0) {
            break; // the log being written when the stop came: no file, no box
        }
        if (result != 0) {
            m_failures.push_back({ToQString(errorText), unsigned(kMessageBoxOk)});
        } else {
            ++m_written;
            if (!m_writtenFolders.contains(folder)) {
                m_writtenFolders << folder;
            }
        }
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
        while (same < common.size() && same < parts.size() && common[same] == parts[same]) {
            ++same;
        }
        common = common.mid(0, same);
    }
    return QDir::toNativeSeparators(common.join(QLatin1Char('/')));
}
