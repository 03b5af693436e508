#pragma once
// What a printed PDF holds, read back with poppler's pdftotext: the page text laid out as on paper, and
// each word with its box in points.

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <vector>

struct PdfWord
{
    QString text;
    double xMin = 0;
    double yMin = 0;
    double xMax = 0;
    double yMax = 0;
    double Height() const { return yMax - yMin; }
};

struct PdfPage
{
    double width = 0;
    double height = 0;
};

namespace pdftext_detail {

inline QString Run(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace pdftext_detail

// The text of every page, as "pdftotext -layout" lays it out.
inline QString PdfLayoutText(const QString& pdf)
{
    return pdftext_detail::Run({QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

// Whether one line of a printed text holds the cells in their order, as a printed table row does.
inline bool HasLineWithCellsInOrder(const QString& printed, const QStringList& cells)
{
    for (const QString& line : printed.split(QLatin1Char('\n'))) {
        qsizetype at = 0;
        for (const QString& cell : cells) {
            at = at < 0 ? at : line.indexOf(cell, at);
            at = at < 0 ? at : at + cell.size();
        }
        if (at >= 0) {
            return true;
        }
    }
    return false;
}

namespace pdftext_detail {

inline std::vector<PdfWord> WordsOf(const QString& html)
{
    std::vector<PdfWord> words;
    const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto match = it.next();
        QString text = match.captured(5);
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&"))
            .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""));
        words.push_back({text, match.captured(1).toDouble(), match.captured(2).toDouble(),
                         match.captured(3).toDouble(), match.captured(4).toDouble()});
    }
    return words;
}

} // namespace pdftext_detail

// The words of each page in turn (an empty list for a blank page), from "pdftotext -bbox".
inline std::vector<std::vector<PdfWord>> PdfPageWords(const QString& pdf)
{
    const QString html = pdftext_detail::Run({QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    const QStringList parts = html.split(QStringLiteral("<page "));
    std::vector<std::vector<PdfWord>> pages;
    for (qsizetype part = 1; part < parts.size(); ++part) {
        pages.push_back(pdftext_detail::WordsOf(parts[part]));
    }
    return pages;
}

// Every word with its box, from "pdftotext -bbox".
inline std::vector<PdfWord> PdfWords(const QString& pdf, PdfPage* firstPage = nullptr)
{
    const QString html = pdftext_detail::Run({QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (firstPage) {
        const QRegularExpression page(QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)")re"));
        if (const auto match = page.match(html); match.hasMatch()) {
            firstPage->width = match.captured(1).toDouble();
            firstPage->height = match.captured(2).toDouble();
        }
    }
    return pdftext_detail::WordsOf(html);
}
