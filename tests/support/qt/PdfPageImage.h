#pragma once
// A page of a printed PDF as a picture, drawn by poppler's pdftoppm at the given resolution.

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// The page (from 1) at that many pixels an inch; a null image when pdftoppm fails.
inline QImage PdfPageImage(const QString& pdf, int page, int dotsPerInch)
{
    QTemporaryDir folder;
    const QString prefix = QDir(folder.path()).filePath(QStringLiteral("page"));
    QProcess process;
    process.start(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dotsPerInch), QStringLiteral("-f"),
                   QString::number(page), QStringLiteral("-l"), QString::number(page), QStringLiteral("-singlefile"),
                   pdf, prefix});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        return {};
    }
    return QImage(prefix + QStringLiteral(".png"));
}
