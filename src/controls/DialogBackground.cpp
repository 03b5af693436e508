/*
 * Paints dialog backgrounds one pixel row at a time with a painter the caller supplies. The band
 * takes its row colours from a fixed table, while the gradient computes each row's colour from two
 * end colours.
 */
#include "controls/DialogBackground.h"

#include <QPainter>

const std::array<QColor, kButtonBandHeight>& ButtonBandColors()
{
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const std::array<QColor, kButtonBandHeight> colors = {
        QColor(169, 182, 202), QColor(245, 249, 254), QColor(238, 244, 254), QColor(229, 238, 252),
        QColor(228, 237, 252), QColor(226, 236, 252), QColor(224, 235, 251), QColor(223, 233, 251),
        QColor(221, 232, 250), QColor(219, 231, 249), QColor(217, 230, 249), QColor(215, 228, 249),
        QColor(214, 226, 248), QColor(212, 225, 247), QColor(210, 224, 247), QColor(208, 222, 247),
        QColor(205, 221, 246), QColor(203, 219, 245), QColor(202, 218, 245), QColor(200, 216, 244),
        QColor(198, 215, 243), QColor(196, 213, 242), QColor(194, 212, 242), QColor(192, 210, 241),
        QColor(190, 209, 240), QColor(188, 208, 240), QColor(186, 206, 239), QColor(184, 205, 238),
        QColor(182, 203, 238), QColor(154, 183, 230), QColor(146, 175, 228), QColor(143, 175, 227),
        QColor(141, 173, 226), QColor(138, 171, 224), QColor(135, 169, 223), QColor(132, 167, 222),
        QColor(130, 165, 220), QColor(127, 163, 219), QColor(124, 161, 217), QColor(122, 159, 216),
        QColor(119, 157, 214), QColor(116, 156, 213), QColor(114, 154, 211), QColor(112, 152, 210),
        QColor(109, 150, 208), QColor(107, 149, 207), QColor(105, 147, 206), QColor(103, 146, 205),
        QColor(101, 144, 204), QColor(99, 143, 203),  QColor(98, 142, 202),  QColor(96, 141, 201),
        QColor(95, 140, 200),  QColor(95, 140, 200),  QColor(95, 140, 200),  QColor(95, 140, 200),
        QColor(95, 140, 200),
    };
    return colors;
}

void PaintButtonBand(QPainter& painter, int width, int height)
{
    const auto& colors = ButtonBandColors();
    for (int i = 0; i < kButtonBandHeight; ++i) {
        // With a height of 300, row 0 lands at y = 243 and row 56 at 299. In an area lower than
        // the band, the first rows get a negative y and fall above it.
        painter.fillRect(0, height - kButtonBandHeight + i, width, 1, colors[i]);
    }
}

void PaintDialogGradient(QPainter& painter, int width, int height)
{
    const QColor top(231, 239, 255);
    const QColor bottom(95, 140, 200);
    // Keeps the divisor at least 1: a height of 1 draws its single row in the top colour.
    const int last = height > 1 ? height - 1 : 1;
    for (int y = 0; y < height; ++y) {
        // Multiplying before the integer division keeps the steps fine. At height 101 and y = 50,
        // red is 231 + (95 - 231) * 50 / 100 = 163.
        const auto mix = [&](int from, int to) { return from + (to - from) * y / last; };
        painter.fillRect(0, y, width, 1,
                         QColor(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()),
                                mix(top.blue(), bottom.blue())));
    }
}
