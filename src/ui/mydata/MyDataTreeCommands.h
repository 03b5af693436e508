#pragma once
// What the commands of the My Data tree do to the stored data and the files, apart from the tree itself:
// the command states by item kind, the exports of logs as CSV or text, copy and paste of a site's
// connection, moving a site to another group, deleting a saved connection, and opening a file with the
// desktop. The panel runs them for its selected item and then changes or rebuilds its tree.
// User-interface thread only.

#include "ui/mydata/MyDataTreeItem.h"

#include <QString>

#include <cstdint>
#include <vector>

class CMVesk;
class LogExportRun;

// The commands that the selected kind allows (Properties, Cut and Copy never).
struct MyDataCommandStates
{
    bool newSiteGroup = false;
    bool newSite = false;
    bool newConnection = false;
    bool exportCsv = false;
    bool exportText = false;
    bool exportLogAs = false;
    bool print = false;
    bool deleteItem = false;
    bool connect = false;
    bool paste = false;
};
MyDataCommandStates CommandStatesForKind(uint16_t kind, bool deviceReady, bool hasCopiedConnection);

// One log chosen for an export.
struct LogFileHierarchyInfo_s
{
    QString group;
    QString site;
    QString logFile; // relative to "Site Data", possibly under "Post Corrected Files\"
};

// The logs an export of the selected item covers: a log (kind 9, site from its parent's label), a site,
// a group's sites or every site. False after the box when the sites cannot be read.
bool CollectExportLogFiles(uint16_t kind, const QString& label, const QString& parentLabel,
                           std::vector<LogFileHierarchyInfo_s>& logs);
// Exports each log into "Exported Data/<group>/<site>" as "<log>.csv" or ".txt", overwriting earlier
// exports. A failing log shows its error text; a reference that is no ".vml" name in "Site Data" or in
// "Post Corrected Files" is skipped with the error box. The number of files written.
int ExportLogFiles(CMVesk& vesk, const std::vector<LogFileHierarchyInfo_s>& logs, bool csv);
// The boxes of the logs that a finished run could not export, in order.
void ShowExportFailures(const LogExportRun& run);
// The file name inside "Site Data" that a log reference stands for ("Post Corrected Files/L1.vml"); empty
// when the reference is no ".vml" name in one of the two folders.
QString SiteDataLogPath(const QString& reference);

// Keeps the site's connection of that name as the copied connection; true when stored.
bool CopySiteConnection(const QString& siteName, const QString& connectionName);
// Adds the copied connection to the site as "Copy of <name>", then "Copy of <name>-1", ... while the
// name is taken. True when added; false without a copy or after message 674.
bool PasteSiteConnection(const QString& siteName);
// True when there is a copied connection to paste.
bool HasCopiedConnection();

// Gives the site its new group (empty: none); false after message 701.
bool MoveSiteToGroup(const QString& siteName, const QString& newGroup);
// Deletes the saved connection unless a site lists it (message 769); true when deleted.
bool DeleteSavedConnectionUnlessUsed(const QString& connectionId);

// Opens the file with the desktop's program for it; 0 when opened, else the shell code of the box
// shown (2 the file is missing, 27 no usable association).
int OpenFileWithShell(const QString& path);
