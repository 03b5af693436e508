#pragma once
// Page breaks of a printed report (a log's text export) that keep each heading on the page of its first
// row. A heading is the start of a paragraph (a run of lines that are not blank): its section break
// ("____") and title, and, where the paragraph's rows are dated or numbered (their first character a
// digit), every line before the first such row (column headings and their underline). The heading and
// its first row are moved together to the next page wherever the page would end between them.

class QTextDocument;

// The document has its page size set; page breaks go before the headings that need them.
void KeepReportHeadingsWithTheirRows(QTextDocument& document);
