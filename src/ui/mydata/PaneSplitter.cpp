/*
 * Creates the drag line, paints the splitter band and bounds the drag position for the splitters
 * of a window.
 */
#include "ui/mydata/PaneSplitter.h"

#include "controls/ColorRef.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QWidget>

#include <algorithm>
#include <cstdint>

namespace {

constexpr uint32_t kTrackerColour = 0xC8C8C8;

} // namespace

QWidget* NewSplitterTracker(QWidget& parent)
{
    auto* tracker = new QWidget(&parent);
    // A child widget does not paint its palette's window colour unless this is set.
    tracker->setAutoFillBackground(true);
    QPalette palette = tracker->palette();
    palette.setColor(QPalette::Window, ColorRefToQColor(kTrackerColour));
    tracker->setPalette(palette);
    tracker->hide();
    return tracker;
}

void PaintSplitterBand(QWidget& widget, const QRect& band)
{
    QPainter painter(&widget);
    QStyleOptionButton option;
    option.initFrom(&widget);
    // Set after initFrom, which fills in the whole widget's rectangle.
    option.rect = band;
    option.state |= QStyle::State_Raised;
    widget.style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, &widget);
}

int ClampSplitterDrag(int position, int extent)
{
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires. With extent 200, 250 becomes 190; with extent 15, the result is 10.
    return std::clamp(position, kSplitterDragMargin, std::max(kSplitterDragMargin, extent - kSplitterDragMargin));
}
