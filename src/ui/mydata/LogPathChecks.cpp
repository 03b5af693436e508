/*
 * Tells an empty path from one that names no file; a directory counts as missing.
 */
#include "ui/mydata/LogPathChecks.h"

#include <QFileInfo>

uint32_t CheckLogPath(const QString& path)
{
    if (path.isEmpty()) {
        return kLogPathEmpty;
    }
    return QFileInfo(path).isFile() ? 0 : kLogPathMissing;
}
