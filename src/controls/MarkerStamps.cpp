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

// The smallest rectangle of whole logical pixels that holds every pixel of the picture with any ink, in
// device pixels; the whole picture where a logical pixel is not a whole number of device pixels.
QRect InkedRect(const QImage& picture, qreal ratio)
{
    const int scale = int(std::lround(ratio));
    if (scale < 1 || scale != ratio) {
        return picture.rect();
    }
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
    if (right < 0) {
        return QRect();
    }
    left = left / scale * scale;
    top = top / scale * scale;
    right = (right / scale + 1) * scale - 1;
    bottom = (bottom / scale + 1) * scale - 1;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

// Only the inked part of a picture is copied: a pixel without ink leaves the plot as it is, and the copies
// of a few points a pixel column are what a replot of markers spends its time on.
MarkerStamps::Stamp MarkerStamps::Trimmed(const QPixmap& picture, qreal ratio)
{
    const QRect inked =
        InkedRect(picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), ratio);
    Stamp stamp;
    if (inked.isEmpty()) {
        return stamp;
    }
    stamp.picture = picture.copy(inked).toImage();
    stamp.picture.setDevicePixelRatio(ratio);
    stamp.corner = QPoint(int(std::lround(inked.left() / ratio)), int(std::lround(inked.top() / ratio)));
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
    const Look look{int(style.shape()), style.size(), painter.pen(), painter.brush(),
                    painter.device()->devicePixelRatioF()};
    if (!m_made || !(look == m_look)) {
        Make(look, style);
    }
    // The copies go to whole pixels: the painter's shift (half a pixel while antialiased) is added to each
    // point instead.
    painter.resetTransform();
    for (const QPointF& point : points) {
        const double x = point.x() + transform.dx();
        const double y = point.y() + transform.dy();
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
    // Room for the shape, half the pen on either side, antialiased edges and the largest offset.
    const double penWidth = std::max(1.0, look.pen.widthF());
    m_half = int(std::ceil(look.size / 2 + penWidth / 2)) + 2;
    const int side = 2 * m_half + 2;
    for (int offsetY = 0; offsetY < kSteps; ++offsetY) {
        for (int offsetX = 0; offsetX < kSteps; ++offsetX) {
            QPixmap stamp(QSize(side, side) * look.ratio);
            stamp.setDevicePixelRatio(look.ratio);
            stamp.fill(Qt::transparent);
            QCPPainter painter(&stamp);
            painter.setAntialiasing(true);
            painter.resetTransform(); // Draw adds the shift that setAntialiasing makes
            painter.setPen(look.pen);
            painter.setBrush(look.brush);
            style.drawShape(&painter, m_half + double(offsetX) / kSteps, m_half + double(offsetY) / kSteps);
            painter.end();
            m_stamps[size_t(offsetY * kSteps + offsetX)] = Trimmed(stamp, look.ratio);
        }
    }
    m_look = look;
    m_made = true;
}
