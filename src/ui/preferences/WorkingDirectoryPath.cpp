/*
 * Checks and compares working-folder paths as text alone, without looking at the disk.
 */
#include "ui/preferences/WorkingDirectoryPath.h"

#include "controls/WidgetTexts.h"
#include "sitedb/UnitsAndTimes.h"

#include <QStringList>

QString WithTrailingSlash(const QString& path)
{
    return path.isEmpty() || path.endsWith(QChar('/')) ? path : path + QChar('/');
}

bool IsValidWorkingDirectoryPath(const QString& path)
{
    if (!path.startsWith(QChar('/'))) {
        return false;
    }
    QString inner = path.mid(1);
    // Only one trailing slash is forgiven: "/a/b/" gives the components a and b, while "/a//"
    // leaves "a/", whose empty last component is refused. "/" alone leaves nothing and is refused
    // too.
    if (inner.endsWith(QChar('/'))) {
        inner.chop(1);
    }
    if (inner.isEmpty()) {
        return false;
    }
    for (const QString& component : inner.split(QChar('/'))) {
        if (component.isEmpty() || IsValidFileName(ToWideString(component)) != 1) {
            return false;
        }
    }
    return true;
}

bool IsSameWorkingDirectory(const QString& a, const QString& b)
{
    return WithTrailingSlash(a.trimmed()) == WithTrailingSlash(b.trimmed());
}
