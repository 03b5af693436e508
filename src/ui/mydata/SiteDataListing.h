#pragma once
// The names of the regular files in the "Site Data" folder, kept between rebuilds of the My Data tree
// and read again only when the folder's modification time says its entries changed (a file added,
// removed or renamed, by this program or behind its back). A listing taken less than two seconds after
// the folder's last change is not trusted beyond the next call: on a file system with coarse times a
// change right after it could leave the time as it was.

#include <QSet>
#include <QString>

#include <filesystem>

class SiteDataListing
{
public:
    // The folder's files, or null when it cannot be listed; changed tells whether they differ from
    // those of the last call.
    const QSet<QString>* Files(const QString& folder, bool& changed);
    // The next call lists the folder again.
    void Forget() { m_trusted = false; }

private:
    QString m_folder;
    std::filesystem::file_time_type m_modified;
    bool m_listed = false;  // m_files holds a listing of m_folder
    bool m_trusted = false; // and it still holds as long as the folder's time stays m_modified
    QSet<QString> m_files;
};
