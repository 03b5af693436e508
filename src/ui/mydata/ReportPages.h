#pragma once
// The pages of a printed report (a log's text export): the lines of the laid-out text dealt onto pages
// of one height, each line on one page only, a page ending only where its next line would cross its
// foot; blank lines that end the text get no page of their own. Each heading stays on the page of its
// first row. A heading is the start of a paragraph (a run of lines that are not blank): its section
// break ("____") and title, and, where the paragraph's rows are dated or numbered (their first character
// a digit), every line before the first such row (column headings and their underline). A heading
// taller than a page is cut where the page ends.

#include <QPointF>
#include <QTextBlock>

#include <cstddef>
#include <vector>

class QPainter;
class QTextDocument;

class ReportPages
{
public:
    // The document is laid out without pages (no page height, any text width); the page height is in the
    // document's units. The document outlives the pages and stays as it is.
    ReportPages(const QTextDocument& document, double pageHeight);

    int PageCount() const { return static_cast<int>(m_pages.size()); }
    // Draws the lines of the page (from 0) with the page's top at the painter's origin.
    void DrawPage(QPainter& painter, int page) const;

private:
    struct Line
    {
        QTextBlock block;
        int number = 0; // within its block
        QPointF origin; // of its block
        double top = 0;
        double bottom = 0;
        bool blank = false;
        bool breakBefore = true; // a page may start with this line
    };
    struct Page
    {
        size_t first = 0;
        size_t end = 0; // past its last line
    };

    void KeepHeadingsWithTheirRows(const QTextDocument& document);
    void DealOntoPages(double pageHeight);

    std::vector<Line> m_lines;
    std::vector<Page> m_pages;
};
