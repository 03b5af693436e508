#include "controls/SampledGraph.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The first of the points from .. last - 1 whose key is not below the key (last: none), searched from a
// guessed point on: by steps that double away from the guess, forward or back, and a binary search inside
// the last step. A few reads where the point lies near the guess, as quick as a search of the whole range
// where it lies far.
qsizetype FirstKeyFrom(const QCPGraphDataContainer::const_iterator& start, qsizetype from, qsizetype last,
                       double key, qsizetype guess)
{
    const auto below = [&](qsizetype i) { return (start + i)->key < key; };
    guess = std::clamp(guess, from, last);
    qsizetype lower = from;
    qsizetype upper = last;
    qsizetype step = 1;
    if (guess < last && below(guess)) {
        lower = guess + 1;
        while (lower + step - 1 < last && below(lower + step - 1)) {
            lower += step;
            step *= 2;
        }
        upper = std::min(lower + step - 1, last);
    } else {
        upper = guess;
        while (upper - step >= from && !below(upper - step)) {
            upper -= step;
            step *= 2;
        }
        lower = std::max(upper - step + 1, from);
    }
    return std::lower_bound(start + lower, start + upper, key,
                            [](const QCPGraphData& point, double k) { return point.key < k; }) -
           start;
}

// An opaque pen's spans written straight into the image the painter draws on, one write a pixel and
// inside the painter's clip.
class SpanCanvas
{
public:
    SpanCanvas(QImage& target, QRect clip, QRgb colour)
        : m_pixels(reinterpret_cast<QRgb*>(target.bits())),
          m_stride(target.bytesPerLine() / qsizetype(sizeof(QRgb))), m_clip(clip), m_colour(colour)
    {
    }

    void Fill(QRect span) const
    {
        span &= m_clip;
        if (span.isEmpty()) {
            return;
        }
        QRgb* row = m_pixels + span.top() * m_stride + span.left();
        const int width = span.width();
        for (int y = span.top(); y <= span.bottom(); ++y, row += m_stride) {
            std::fill_n(row, width, m_colour);
        }
    }

private:
    QRgb* m_pixels;
    qsizetype m_stride;
    QRect m_clip;
    QRgb m_colour;
};

// The canvas of an opaque pen's spans where the painter draws on a 32-bit image (as a plot's layers do,
// ImageBufferedPlot), opaque, with no clip or one rectangle: the pen covers what lies below, whatever the
// order.
std::optional<SpanCanvas> CanvasFor(QCPPainter& painter, const QPen& pen)
{
    QPaintDevice* target = painter.device();
    if (!target || target->devType() != QInternal::Image || pen.color().alpha() != 255 ||
        painter.opacity() < 1.0 || painter.compositionMode() != QPainter::CompositionMode_SourceOver) {
        return std::nullopt;
    }
    auto& image = *static_cast<QImage*>(target);
    const QImage::Format format = image.format();
    if (format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_ARGB32 &&
        format != QImage::Format_RGB32) {
        return std::nullopt;
    }
    if (!painter.hasClipping()) {
        return SpanCanvas(image, image.rect(), pen.color().rgba());
    }
    const QRegion clip = painter.clipRegion();
    if (clip.rectCount() != 1) {
        return std::nullopt;
    }
    // The clip's device pixels as the raster engine takes them: the rectangle mapped whole.
    const double ratio = image.devicePixelRatio();
    const QRect device =
        (painter.transform() * QTransform::fromScale(ratio, ratio)).mapRect(clip.boundingRect());
    return SpanCanvas(image, device & image.rect(), pen.color().rgba());
}

