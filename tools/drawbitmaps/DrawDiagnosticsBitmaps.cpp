/*
 * Draws one tab shape in three colourings and writes them as PNG files under the given root. The
 * entry point passes the colours to the shape function and the finished image to a local lambda,
 * which gathers the results into one flag.
 */
#include "DrawDiagnosticsBitmaps.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kWidth = 112;
constexpr int kHeight = 26;
// The dialog's and pages' background (COLORREF 0xFFBBB0).
const QColor kPageColor(0xB0, 0xBB, 0xFF);

// A tab with rounded upper corners, shaded from top to bottom, open at the bottom edge.
QImage Tab(const QColor& top, const QColor& bottom, const QColor& edge)
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const qreal r = 6;
    path.moveTo(0.5, kHeight);
    path.lineTo(0.5, r);
    path.quadTo(0.5, 0.5, r, 0.5);
    path.lineTo(kWidth - r - 1, 0.5);
    path.quadTo(kWidth - 1.5, 0.5, kWidth - 1.5, r);
    path.lineTo(kWidth - 1.5, kHeight);
    QLinearGradient shade(0, 0, 0, kHeight);
    shade.setColorAt(0, top);
    shade.setColorAt(1, bottom);
    painter.fillPath(path, shade);
    painter.setPen(QPen(edge, 1));
    // The path is left unclosed: filling closes it implicitly, but the outline gets no line along
    // the bottom.
    painter.drawPath(path);
    return image;
}

} // namespace

bool DrawDiagnosticsBitmaps(const QString& root)
{
    const QString folder = root + "/resources/bitmaps";
    bool ok = true;
    const auto save = [&](const QImage& image, int id, const char* role) {
        // Saving comes before && so that a failure doesn't skip the later files.
        ok = image.save(QString("%1/%2-%3.png").arg(folder).arg(id).arg(role)) && ok;
    };
    // This tab's shading ends in the page colour itself, so its open lower edge runs into the page
    // without a seam.
    save(Tab(kPageColor.lighter(115), kPageColor, QColor(70, 90, 150)), 560, "diagnostics-tab-pressed");
    save(Tab(QColor(80, 120, 190), QColor(40, 75, 145), QColor(30, 50, 100)), 561, "diagnostics-tab");
    save(Tab(QColor(225, 235, 252), QColor(170, 195, 240), QColor(60, 90, 150)), 562, "diagnostics-tab-hot");
    return ok;
}
