#pragma once
// The lines of an exported log report without their leading and trailing blanks: the text export
// (UTF-16 with its byte-order mark) or the CSV (UTF-8), told apart by the file's extension.

#include "support/Utf16File.h"

#include <QString>
#include <QStringList>

#include <filesystem>
#include <string>

inline QStringList ReportLines(const std::filesystem::path& path)
{
    QString text;
    if (path.extension() == ".csv") {
        text = QString::fromStdString(ReadFileBytes(path));
    } else {
        const std::u16string units = ReadUtf16File(path);
        text = QString::fromStdU16String(units.substr(units.empty() ? 0 : 1));
    }
    QStringList lines = text.split(QStringLiteral("\r\n"));
    for (QString& line : lines) {
        line = line.trimmed();
    }
    return lines;
}
