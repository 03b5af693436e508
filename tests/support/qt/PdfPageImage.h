#pragma once
// A page of a printed PDF as a picture, drawn by poppler's pdftoppm at the given resolution.

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QSize>
#include <QStringList>
#include <QString>
#include <QTemporaryDir>

// The page (from 1) at that many pixels an inch, or only its top left part of that many pixels; a null
// image when pdftoppm fails.
inline QImage PdfPageImage(const QString& pdf, int page, int dotsPerInch, QSize topLeft = {})
{
    QTemporaryDir folder;
    const QString prefix = QDir(folder.path()).filePath(QStringLiteral("page"));
    QStringList arguments = {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dotsPerInch),
                             QStringLiteral("-f"),   QString::number(page), QStringLiteral("-l"),
                             QString::number(page),  QStringLiteral("-singlefile")};
    if (topLeft.isValid()) {
        arguments << QStringLiteral("-W") << QString::number(topLeft.width()) << QStringLiteral("-H")
                  << QString::number(topLeft.height());
    }
    QProcess process;
    process.start(QStringLiteral("pdftoppm"), arguments << pdf << prefix);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        return {};
    }
    return QImage(prefix + QStringLiteral(".png"));
}