// Draws a line thinned to a few points a pixel column as one vertical span a column, filled with the
// pen's colour and as wide as the pen, without antialiasing. A step to the next column stays within
// the span of the column it leaves; a longer step (a gap in the data) is drawn as a line. False, with
// nothing drawn, where the line holds a point that is not a number. The spans go to whole device
// pixels at any pixel ratio: each covers the device pixels of its column, and a pen one pixel wide is
// one device pixel high at the ends, as QCustomPlot draws such a pen on the screen. An opaque pen's spans
// go straight into the painter's image where it allows (CanvasFor), else each is filled on the painter.
bool DrawColumnSpans(QCPPainter& painter, const QVector<QPointF>& lines, const QPen& pen)
{
    for (const QPointF& point : lines) {
        if (!std::isfinite(point.x()) || !std::isfinite(point.y())) {
            return false;
        }
    }
    if (lines.isEmpty()) {
        return true;
    }
    painter.save();
    painter.setAntialiasing(false);
    // The painter's own shift is added to each span; spans and gap lines are drawn in device pixels.
    const QTransform transform = painter.transform();
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const bool onePixel = qFuzzyCompare(pen.widthF(), 1.0);
    const int width = onePixel ? 1 : std::max(1, int(std::lround(pen.widthF() * ratio)));
    const std::optional<SpanCanvas> canvas = CanvasFor(painter, pen);
    // A logical coordinate as the centre of a device pixel: the same coordinate at a ratio of 1.
    const auto device = [ratio](double coordinate, double shift) {
        return (coordinate + shift + 0.5) * ratio - 0.5;
    };
    const auto flush = [&](double column, double top, double bottom) {
        const int left = int(std::lround((column + transform.dx()) * ratio)) - (width - 1) / 2;
        const int right =
            std::max(int(std::lround((column + transform.dx() + 1) * ratio)) - 1, left + width - 1);
        const int first = int(std::ceil(device(top, transform.dy()) - 0.5)) - (width - 1) / 2;
        const int last = int(std::floor(device(bottom, transform.dy()) + 0.5)) + width / 2;
        const QRect span(QPoint(left, first), QPoint(right, last));
        if (canvas) {
            canvas->Fill(span);
        } else {
            painter.fillRect(span, pen.color());
        }
    };
    const auto toDevice = [&](const QPointF& point) {
        return QPointF((point.x() + transform.dx()) * ratio, (point.y() + transform.dy()) * ratio);
    };
    painter.setTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    QPen gapPen = pen;
    gapPen.setCapStyle(Qt::FlatCap);
    gapPen.setWidthF(onePixel ? 1.0 : pen.widthF() * ratio);
    double column = std::floor(lines.front().x());
    double top = lines.front().y();
    double bottom = top;
    for (qsizetype k = 1; k < lines.size(); ++k) {
        const QPointF& point = lines[k];
        const double next = std::floor(point.x());
        if (std::abs(next - column) <= 1) {
            top = std::min(top, point.y());
            bottom = std::max(bottom, point.y());
            if (next == column) {
                continue;
            }
            flush(column, top, bottom);
        } else {
            flush(column, top, bottom);
            painter.setPen(gapPen);
            painter.drawLine(toDevice(lines[k - 1]), toDevice(point));
        }
        column = next;
        top = bottom = point.y();
    }
    flush(column, top, bottom);
    painter.restore();
    return true;
}

} // namespace

void SampledGraph::draw(QCPPainter* painter)
{
    m_vectorOutput = painter->modes().testFlag(QCPPainter::pmVectorized);
    if (!DrawPlain(painter)) {
        QCPGraph::draw(painter);
    }
    m_vectorOutput = false;
}

