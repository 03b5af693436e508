/*
 * Walks the rows downwards, counting each on the current page until one no longer fits.
 */
#include "controls/ListPrintPagination.h"

bool RowStartsNewPage(int top, const ListPrintLayout& layout)
{
    return top + layout.rowPitch > layout.pageBottom;
}

std::vector<int> PaginateListRows(int rowCount, const ListPrintLayout& layout)
{
    std::vector<int> rowsPerPage{0};
    int top = layout.firstPageRowTop;
    for (int row = 0; row < rowCount; ++row) {
        if (RowStartsNewPage(top, layout)) {
            rowsPerPage.push_back(0);
            top = layout.nextPageRowTop;
        }
        // Not tested again after a break, so even a row taller than the page is placed.
        ++rowsPerPage.back();
        top += layout.rowPitch;
    }
    return rowsPerPage;
}
