#include "ui/mydata/ReportHeadingPages.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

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

void KeepReportHeadingsWithTheirRows(QTextDocument& document)
{
    const double pageHeight = document.pageSize().height();
    if (!(pageHeight > 0)) {
        return;
    }
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    const auto pageOf = [&](double y) { return int(std::floor(y / pageHeight)); };
    bool previousBlank = true;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const bool blank = IsBlank(block.text());
        const bool starts = !blank && (previousBlank || IsSectionBreak(block.text()));
        previousBlank = blank;
        if (!starts) {
            continue;
        }
        const QTextBlock row = FirstRowOf(block);
        const double top = layout->blockBoundingRect(block).top();
        const double bottom = layout->blockBoundingRect(row).bottom();
        // A heading taller than a page cannot be helped; one at the top of its page needs no break.
        if (pageOf(top) != pageOf(bottom - 0.5) && bottom - top < pageHeight) {
            QTextBlockFormat format = block.blockFormat();
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            QTextCursor(block).setBlockFormat(format);
            // A paged document is laid out lazily, and a change only moves the blocks below it: those not
            // laid out yet would keep no lines and never print. Everything from the break is laid out anew.
            document.markContentsDirty(block.position(), document.characterCount() - block.position());
        }
        // The heading's lines start no paragraph of their own.
        block = row;
        previousBlank = false;
    }
}
