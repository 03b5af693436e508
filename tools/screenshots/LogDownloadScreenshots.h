#pragma once
// Pictures of the log download over a test instrument served in process: the options in each mode
// (download-options-all.png, -new.png, -interval.png), the transfer while the log data comes
// (download-progress.png) and the boxes that end a transfer (download-complete.png, download-failed.png).

class CVelmoraApp;
class QDir;
class QWidget;

bool SaveLogDownloadWindows(CVelmoraApp& velmora, QWidget& frame, const QDir& folder);
