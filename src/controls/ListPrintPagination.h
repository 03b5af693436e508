#pragma once
// Where the rows of a printed list fall on the pages: a row starts a new page when it would reach below
// the page bottom; each page after the first starts its rows lower when the header repeats on it.

#include <vector>

struct ListPrintLayout
{
    int firstPageRowTop = 0; // below the title and the header
    int nextPageRowTop = 0;  // below the repeated header, or the top margin without one
    int rowPitch = 0;        // the height of one row box
    int pageBottom = 0;      // the rows end above it; the page number stands below it
};

// True when a row at top would reach below the bottom and goes to the next page.
bool RowStartsNewPage(int top, const ListPrintLayout& layout);
// The number of rows on each page; one page, empty, for no rows. Every page after the first holds at least
// one row.
std::vector<int> PaginateListRows(int rowCount, const ListPrintLayout& layout);
