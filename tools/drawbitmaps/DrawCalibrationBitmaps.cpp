/*
 * Paints calibration and sensor artwork with QPainter and writes it as numbered PNG files. The
 * entry point at the bottom sets the target folder and the success flag, then runs the drawing
 * steps, which build an image in memory and hand it to Save. Folder and flag are file-wide
 * variables, so they must be set before anything is saved, and two calls must not overlap. Button
 * pictures are composed in layers: a shaded face first, then a symbol in an ink chosen by the
 * button's state.
 */
#include "DrawCalibrationBitmaps.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

const QColor kBandLight(245, 249, 254);
const QColor kBandMiddle(182, 203, 238);
const QColor kBandDark(154, 183, 230);
const QColor kBandBottom(95, 140, 200);
const QColor kInk(30, 60, 110);
const QColor kGrey(150, 150, 150);
const QColor kRed(190, 45, 45);

QString g_folder;
bool g_ok = true;

void Save(const QImage& image, int id, const QString& role)
{
    // The save stands left of && so that it runs even after an earlier failure; swapped, one
    // failed file would stop the later ones from being written. Once false, the flag stays false
    // for the rest of the run.
    g_ok = image.save(QString("%1/%2-%3.png").arg(g_folder).arg(id).arg(role)) && g_ok;
}

enum class Look
{
    Normal,
    Pressed,
    Disabled
};

// The gradient runs from y = 0 to height in the painter's coordinates, so it fits a shape drawn
// from the top of the image. Pressed puts the dark colour at the top and the light one at the
// bottom, the reverse of Normal, which makes the button look sunken.
QLinearGradient Face(Look look, qreal height)
{
    QLinearGradient face(0, 0, 0, height);
    switch (look) {
    case Look::Normal:
        face.setColorAt(0, kBandLight);
        face.setColorAt(1, kBandMiddle);
        break;
    case Look::Pressed:
        face.setColorAt(0, kBandDark);
        face.setColorAt(1, kBandLight);
        break;
    case Look::Disabled:
        face.setColorAt(0, QColor(236, 236, 236));
        face.setColorAt(1, QColor(210, 210, 210));
        break;
    }
    return face;
}

enum class Symbol
{
    Calibrate, // a gauge with its needle
    Setup,     // a spanner
};

