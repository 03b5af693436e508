/*
 * Lists the regular files of a folder and keeps the names, so that a later call for the same
 * folder with an unchanged modification time is answered from the kept set. The caller also learns
 * whether the names differ from the kept ones.
 */
#include "ui/mydata/SiteDataListing.h"

#include "foundation/Paths.h"

#include <QFile>

#include <chrono>
#include <string>
#include <system_error>
#include <vector>

namespace {

// How long after a change of the folder its time surely differs from that of a later change.
constexpr std::chrono::seconds kTimeGranularity{2};

} // namespace

const QSet<QString>* SiteDataListing::Files(const QString& folder, bool& changed)
{
    const std::string path = QFile::encodeName(folder).toStdString();
    std::error_code error;
    // Read before the names are: a change made during the listing then shows as a newer time on
    // the next call.
    const std::filesystem::file_time_type modified = std::filesystem::last_write_time(path, error);
    if (!error && m_listed && m_trusted && folder == m_folder && modified == m_modified) {
        changed = false;
        return &m_files;
    }
    std::vector<std::string> names;
    const bool wasListed = m_listed && folder == m_folder;
    if (error || !ListRegularFileNames(path, names)) {
        changed = wasListed;
        m_listed = false;
        m_trusted = false;
        return nullptr;
    }
    QSet<QString> files;
    files.reserve(static_cast<qsizetype>(names.size()));
    for (const std::string& name : names) {
        files.insert(
            QFile::decodeName(QByteArray::fromRawData(name.data(), static_cast<qsizetype>(name.size()))));
    }
    // After Forget the folder is read again, but changed stays false when the names turn out the
    // same.
    changed = !wasListed || files != m_files;
    m_files = std::move(files);
    m_folder = folder;
    m_modified = modified;
    m_listed = true;
    m_trusted = std::filesystem::file_time_type::clock::now() - modified >= kTimeGranularity;
    return &m_files;
}