// The steps of the base class's drawing for one unselected segment of every point, without fill: a line
// reaching one point beyond each end of the segment, then the markers of the segment's points.
bool SampledGraph::DrawPlain(QCPPainter* painter)
{
    const QCPAxis* keys = keyAxis();
    const QCPAxis* values = valueAxis();
    const auto plain = [](const QCPAxis* axis) {
        return axis->scaleType() == QCPAxis::stLinear && !axis->rangeReversed() && axis->axisRect();
    };
    if (m_vectorOutput || painter->modes().testFlag(QCPPainter::pmNoCaching) || !keys || !values ||
        keys->orientation() != Qt::Horizontal || values->orientation() != Qt::Vertical || !plain(keys) ||
        !plain(values) || selected() || (mLineStyle != lsLine && mLineStyle != lsNone) || mChannelFillGraph ||
        mBrush.style() != Qt::NoBrush) {
        return false;
    }
    if (keys->range().size() <= 0 || mDataContainer->isEmpty() ||
        (mLineStyle == lsNone && mScatterStyle.isNone())) {
        return true;
    }
    const QCPDataRange segment(0, dataCount());
    QCPGraphDataContainer::const_iterator begin;
    QCPGraphDataContainer::const_iterator end;
    QVector<QCPGraphData> lineData;
    QVector<QPointF> lines;
    if (mLineStyle == lsLine) {
        getVisibleDataBounds(begin, end, segment.adjusted(-1, 1));
        if (begin != end) {
            getOptimizedLineData(&lineData, begin, end);
            lines = ToPixels(lineData, false);
        }
        painter->setPen(mPen);
        painter->setBrush(Qt::NoBrush);
        drawLinePlot(painter, lines);
    }
    if (!mScatterStyle.isNone()) {
        QVector<QPointF> scatters;
        getVisibleDataBounds(begin, end, segment);
        if (begin != end) {
            QVector<QCPGraphData> scatterData;
            getOptimizedScatterData(&scatterData, begin, end);
            // Markers on the very points of the line (none of them a gap) sit on its pixels.
            const bool linePoints =
                std::equal(scatterData.begin(), scatterData.end(), lineData.begin(), lineData.end(),
                           [](const QCPGraphData& a, const QCPGraphData& b) {
                               return a.key == b.key && a.value == b.value;
                           });
            scatters = linePoints ? lines : ToPixels(scatterData, true);
        }
        drawScatterPlot(painter, scatters, mScatterStyle);
    }
    if (mSelectionDecorator) {
        mSelectionDecorator->drawDecoration(painter, selection());
    }
    return true;
}

QVector<QPointF> SampledGraph::ToPixels(const QVector<QCPGraphData>& points, bool markers) const
{
    // The axes' own sums: (coordinate - lower) / size * extent from the left or bottom pixel of the axis
    // rectangle, the value axis counting upwards (adding the product of the negated height is the same
    // as subtracting that of the height). Written alike for key and value, a point goes as one pair.
    using Pair = double __attribute__((vector_size(16)));
    const QCPRange keyRange = keyAxis()->range();
    const QCPRange valueRange = valueAxis()->range();
    const QRect keyRect = keyAxis()->axisRect()->rect();
    const QRect valueRect = valueAxis()->axisRect()->rect();
    const Pair lower = {keyRange.lower, valueRange.lower};
    const Pair size = {keyRange.upper - keyRange.lower, valueRange.upper - valueRange.lower};
    const Pair extent = {double(keyRect.width()), -double(valueRect.height())};
    const Pair origin = {double(keyRect.left()), double(valueRect.bottom())};
    QVector<QPointF> pixels(points.size());
    QPointF* pixel = pixels.data();
    for (const QCPGraphData& point : points) {
        if (!markers || !std::isnan(point.value)) {
            const Pair coordinate = {point.key, point.value};
            const Pair place = origin + (coordinate - lower) / size * extent;
            *pixel = QPointF(place[0], place[1]);
        }
        ++pixel;
    }
    return pixels;
}

void SampledGraph::drawScatterPlot(QCPPainter* painter, const QVector<QPointF>& scatters,
                                   const QCPScatterStyle& style) const
{
    applyScattersAntialiasingHint(painter);
    style.applyTo(painter, mPen);
    if (!m_markers.Draw(*painter, scatters, style)) {
        QCPGraph::drawScatterPlot(painter, scatters, style);
    }
}

