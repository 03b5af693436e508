#include "ui/mydata/ReportPages.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace {

// Lines of a paragraph searched for its first dated or numbered row; a paragraph without one within
// them has its first line as heading.
constexpr int kMostHeadingLines = 6;

bool IsBlank(const QString& line)
{
    return line.trimmed().isEmpty();
}

bool IsSectionBreak(const QString& line)
{
    const QString text = line.trimmed();
    return !text.isEmpty() && text.count(QLatin1Char('_')) == text.size();
}

bool IsNumberedRow(const QString& line)
{
    const QString text = line.trimmed();
    return !text.isEmpty() && text.front().isDigit();
}

// The last block of the paragraph's heading and its first row: the paragraph's first row.
QTextBlock FirstRowOf(const QTextBlock& paragraph)
{
    QTextBlock block = paragraph;
    while (block.next().isValid() && IsSectionBreak(block.text())) {
        block = block.next();
    }
    const QTextBlock title = block;
    for (int line = 0; line < kMostHeadingLines && block.isValid() && !IsBlank(block.text());
         ++line, block = block.next()) {
        if (line > 0 && IsNumberedRow(block.text())) {
            return block;
        }
    }
    const QTextBlock row = title.next();
    return row.isValid() && !IsBlank(row.text()) ? row : title;
}

} // namespace

ReportPages::ReportPages(const QTextDocument& document, double pageHeight)
{
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    layout->documentSize(); // the whole text laid out before its lines are read
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QPointF origin = layout->blockBoundingRect(block).topLeft();
        const QTextLayout* text = block.layout();
        for (int number = 0; text && number < text->lineCount(); ++number) {
            const QTextLine line = text->lineAt(number);
            const double top = origin.y() + line.y();
            m_lines.push_back({block, number, origin, top, top + line.height(), IsBlank(block.text())});
        }
    }
    KeepHeadingsWithTheirRows(document);
    DealOntoPages(pageHeight);
}

void ReportPages::KeepHeadingsWithTheirRows(const QTextDocument& document)
{
    // The first line of each block, by block number.
    std::vector<size_t> firstLine(static_cast<size_t>(document.blockCount()), m_lines.size());
    for (size_t index = m_lines.size(); index-- > 0;) {
        firstLine[static_cast<size_t>(m_lines[index].block.blockNumber())] = index;
    }
    bool previousBlank = true;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const bool blank = IsBlank(block.text());
        const bool starts = !blank && (previousBlank || IsSectionBreak(block.text()));
        previousBlank = blank;
        if (!starts) {
            continue;
        }
        const QTextBlock row = FirstRowOf(block);
        const size_t end = firstLine[static_cast<size_t>(row.blockNumber())];
        for (size_t index = firstLine[static_cast<size_t>(block.blockNumber())] + 1;
             index <= end && index < m_lines.size(); ++index) {
            m_lines[index].breakBefore = false;
        }
        // The heading's lines start no paragraph of their own.
        block = row;
        previousBlank = false;
    }
}

void ReportPages::DealOntoPages(double pageHeight)
{
    m_pages.clear();
    if (m_lines.empty()) {
        m_pages.push_back({});
        return;
    }
    size_t first = 0;
    size_t lastBreak = 0; // the last line on this page before which it may end
    for (size_t index = 1; index < m_lines.size(); ++index) {
        if (m_lines[index].breakBefore) {
            lastBreak = index;
        }
        if (m_lines[index].bottom - m_lines[first].top <= pageHeight) {
            continue;
        }
        size_t end = lastBreak > first ? lastBreak : index;
        if (m_lines[index].bottom - m_lines[end].top > pageHeight) {
            end = index;
        }
        m_pages.push_back({first, end});
        if (std::all_of(m_lines.begin() + static_cast<std::ptrdiff_t>(end), m_lines.end(),
                        [](const Line& line) { return line.blank; })) {
            return; // the blank lines that end the text get no page of their own
        }
        first = end;
        lastBreak = first;
        index = first;
    }
    m_pages.push_back({first, m_lines.size()});
}

void ReportPages::DrawPage(QPainter& painter, int page) const
{
    if (page < 0 || page >= PageCount() || m_lines.empty()) {
        return;
    }
    const Page& lines = m_pages[static_cast<size_t>(page)];
    const QPointF pageTop(0, m_lines[lines.first].top);
    for (size_t index = lines.first; index < lines.end; ++index) {
        const Line& line = m_lines[index];
        line.block.layout()->lineAt(line.number).draw(&painter, line.origin - pageTop);
    }
}
