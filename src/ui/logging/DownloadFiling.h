#pragma once
// Filing of a finished download: the downloaded file is copied into "Site Data" under a new name (never
// over a file that is there), merged with earlier downloads of the same log when the user wants that,
// and filed under its site in the site database and the My Data tree. The Download command files a
// download as soon as its transfer is whole, before it tells the user; a download that the program's
// end left in the private temporary folder is filed at the next start. Runs on the user-interface
// thread under the log-file lock.

#include "foundation/CWideString.h"

#include <QString>

#include <vector>

class CMVesk;
class ISettings;
class QWidget;

class DownloadFiling
{
public:
    // Boxes go over owner.
    DownloadFiling(CMVesk& vesk, ISettings& settings, QWidget* owner);

    // Files the downloaded file and removes it: true and the site and file name it is filed under.
    // After a failure (told in its own box) the file stays where it is and false is returned.
    bool File(const QString& downloadPath);
    const QString& SiteName() const { return m_siteName; }
    const QString& FileName() const { return m_fileName; }
    // The whole path of the filed file.
    const QString& FiledPath() const { return m_filedPath; }

    // Copies the downloaded file into "Site Data" under a new name and merges it with the earlier
    // downloads of the log when AppendLogFiles is on: 1 and the filed path, or 0 after a box. merged
    // tells that the filed path is a merge and the files merged into it went to the archive.
    int StoreDownloadedLog(const CWideString& downloadPath, CWideString& filedPath, bool& merged);

    // Downloads in the private temporary folder that no running download owns: what an end of the
    // program between a transfer and its filing left. Only the one running copy of the program calls it.
    static std::vector<QString> DownloadsLeftBehind();
    // Files each download left behind and tells the user in one box what is filed where, and in another
    // what could not be filed and where it is now kept: in the working folder's "Unfiled Downloads"
    // (as "<name>.vml"), so that it is offered only once. One whose bytes "Site Data" or its archive
    // holds already was filed before the end and is only removed, once a merge of its log that the end
    // cut short is finished (LogFileMerge.h), so the log stays filed once. The number filed.
    int FileDownloadsLeftBehind();

private:
    // An error box, unless the filing of downloads left behind tells of its failures in one box.
    void Fail(const QString& text) const;
    // Moves a download that could not be filed to "Unfiled Downloads": where it is now (where it was
    // when it cannot be moved).
    QString MoveOutOfTheWay(const QString& download) const;

    // Merges the log of a download filed before the end again when AppendLogFiles is on: a merge that
    // the end cut short is finished.
    void FinishMergeOf(const QString& download);

    // Adds the filed download to its site (made when missing) and tells the My Data tree.
    void FileDownloadUnderSite(const QString& siteName, const QString& fileName);

    CMVesk& m_vesk;
    ISettings& m_settings;
    QWidget* m_owner;
    QString m_siteName;
    QString m_fileName;
    QString m_filedPath;
    bool m_failuresInOwnBox = true;
};

// The prefix of a download's file in the private temporary folder ("download" and six characters).
inline constexpr char kDownloadFilePrefix[] = "download";
