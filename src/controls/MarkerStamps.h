#pragma once
// The antialiased markers of a graph (circles, discs, squares, diamonds, triangles) as copies of one drawn
// marker: the shape is drawn once at each of 8 x 8 offsets within a device pixel into a small picture, and
// every point then gets a copy of the inked part of the picture nearest to its position (within a sixteenth
// of a device pixel of where the painter would have drawn the shape, at any pixel ratio, whole or not). A
// copy costs a fraction of drawing the shape, which a replot of many points with markers spends most of its
// time on. The pictures are made again whenever the style or the painter's pen, brush or pixel ratio change.
// User-interface thread only.

#include <QBrush>
#include <QPen>
#include <QImage>
#include <QPointF>
#include <QVector>

#include <array>

class QCPPainter;
class QCPScatterStyle;

class MarkerStamps
{
public:
    // Draws a marker at every point with the painter's pen and brush as the style sets them (applyTo done).
    // False, with nothing drawn, where each shape must be drawn itself: vector output, pictures for export
    // or print (no caches), a transformed painter, aliased drawing, other shapes.
    bool Draw(QCPPainter& painter, const QVector<QPointF>& points, const QCPScatterStyle& style);

private:
    static constexpr int kStepBits = 3;
    static constexpr int kSteps = 1 << kStepBits; // offsets a pixel, in each direction

    struct Look
    {
        int shape = 0;
        double size = 0;
        QPen pen;
        QBrush brush;
        qreal ratio = 1;

        bool operator==(const Look&) const = default;
    };

    // The inked part of one offset's picture and where it lies in the whole picture, in device pixels. The
    // part is kept as the image the painter copies from (a pixmap would be one more step to it per marker).
    struct Stamp
    {
        QImage picture;
        QPoint corner;
    };

    // The step of a coordinate nearest to it, in steps of 1 / kSteps pixel.
    static int NearestStep(double coordinate);
    void Make(const Look& look, const QCPScatterStyle& style);
    static Stamp Trimmed(const QImage& picture);

    bool m_made = false;
    Look m_look;
    int m_half = 0; // device pixels from a picture's corner to the marker's centre (before the offset)
    std::array<Stamp, kSteps * kSteps> m_stamps;
};