void SampledGraph::drawLinePlot(QCPPainter* painter, const QVector<QPointF>& lines) const
{
    // Print and export keep their smooth lines.
    const bool onScreen = !(painter->modes() & (QCPPainter::pmVectorized | QCPPainter::pmNoCaching)) &&
                          painter->transform().type() <= QTransform::TxTranslate;
    if (m_dense && onScreen && mLineStyle == lsLine && mPen.style() == Qt::SolidLine) {
        if (mPen.color().alpha() == 0 || DrawColumnSpans(*painter, lines, mPen)) {
            return;
        }
    }
    QCPGraph::drawLinePlot(painter, lines);
}

void SampledGraph::getOptimizedLineData(QVector<QCPGraphData>* lineData,
                                        const QCPGraphDataContainer::const_iterator& begin,
                                        const QCPGraphDataContainer::const_iterator& end) const
{
    const SampleKey key = KeyOf(begin, end);
    if (!m_sampled || !(key == m_key)) {
        m_lines.clear();
        m_dense = SampleDense(m_lines, key.first, key.last);
        if (!m_dense) {
            QCPGraph::getOptimizedLineData(&m_lines, begin, end);
        }
        m_key = key;
        m_sampled = true;
    }
    *lineData = m_lines;
}

void SampledGraph::getOptimizedScatterData(QVector<QCPGraphData>* scatterData,
                                           QCPGraphDataContainer::const_iterator begin,
                                           QCPGraphDataContainer::const_iterator end) const
{
    const QCPGraphDataContainer::const_iterator start = data()->constBegin();
    scatterData->clear();
    if (!m_vectorOutput || !SampleDenseMarkers(*scatterData, begin - start, end - start)) {
        QCPGraph::getOptimizedScatterData(scatterData, begin, end);
    }
}

SampledGraph::SampleKey SampledGraph::KeyOf(const QCPGraphDataContainer::const_iterator& begin,
                                            const QCPGraphDataContainer::const_iterator& end) const
{
    SampleKey key;
    const QCPGraphDataContainer::const_iterator start = data()->constBegin();
    key.first = begin - start;
    key.last = end - start;
    key.size = data()->size();
    key.version = m_dataVersion;
    if (const QCPAxis* axis = keyAxis()) {
        key.lower = axis->range().lower;
        key.upper = axis->range().upper;
        key.scaleType = int(axis->scaleType());
        key.reversed = axis->rangeReversed();
        key.rect = axis->axisRect() ? axis->axisRect()->rect() : QRect();
    }
    key.adaptive = adaptiveSampling();
    return key;
}

bool SampledGraph::PyramidReady() const
{
    if (!m_pyramidMade || m_pyramidVersion != m_dataVersion || m_pyramid.GetCount() != size_t(data()->size())) {
        const QCPGraphDataContainer::const_iterator start = data()->constBegin();
        const qsizetype count = data()->size();
        m_pyramidUsable = std::none_of(start, start + count, [](const QCPGraphData& point) {
            return std::isnan(point.value);
        });
        if (m_pyramidUsable) {
            m_pyramid.Build(size_t(count), [&](size_t i) { return (start + qsizetype(i))->value; });
        }
        m_pyramidVersion = m_dataVersion;
        m_pyramidMade = true;
    }
    return m_pyramidUsable;
}

