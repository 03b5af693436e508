/*
 * Pure rectangle arithmetic behind two ways of arranging controls. Docking walks the groups in
 * order and shrinks one shared remaining rectangle, so earlier groups get their space first.
 * Anchoring treats the horizontal and vertical axes separately, passes both through the same span
 * routine and joins the results. Nothing is kept between calls.
 */
#include "controls/DialogLayouts.h"

#include <algorithm>
#include <cmath>

PixelRect PixelRect::FromQRect(const QRect& rect)
{
    // Uses left + width because QRect::right() is one less: left 10 with width 5 gives 15 here,
    // where right() gives 14.
    return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

QRect PixelRect::ToQRect() const
{
    return QRect(left, top, Width(), Height());
}

std::vector<std::optional<PixelRect>> ComputeDockLayout(const PixelRect& client,
                                                        const std::vector<DockGroupExtent>& groups)
{
    PixelRect remaining = client;
    std::vector<std::optional<PixelRect>> targets;
    targets.reserve(groups.size());
    for (const DockGroupExtent& group : groups) {
        if (!group.extent) {
            // An empty entry keeps the result index-aligned with the groups; the remaining area is
            // untouched.
            targets.emplace_back();
            continue;
        }
        // Clamping stops a strip from taking more than is left: with a height of 100, a top strip
        // of 30 followed by a bottom one of 80 gives the second 70.
        const int w = std::min(std::max(0, group.extent->Width()), remaining.Width());
        const int h = std::min(std::max(0, group.extent->Height()), remaining.Height());
        PixelRect target = remaining;
        switch (group.side) {
        case kDockTop:
            target.bottom = remaining.top + h;
            remaining.top += h;
            break;
        case kDockBottom:
            target.top = remaining.bottom - h;
            remaining.bottom -= h;
            break;
        case kDockLeft:
            target.right = remaining.left + w;
            remaining.left += w;
            break;
        case kDockRight:
            target.left = remaining.right - w;
            remaining.right -= w;
            break;
        default:
            // A fill group doesn't reduce the remaining area, so a group after it is laid out over
            // the same space.
            break;
        }
        targets.push_back(target);
    }
    return targets;
}

namespace {

struct Span
{
    int low;
    int high;
};

// One axis of the anchor layout: low and high edge distances over the client span.
Span AnchorSpan(Span current, Span client, int lowDistance, int highDistance, bool centre, int anchoredLength)
{
    const int length = std::max(0, current.high - current.low);
    Span span = current;
    if (centre) {
        // Half pixels are cut: length 50 in a span of 101 starts at 25. A control longer than the
        // client starts at 0 and overhangs the far end.
        span.low = std::max(0, int(std::trunc((client.high - client.low - length) * 0.5)));
        span.high = span.low + length;
        return span;
    }
    // The distance serves directly as a coordinate, so the client span is expected to start at 0.
    // The length is kept here; stretching comes from the high edge below.
    if (lowDistance >= 0 && lowDistance != span.low) {
        span.low = lowDistance;
        span.high = span.low + length;
    }
    if (highDistance >= 0 && span.high != client.high - highDistance) {
        span.high = client.high - highDistance;
        if (lowDistance < 0) {
            span.low = span.high - length;
        }
    }
    // With distances 10 and 10, a client of 50 and an anchored length of 60, the span 10 to 40
    // becomes 10 to 70, past the client edge.
    if (lowDistance >= 0 && highDistance >= 0 && span.high - span.low < anchoredLength) {
        span.high = span.low + anchoredLength;
    }
    if (span.high < span.low) {
        span.high = span.low + length;
    }
    return span;
}

} // namespace

PixelRect ComputeAnchoredRect(const PixelRect& current, const PixelRect& client,
                              const AnchorDistances& anchor, QSize anchoredSize)
{
    const Span horizontal =
        AnchorSpan({current.left, current.right}, {client.left, client.right}, anchor.left, anchor.right,
                   anchor.centreHorizontally, anchoredSize.width());
    const Span vertical = AnchorSpan({current.top, current.bottom}, {client.top, client.bottom}, anchor.top,
                                     anchor.bottom, anchor.centreVertically, anchoredSize.height());
    return {horizontal.low, vertical.low, horizontal.high, vertical.high};
}
