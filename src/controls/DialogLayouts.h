#pragma once
// The two layouts of CTWDialog as pure functions over rectangles, so they can be checked without windows.
// Rectangles are (left, top, right, bottom) with right and bottom outside, as stored and specified.

#include <QRect>

#include <cstdint>
#include <optional>
#include <vector>

struct PixelRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const PixelRect&) const = default;

    static PixelRect FromQRect(const QRect& rect);
    QRect ToQRect() const;
};

enum DockSide : uint32_t
{
    kDockFill = 0, // any value other than the four sides fills what remains
    kDockTop = 1,
    kDockBottom = 2,
    kDockLeft = 3,
    kDockRight = 4,
};

// A dock group as the layout sees it: the extent of its first control (none when that control has no
// window) and its side.
struct DockGroupExtent
{
    std::optional<PixelRect> extent;
    uint32_t side = kDockFill;
};

// The rectangle of every group in the order given (none for groups without an extent), each taking its
// strip off the remaining client area.
std::vector<std::optional<PixelRect>> ComputeDockLayout(const PixelRect& client,
                                                        const std::vector<DockGroupExtent>& groups);

// Distances of a control from the client edges; -1 leaves that edge free.
struct AnchorDistances
{
    int left = -1;
    int right = -1;
    int top = -1;
    int bottom = -1;
    bool centreHorizontally = false;
    bool centreVertically = false;
};

// The new rectangle of an anchored control. A control anchored at both edges stretches with the client
// area but never below the size it had when it was anchored: in a client too small for both distances
// it keeps that size at its left (top) anchor.
PixelRect ComputeAnchoredRect(const PixelRect& current, const PixelRect& client,
                              const AnchorDistances& anchor, QSize anchoredSize);