// The same points as QCustomPlot's adaptive sampling gives on a linear key axis of normal direction:
// a column of one point keeps it; a column of several gives its least and greatest value at a quarter
// and three quarters of the column, with its first value before them where the column before ended
// more than a column away and its last value after them where the next point is more than a column
// further on. Each column's end is searched from where a column of as many points as the column before
// would end (a few reads where the keys are evenly spaced), and its extremes come from the pyramid.
bool SampledGraph::SampleDense(QVector<QCPGraphData>& lineData, qsizetype first, qsizetype last) const
{
    if (!IsDense(first, last) || !PyramidReady()) {
        return false;
    }
    const QCPAxis* axis = keyAxis();
    const QCPGraphDataContainer::const_iterator start = data()->constBegin();
    const auto keyAt = [&](qsizetype i) { return (start + i)->key; };
    const auto valueAt = [&](size_t i) { return (start + qsizetype(i))->value; };
    const auto columnStart = [&](double key) { return axis->pixelToCoord(int(axis->coordToPixel(key))); };
    double intervalStart = columnStart(keyAt(first));
    const double epsilon = std::abs(intervalStart - axis->pixelToCoord(axis->coordToPixel(intervalStart) + 1.0));
    double lastIntervalEnd = intervalStart;
    qsizetype before = 1; // the points of the column before
    for (qsizetype from = first; from < last;) {
        const qsizetype to = FirstKeyFrom(start, from + 1, last, intervalStart + epsilon, from + before);
        if (to - from >= 2) {
            const auto [least, greatest] = m_pyramid.Range(size_t(from), size_t(to), valueAt);
            if (lastIntervalEnd < intervalStart - epsilon) {
                lineData.append(QCPGraphData(intervalStart + epsilon * 0.2, valueAt(size_t(from))));
            }
            lineData.append(QCPGraphData(intervalStart + epsilon * 0.25, least));
            lineData.append(QCPGraphData(intervalStart + epsilon * 0.75, greatest));
            if (to < last && keyAt(to) > intervalStart + epsilon * 2) {
                lineData.append(QCPGraphData(intervalStart + epsilon * 0.8, valueAt(size_t(to - 1))));
            }
        } else {
            lineData.append(*(start + from));
        }
        if (to < last) {
            lastIntervalEnd = keyAt(to - 1);
            intervalStart = columnStart(keyAt(to));
        }
        before = to - from;
        from = to;
    }
    return true;
}

bool SampledGraph::IsDense(qsizetype first, qsizetype last) const
{
    const QCPAxis* axis = keyAxis();
    const qsizetype count = last - first;
    if (!mAdaptiveSampling || !axis || !valueAxis() || count < 2 || axis->scaleType() != QCPAxis::stLinear ||
        axis->pixelOrientation() != 1) {
        return false;
    }
    const QCPGraphDataContainer::const_iterator start = data()->constBegin();
    const double pixelSpan =
        std::abs(axis->coordToPixel((start + first)->key) - axis->coordToPixel((start + last - 1)->key));
    return double(count) >= 2 * pixelSpan + 2;
}

// One pass over the points, column by column: a print reads them once.
bool SampledGraph::SampleDenseMarkers(QVector<QCPGraphData>& scatterData, qsizetype first, qsizetype last) const
{
    if (!IsDense(first, last)) {
        return false;
    }
    const QCPAxis* axis = keyAxis();
    const QCPRange values = valueAxis()->range();
    const QCPGraphDataContainer::const_iterator start = data()->constBegin();
    for (qsizetype from = first; from < last;) {
        const double columnEnd = axis->pixelToCoord(std::floor(axis->coordToPixel((start + from)->key)) + 1);
        const qsizetype to = std::lower_bound(start + from + 1, start + last, columnEnd,
                                              [](const QCPGraphData& point, double key) { return point.key < key; }) -
                             start;
        const QCPGraphData* least = nullptr;
        const QCPGraphData* greatest = nullptr;
        for (auto point = start + from; point != start + to; ++point) {
            if (std::isnan(point->value)) {
                continue;
            }
            if (!least || point->value < least->value) {
                least = &*point;
            }
            if (!greatest || point->value > greatest->value) {
                greatest = &*point;
            }
        }
        // As on screen, a marker of a point beyond the value axis is not drawn.
        const auto append = [&](const QCPGraphData* point) {
            if (point->value > values.lower && point->value < values.upper) {
                scatterData.append(*point);
            }
        };
        if (least) {
            append(least->key <= greatest->key ? least : greatest);
            if (least != greatest) {
                append(least->key <= greatest->key ? greatest : least);
            }
        }
        from = to;
    }
    return true;
}

void NoteDataChanged(QCPGraph* graph)
{
    if (auto* sampled = dynamic_cast<SampledGraph*>(graph)) {
        sampled->DataChanged();
    }
}
