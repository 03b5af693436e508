#include "controls/MarkerStamps.h"

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Farther off than any plot reaches: such points are drawn as none (and stay within int).
constexpr double kFar = 1e7;

// Shapes of closed outlines, whose copies differ from the shape only where an edge crosses a pixel. Line
// ends fall on the pixels by their own rules, so shapes made of open lines are drawn one by one.
constexpr QCPScatterStyle::ScatterShape kCopiedShapes[] = {
    QCPScatterStyle::ssCircle,  QCPScatterStyle::ssDisc,     QCPScatterStyle::ssSquare,
    QCPScatterStyle::ssDiamond, QCPScatterStyle::ssTriangle, QCPScatterStyle::ssTriangleInverted,
};

// The smallest rectangle that holds every pixel of the picture with any ink.
QRect InkedRect(const QImage& picture)
{
    int left = picture.width();
    int right = -1;
    int top = picture.height();
    int bottom = -1;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if (qAlpha(line[x]) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

// Only the inked part of a picture is copied: a pixel without ink leaves the plot as it is, and the copies
// of a few points a pixel column are what a replot of markers spends its time on.
MarkerStamps::Stamp MarkerStamps::Trimmed(const QImage& picture)
{
    const QRect inked = InkedRect(picture);
    Stamp stamp;
    if (inked.isEmpty()) {
        return stamp;
    }
    stamp.picture = picture.copy(inked);
    stamp.picture.setDevicePixelRatio(1);
    stamp.corner = inked.topLeft();
    return stamp;
}

// Halves away from zero, as std::round of the coordinate times kSteps, without a call to the C library for
// each marker; the coordinate is within kFar.
int MarkerStamps::NearestStep(double coordinate)
{
    const double steps = coordinate * kSteps;
    const int whole = int(steps); // towards zero
    const double rest = steps - whole;
    return whole + int(rest >= 0.5) - int(rest <= -0.5);
}

bool MarkerStamps::Draw(QCPPainter& painter, const QVector<QPointF>& points, const QCPScatterStyle& style)
{
    const QTransform transform = painter.transform();
    if (painter.modes() & (QCPPainter::pmVectorized | QCPPainter::pmNoCaching) || !painter.antialiasing() ||
        transform.type() > QTransform::TxTranslate || !painter.device() ||
        std::find(std::begin(kCopiedShapes), std::end(kCopiedShapes), style.shape()) ==
            std::end(kCopiedShapes)) {
        return false;
    }
    const qreal ratio = painter.device()->devicePixelRatioF();
    const Look look{int(style.shape()), style.size(), painter.pen(), painter.brush(), ratio};
    if (!m_made || !(look == m_look)) {
        Make(look, style);
    }
    // The copies go to whole device pixels, whatever the pixel ratio: the painter's shift (half a pixel
    // while antialiased) is added to each point, and its scale to the device is undone while they are
    // copied.
    painter.setTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    for (const QPointF& point : points) {
        const double x = (point.x() + transform.dx()) * ratio;
        const double y = (point.y() + transform.dy()) * ratio;
        if (!(std::abs(x) < kFar && std::abs(y) < kFar)) {
            continue;
        }
        // The nearest step, split into the whole pixel (rounded down) and the offset within it.
        const int stepsX = NearestStep(x);
        const int stepsY = NearestStep(y);
        const Stamp& stamp = m_stamps[size_t(stepsY & (kSteps - 1)) * kSteps + size_t(stepsX & (kSteps - 1))];
        const QPoint pixel((stepsX >> kStepBits) - m_half, (stepsY >> kStepBits) - m_half);
        painter.drawImage(pixel + stamp.corner, stamp.picture);
    }
    painter.setTransform(transform);
    return true;
}

void MarkerStamps::Make(const Look& look, const QCPScatterStyle& style)
{
    // Room for the shape, half the pen on either side, antialiased edges and the largest offset, in device
    // pixels.
    const double penWidth = std::max(1.0, look.pen.widthF());
    m_half = int(std::ceil((look.size / 2 + penWidth / 2) * std::max(1.0, look.ratio))) + 2;
    const int side = 2 * m_half + 2;
    for (int offsetY = 0; offsetY < kSteps; ++offsetY) {
        for (int offsetX = 0; offsetX < kSteps; ++offsetX) {
            // Drawn at the pixel ratio of the plot, so that the shape comes out as the painter would draw it
            // there; its centre falls on the offset of a device pixel.
            QImage stamp(side, side, QImage::Format_ARGB32_Premultiplied);
            stamp.setDevicePixelRatio(look.ratio);
            stamp.fill(Qt::transparent);
            QCPPainter painter(&stamp);
            painter.setAntialiasing(true);
            painter.resetTransform(); // Draw adds the shift that setAntialiasing makes
            painter.setPen(look.pen);
            painter.setBrush(look.brush);
            style.drawShape(&painter, (m_half + double(offsetX) / kSteps) / look.ratio,
                            (m_half + double(offsetY) / kSteps) / look.ratio);
            painter.end();
            m_stamps[size_t(offsetY * kSteps + offsetX)] = Trimmed(stamp);
        }
    }
    m_look = look;
    m_made = true;
}
