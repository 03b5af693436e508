/*
 * Builds the button row of a control strip page and works out the page's height from picture
 * sizes, without creating a button.
 */
#include "controls/ControlStripPage.h"

#include "controls/BitmapResources.h"
#include "controls/CDpiTools.h"

#include <QHBoxLayout>

#include <algorithm>

QHBoxLayout* CreateControlStripRow(QWidget* page)
{
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(kControlStripPageMargins);
    return row;
}

int ControlStripPageHeight(std::initializer_list<int> normalBitmapIds)
{
    // A bitmap button is as tall as its normal picture scaled (CBitmapButtonEx::LoadBitmaps).
    const CDpiTools dpi;
    int tallest = 0;
    for (int id : normalBitmapIds) {
        tallest = std::max(tallest, dpi.ScaleSize(DeferredBitmap(id).Size()).height());
    }
    // The margins are added unscaled: a tallest picture of 48 gives 48 + 2 + 2 = 52, an empty list
    // 4.
    return tallest + kControlStripPageMargins.top() + kControlStripPageMargins.bottom();
}