void DrawSymbol(QPainter& painter, Symbol symbol, const QColor& ink, const QRectF& box)
{
    const QPointF c = box.center();
    const qreal r = std::min(box.width(), box.height()) / 2;
    // Line width follows the symbol's size but never drops below 2: a 36 x 36 box gives r = 18 and
    // a width of 3.
    painter.setPen(QPen(ink, std::max<qreal>(2.0, r / 6), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    switch (symbol) {
    case Symbol::Calibrate: {
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The
        // square starts 0.6 r above c and is 2 r high, so the dial's centre lies 0.4 r below c;
        // the ticks and the needle must use that same point.
        painter.drawArc(QRectF(c.x() - r, c.y() - r * 0.6, 2 * r, 2 * r), 20 * 16, 140 * 16);
        for (int k = 0; k <= 4; ++k) {
            // Five ticks at 20, 55, 90, 125 and 160 degrees, matching the arc's ends. The sine is
            // negated below because y grows downwards.
            const qreal angle = (20 + 35 * k) * 3.14159265 / 180;
            const QPointF centre(c.x(), c.y() + r * 0.4);
            painter.drawLine(centre + QPointF(std::cos(angle) * r * 0.8, -std::sin(angle) * r * 0.8),
                             centre + QPointF(std::cos(angle) * r, -std::sin(angle) * r));
        }
        painter.setPen(QPen(kRed, std::max<qreal>(2.0, r / 6), Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(c.x(), c.y() + r * 0.4), QPointF(c.x() + r * 0.45, c.y() - r * 0.35));
        break;
    }
    case Symbol::Setup: {
        QPainterPath path;
        path.moveTo(c.x() - r * 0.7, c.y() + r * 0.7);
        path.lineTo(c.x() + r * 0.25, c.y() - r * 0.25);
        painter.setPen(QPen(ink, r / 3, Qt::SolidLine, Qt::RoundCap));
        painter.drawPath(path);
        painter.setPen(QPen(ink, r / 5));
        // The jaw is a ring running from -60 to 210 degrees, which leaves a gap of 90 degrees at
        // its lower side.
        painter.drawArc(QRectF(c.x(), c.y() - r * 0.9, r * 0.8, r * 0.8), -60 * 16, 270 * 16);
        break;
    }
    }
}

QColor InkOf(Look look)
{
    return look == Look::Disabled ? kGrey : kInk;
}

// The control panel's buttons: 80 x 60, transparent at the corners, as the other panels'.
QImage ToolBarButton(Symbol symbol, Look look)
{
    QImage image(80, 60, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(look == Look::Disabled ? QColor(160, 160, 160) : kBandBottom, 1));
    painter.setBrush(Face(look, 60));
    // The half-pixel offsets let the 1-wide outline cover whole pixels, so its straight sides stay
    // sharp under antialiasing.
    painter.drawRoundedRect(QRectF(1.5, 1.5, 77, 57), 6, 6);
    // The box is centred: 22 + 36 + 22 = 80 across and 12 + 36 + 12 = 60 down.
    DrawSymbol(painter, symbol, InkOf(look), QRectF(22, 12, 36, 36));
    return image;
}

void DrawButtons()
{
    struct ToolBarRow
    {
        Symbol symbol;
        int disabled; // then normal, pressed
        const char* role;
    };
    for (const ToolBarRow& row : {ToolBarRow{Symbol::Calibrate, 267, "sensor-calibrate"},
                                  ToolBarRow{Symbol::Setup, 405, "sensor-setup"}}) {
        // The three states take consecutive numbers, so the first row gives 267, 268 and 269,
        // beginning with "267-sensor-calibrate-disabled.png".
        Save(ToolBarButton(row.symbol, Look::Disabled), row.disabled, QString("%1-disabled").arg(row.role));
        Save(ToolBarButton(row.symbol, Look::Normal), row.disabled + 1, QString("%1-normal").arg(row.role));
        Save(ToolBarButton(row.symbol, Look::Pressed), row.disabled + 2, QString("%1-pressed").arg(row.role));
    }
}

// The sensor icon of the sensor list: a probe with its cable, 32 x 32 on white.
void DrawSensorIcon()
{
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kInk, 2));
    painter.drawLine(16, 1, 16, 8);
    // The shading runs across the probe, light in the middle and darker at both sides, so the flat
    // shape looks round.
    QLinearGradient body(10, 0, 22, 0);
    body.setColorAt(0, QColor(120, 140, 170));
    body.setColorAt(0.5, QColor(220, 228, 240));
    body.setColorAt(1, QColor(110, 130, 160));
    painter.setPen(QPen(kInk, 1));
    painter.setBrush(body);
    painter.drawRoundedRect(QRectF(10.5, 8.5, 11, 20), 3, 3);
    painter.setBrush(QColor(40, 110, 200));
    // The tip ends at y = 28.5 like the body and is drawn after it, covering the body's rounded
    // lower corners.
    painter.drawRect(QRectF(10.5, 24.5, 11, 4));
    Save(image, 444, "sensor-icon");
}

// A soft vertical gradient of the given tint, the backgrounds of dialogs and pages.
QImage Background(int width, int height, const QColor& top, const QColor& bottom)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, height);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    // A new QImage holds undefined pixels; no separate fill is needed because this covers the
    // whole image.
    painter.fillRect(image.rect(), gradient);
    return image;
}

void DrawBackgrounds()
{
    Save(Background(640, 480, QColor(250, 252, 255), QColor(231, 239, 255)), 240, "adjust-background");
    Save(Background(640, 400, QColor(252, 253, 255), QColor(226, 236, 250)), 573, "do-page-background");
    Save(Background(640, 400, QColor(253, 253, 250), QColor(236, 240, 226)), 574, "phorp-page-background");
    Save(Background(640, 400, QColor(252, 254, 255), QColor(226, 242, 248)), 575,
         "conductivity-page-background");
    // The report's page: white with a thin frame and a band along the top, 7.5 x 10 inches at 150 dpi.
    QImage report(1125, 1500, QImage::Format_RGB32);
    report.fill(Qt::white);
    QPainter painter(&report);
    painter.setPen(QPen(kBandBottom, 3));
    painter.drawRect(QRect(2, 2, 1120, 1495));
    QLinearGradient band(0, 0, 0, 60);
    band.setColorAt(0, kBandMiddle);
    band.setColorAt(1, Qt::white);
    // The band starts at x = 4 and ends at 1120, just inside the frame, whose 3-wide lines are
    // centred on 2 and 1122. Below y = 60 the gradient continues in its last colour, white.
    painter.fillRect(QRect(4, 4, 1117, 60), band);
    Save(report, 567, "report-background");
}

} // namespace

bool DrawCalibrationBitmaps(const QString& root)
{
    g_folder = root + "/resources/bitmaps";
    // Reset here so that a failure in an earlier call doesn't make this one report false.
    g_ok = true;
    DrawButtons();
    DrawSensorIcon();
    DrawBackgrounds();
    return g_ok;
}
