// Draws our own images: the program's bitmaps into resources/bitmaps/ and the synthetic test images into
// tests/controls/bitmaps/, each named "<id>-<role>.png". Usage: velmora-drawbitmaps <repository folder>.

#include "DrawCalibrationBitmaps.h"
#include "DrawDiagnosticsBitmaps.h"
#include "DrawLevelSetupBitmaps.h"
#include "DrawLogSetupBitmaps.h"
#include "DrawLoggingBitmaps.h"
#include "DrawMainViewBitmaps.h"
#include "DrawSensorSetupBitmaps.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cstdio>
#include <cstdlib>

namespace {

// The shaded band along the bottom of our dialogs, top to bottom: the banner reuses it.
const QColor kBandTop(169, 182, 202);
// Light runs to Middle in the banner's upper half, and Dark to Bottom in its lower half. The
// OK/Cancel buttons, panel buttons, graph tool bar and view buttons take their gradients and rims
// from these colours too, so a change here alters all of those pictures.
const QColor kBandLight(245, 249, 254);
const QColor kBandMiddle(182, 203, 238);
const QColor kBandDark(154, 183, 230);
const QColor kBandBottom(95, 140, 200);

// The splash pictures use this colour as their ground. A pixel blended with it would no longer
// equal it, so shapes laid directly on it need hard edges.
const QColor kKeyGreen(0, 255, 0);

// Set once in main before the first drawing; Save puts it in front of every path. While it is
// empty, paths would begin at the root of the file system.
QString g_root;

// Writes one picture or ends the program with status 1, so callers need no result to check.
// Pictures written before a failure stay on disk, and a file of the same name is replaced.
void Save(const QImage& image, const QString& folder, const QString& name)
{
    const QString path = g_root + "/" + folder + "/" + name + ".png";
    // The format follows from the ".png" ending. Saving makes no folders, so the target folder
    // must already exist under the root.
    if (!image.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

QImage Blank(int width, int height, const QColor& fill)
{
    // RGB32 carries no alpha, so these pictures are opaque to their corners. A new QImage has
    // undefined pixels, hence the fill before anything is drawn.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

void DrawPopupBackground()
{
    QImage image = Blank(640, 480, Qt::white);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, 480);
    gradient.setColorAt(0, QColor(250, 252, 255));
    gradient.setColorAt(1, QColor(231, 239, 255));
    painter.fillRect(image.rect(), gradient);
    Save(image, "resources/bitmaps", "251-popup-background");
}

void DrawBanner()
{
    // The 57 rows split into 1 + 28 + 28: row 0 is the top line, rows 1 to 28 the upper gradient,
    // rows 29 to 56 the lower one. A new height needs all three changed together, or the ground
    // colour shows through.
    QImage image = Blank(640, 57, kBandBottom);
    QPainter painter(&image);
    QLinearGradient upper(0, 1, 0, 29);
    upper.setColorAt(0, kBandLight);
    upper.setColorAt(1, kBandMiddle);
    painter.fillRect(QRect(0, 1, 640, 28), upper);
    QLinearGradient lower(0, 29, 0, 57);
    lower.setColorAt(0, kBandDark);
    lower.setColorAt(1, kBandBottom);
    painter.fillRect(QRect(0, 29, 640, 28), lower);
    painter.setPen(kBandTop);
    painter.drawLine(0, 0, 639, 0);
    Save(image, "resources/bitmaps", "1857-banner");
}

enum class ButtonLook
{
    Normal,
    Hot,
    Disabled
};

// A rounded button face with a symbol: a check for OK, a cross for Cancel.
QImage ButtonFace(ButtonLook look, bool check)
{
    // The ground equals the lower end of the popup background's gradient. The image has no alpha,
    // so this colour is what shows outside the rounded corners.
    QImage image = Blank(75, 23, QColor(231, 239, 255));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient face(0, 0, 0, 23);
    const bool disabled = look == ButtonLook::Disabled;
    // Disabled is tested first, then Hot; what is left is Normal. The lower end of the gradient
    // and the ink follow the same precedence for Disabled.
    face.setColorAt(0, disabled                  ? QColor(236, 236, 236)
                       : look == ButtonLook::Hot ? QColor(255, 255, 255)
                                                 : kBandLight);
    face.setColorAt(1, disabled                  ? QColor(210, 210, 210)
                       : look == ButtonLook::Hot ? QColor(200, 216, 244)
                                                 : kBandMiddle);
    painter.setPen(QPen(disabled ? QColor(160, 160, 160) : kBandBottom, 1));
    painter.setBrush(face);
    // A pen 1 wide is centred on the outline, so the half-pixel inset makes it cover whole pixels:
    // the left edge at 0.5 fills column 0, and the right edge at 0.5 + 74 = 74.5 fills column 74,
    // the last of 75.
    painter.drawRoundedRect(QRectF(0.5, 0.5, 74, 22), 4, 4);
    const QColor ink = disabled ? QColor(150, 150, 150) : check ? QColor(30, 130, 60) : QColor(190, 45, 45);
    painter.setPen(QPen(ink, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (check) {
        // One path rather than two lines, so that the pen's round join applies at the corner of
        // the check.
        QPainterPath path;
        path.moveTo(30, 12);
        path.lineTo(35, 17);
        path.lineTo(45, 6);
        // drawPath fills an open path as if it were closed, so with the face's brush still set a
        // gradient triangle would appear inside the check.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    } else {
        // The strokes span x 32 to 43 and y 6 to 17, which centres the cross on (37.5, 11.5), the
        // middle of the 75 by 23 face.
        painter.drawLine(32, 6, 43, 17);
        painter.drawLine(43, 6, 32, 17);
    }
    return image;
}

// The ids are written out because they follow no common step: the OK faces use 395 to 397, while
// the Cancel faces use 272, 274 and 275 and leave out 273.
void DrawOkCancel()
{
    Save(ButtonFace(ButtonLook::Normal, true), "resources/bitmaps", "396-ok-normal");
    Save(ButtonFace(ButtonLook::Hot, true), "resources/bitmaps", "397-ok-hot");
    Save(ButtonFace(ButtonLook::Disabled, true), "resources/bitmaps", "395-ok-disabled");
    Save(ButtonFace(ButtonLook::Normal, false), "resources/bitmaps", "274-cancel-normal");
    Save(ButtonFace(ButtonLook::Hot, false), "resources/bitmaps", "275-cancel-hot");
    Save(ButtonFace(ButtonLook::Disabled, false), "resources/bitmaps", "272-cancel-disabled");
}

// The splash: a rounded card on pure green, which the splash window keys out.
void DrawSplash()
{
    QImage image = Blank(420, 260, kKeyGreen);
    QPainter painter(&image);
    QLinearGradient card(0, 0, 0, 260);
    card.setColorAt(0, QColor(231, 239, 255));
    card.setColorAt(1, kBandBottom);
    QPainterPath outline;
    // Leaves a green margin of 4 pixels on all sides: 4 + 412 = 416 of 420 across, and 4 + 252 =
    // 256 of 260 down.
    outline.addRoundedRect(QRectF(4, 4, 412, 252), 18, 18);
    painter.fillPath(outline, card); // no antialiasing: the edge must not mix with the key colour
    // Smoothing may start now because the waves and the title lie wholly on the card, where their
    // soft edges mix with card colours and not with the green.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255, 180), 3));
    for (int i = 0; i < 3; ++i) {
        QPainterPath wave;
        // Wave starts are 18 apart: 175, 193 and 211. Each curve bends by at most 22 either way,
        // so the lowest stays well above the card's edge at 256.
        const int y = 175 + i * 18;
        wave.moveTo(30, y);
        wave.cubicTo(130, y - 22, 250, y + 22, 390, y - 6);
        painter.drawPath(wave);
    }
    // If this family is not installed, Qt substitutes another one and the title in the written
    // picture changes with the machine that draws it.
    QFont title("DejaVu Sans", 30, QFont::Bold);
    painter.setFont(title);
    painter.setPen(QColor(30, 60, 110));
    painter.drawText(QRect(0, 50, 420, 60), Qt::AlignCenter, QString::fromUtf8("Velmora\u00ae 5 Plus"));
    Save(image, "resources/bitmaps", "470-splash");
}

// The pattern under the segments of a progress bar.
void DrawBarPattern()
{
    // Two lighter points on the tile's diagonal: laid side by side, the tiles put a point on every
    // second row, shifted by two columns from one such row to the next.
    QImage image = Blank(4, 4, QColor(70, 80, 95));
    image.setPixelColor(0, 0, QColor(95, 105, 120));
    image.setPixelColor(2, 2, QColor(95, 105, 120));
    Save(image, "resources/bitmaps", "255-bar-pattern");
}

// Level-mode diagrams: a well or stilling well in the ground, the water in it, and the measured
// distance as a red arrow. Captions are drawn by the program over the picture.
struct LevelDiagram
{
    // Joined with role into the file name, as in "462-level-depth".
    int id;
    const char* role;
    // Moves the casing from x 90 to x 60. The cable, the instrument and the arrow are placed from
    // the casing and move with it.
    bool stillingWell;
    // Adds the yellow staff at x 190 with a tick every 10 pixels.
    bool staffGauge;
    // Adds the dashed line at y 200, where the arrows of the elevation pictures end.
    bool seaLevel;
    int arrowTop;    // y of the arrow's upper end
    int arrowBottom; // y of its lower end
};

// Draws a head 7 pixels long at both ends, so bottom must lie more than 14 below top or the heads
// overlap; the shortest arrow in use is 75 (110 to 185). It leaves its red pen and brush set on
// the painter.
void DrawArrow(QPainter& painter, int x, int top, int bottom)
{
    painter.setPen(QPen(QColor(200, 30, 30), 2));
    painter.drawLine(x, top, x, bottom);
    painter.setBrush(QColor(200, 30, 30));
    painter.drawPolygon(QPolygon({QPoint(x, top), QPoint(x - 4, top + 7), QPoint(x + 4, top + 7)}));
    painter.drawPolygon(QPolygon({QPoint(x, bottom), QPoint(x - 4, bottom - 7), QPoint(x + 4, bottom - 7)}));
}

void DrawLevelDiagram(const LevelDiagram& diagram)
{
    // The fills go from back to front: soil, water table, casing, then the water in the casing.
    // Each covers part of the one before, so their order matters.
    QImage image = Blank(260, 230, QColor(255, 255, 255));
    QPainter painter(&image);
    const int ground = 60;
    const int water = 110;
    painter.fillRect(QRect(0, ground, 260, 170), QColor(214, 190, 150)); // soil
    painter.fillRect(QRect(0, water, 260, 120), QColor(150, 190, 230));  // water table
    const QRect casing(diagram.stillingWell ? 60 : 90, 30, 40, 200);
    painter.fillRect(casing, QColor(240, 240, 240));
    // The casing starts at y 30 and is 200 high, so the height 200 - 110 + 30 = 120 brings this
    // water down to the casing's own bottom at 230.
    painter.fillRect(QRect(casing.left(), water, casing.width(), 200 - water + 30), QColor(120, 170, 225));
    painter.setPen(QPen(QColor(80, 80, 80), 2));
    painter.drawLine(casing.topLeft(), casing.bottomLeft());
    painter.drawLine(casing.topRight(), casing.bottomRight());
    // The instrument fills y 185 to 200 and its cable stops at 185, so the two must move together.
    painter.fillRect(QRect(casing.center().x() - 4, 185, 8, 16), QColor(60, 60, 60)); // the instrument
    painter.drawLine(casing.center().x(), 30, casing.center().x(), 185);              // its cable
    if (diagram.staffGauge) {
        painter.fillRect(QRect(190, 40, 10, 150), QColor(250, 220, 60));
        painter.setPen(QColor(40, 40, 40));
        // Ticks run from 45 to 185, fifteen in all; the staff's last row is 189.
        for (int y = 45; y < 190; y += 10) {
            painter.drawLine(190, y, 196, y);
        }
    }
    if (diagram.seaLevel) {
        painter.setPen(QPen(QColor(30, 80, 160), 1, Qt::DashLine));
        painter.drawLine(0, 200, 260, 200);
    }
    // QRect's right() is the last column inside, so a casing at 90 with width 40 gives 129 and
    // puts the arrow at x 143; the stilling well gives 99 and 113.
    DrawArrow(painter, casing.right() + 14, diagram.arrowTop, diagram.arrowBottom);
    Save(image, "resources/bitmaps", QString("%1-%2").arg(diagram.id).arg(diagram.role));
}

void DrawLevelDiagrams()
{
    // The arrow ends repeat heights fixed in DrawLevelDiagram: 30 is the casing's top, 110 the
    // water, 200 the dashed line, and 185 to 190 the upper part of the instrument. Moving one of
    // those there does not move the arrows here.
    const LevelDiagram diagrams[] = {
        {462, "level-depth", false, false, false, 110, 190},
        {463, "level-depth-to-water", false, false, false, 30, 110},
        {464, "level-elevation", false, false, true, 110, 200},
        {466, "level-stilling-depth", true, false, false, 110, 190},
        {467, "level-stilling-elevation", true, false, true, 110, 200},
        {468, "level-gauge-height", true, true, false, 110, 185},
    };
    for (const LevelDiagram& diagram : diagrams) {
        DrawLevelDiagram(diagram);
    }
}

// The Home page of the control panel: a face per button state with the button's symbol; the "on" face (a running
// poll shows its stop symbol, recording its filled dot, the shown view its lit face) is darker.
enum class PanelSymbol
{
    Start,
    Stop,
    Record,
    Recording,
    Snapshot,
    Meter,
    List,
    Graph,
    ReadOnce
};

enum class PanelLook
{
    Normal,
    Pressed,
    Disabled,
    On
};

// The coordinates are fixed for an 80 by 60 face with its middle at (40, 30). The caller's brush
// is cleared first, so a shape is hollow unless its case sets the ink as brush; Record and
// Recording differ in that alone.
void DrawPanelSymbol(QPainter& painter, PanelSymbol symbol, const QColor& ink)
{
    painter.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    switch (symbol) {
    case PanelSymbol::Start:
        painter.setBrush(ink);
        // The pen still outlines the filled shape, so the triangle grows by 1.5 pixels and gets
        // rounded corners.
        painter.drawPolygon(QPolygon({QPoint(28, 16), QPoint(50, 30), QPoint(28, 44)}));
        break;
    case PanelSymbol::Stop:
        painter.setBrush(ink);
        painter.drawRect(QRect(27, 17, 26, 26));
        break;
    case PanelSymbol::Record:
        painter.drawEllipse(QPoint(40, 30), 13, 13);
        break;
    case PanelSymbol::Recording:
        painter.setBrush(ink);
        painter.drawEllipse(QPoint(40, 30), 13, 13);
        break;
    case PanelSymbol::Snapshot:
        painter.drawRoundedRect(QRect(22, 20, 36, 24), 3, 3);
        painter.drawEllipse(QPoint(40, 32), 7, 7);
        painter.drawLine(30, 20, 33, 15);
        painter.drawLine(33, 15, 41, 15);
        break;
    case PanelSymbol::Meter:
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock: 0 to
        // 180 * 16 is the upper half. The box is centred on (40, 34), where the needle starts and
        // the base line lies.
        painter.drawArc(QRect(20, 14, 40, 40), 0, 180 * 16);
        painter.drawLine(20, 34, 60, 34);
        painter.drawLine(40, 34, 52, 20);
        break;
    case PanelSymbol::List:
        // Gives four lines, at 18, 26, 34 and 42.
        for (int y = 18; y <= 42; y += 8) {
            painter.drawLine(22, y, 58, y);
        }
        break;
    case PanelSymbol::Graph:
        painter.drawLine(22, 14, 22, 46);
        painter.drawLine(22, 46, 60, 46);
        painter.drawPolyline(QPolygon({QPoint(24, 40), QPoint(33, 28), QPoint(42, 34), QPoint(56, 18)}));
        break;
    case PanelSymbol::ReadOnce:
        // Starts at 60 degrees and turns 300 anticlockwise, ending at 360. The gap from 0 to 60
        // degrees is at the upper right, where the arrow head goes.
        painter.drawArc(QRect(26, 16, 28, 28), 60 * 16, 300 * 16);
        painter.setBrush(ink);
        painter.drawPolygon(QPolygon({QPoint(49, 12), QPoint(55, 22), QPoint(44, 22)}));
        break;
    }
}

QImage PanelButton(PanelSymbol symbol, PanelLook look)
{
    // Transparent round the face, so the page's background shows at the corners.
    QImage image(80, 60, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient face(0, 0, 0, 60);
    // Pressed is the Normal gradient turned upside down, which makes the face look sunken; On uses
    // the darker pair of band colours.
    switch (look) {
    case PanelLook::Normal:
        face.setColorAt(0, kBandLight);
        face.setColorAt(1, kBandMiddle);
        break;
    case PanelLook::Pressed:
        face.setColorAt(0, kBandMiddle);
        face.setColorAt(1, kBandLight);
        break;
    case PanelLook::Disabled:
        face.setColorAt(0, QColor(236, 236, 236));
        face.setColorAt(1, QColor(210, 210, 210));
        break;
    case PanelLook::On:
        face.setColorAt(0, kBandDark);
        face.setColorAt(1, kBandBottom);
        break;
    }
    const bool disabled = look == PanelLook::Disabled;
    painter.setPen(QPen(disabled ? QColor(160, 160, 160) : kBandBottom, 1));
    painter.setBrush(face);
    // The outline runs from 1.5 to 78.5 across and 1.5 to 58.5 down, which leaves one clear pixel
    // around the face.
    painter.drawRoundedRect(QRectF(1.5, 1.5, 77, 57), 6, 6);
    // The look decides before the symbol does: Disabled is grey, On is white, and the green and
    // red of single symbols apply to Normal and Pressed. Recording drawn with the On look
    // therefore comes out white, not red.
    QColor ink(30, 60, 110);
    if (disabled) {
        ink = QColor(150, 150, 150);
    } else if (look == PanelLook::On) {
        ink = Qt::white;
    } else if (symbol == PanelSymbol::Start) {
        ink = QColor(30, 130, 60);
    } else if (symbol == PanelSymbol::Stop || symbol == PanelSymbol::Record || symbol == PanelSymbol::Recording) {
        ink = QColor(190, 45, 45);
    }
    DrawPanelSymbol(painter, symbol, ink);
    return image;
}

void DrawHomeControlPanel()
{
    struct Button
    {
        // Normal and pressed are saved without a test, so those two ids must be real; a 0 is
        // skipped for disabled and on alone.
        PanelSymbol symbol;
        int normal, pressed, disabled, on; // 0: none
        const char* role;
    };
    const Button buttons[] = {
        {PanelSymbol::Start, 340, 341, 339, 0, "poll"},       {PanelSymbol::Record, 332, 333, 331, 0, "record"},
        {PanelSymbol::Snapshot, 337, 338, 336, 0, "snapshot"}, {PanelSymbol::Meter, 326, 327, 325, 328, "meter"},
        {PanelSymbol::List, 322, 323, 321, 324, "list"},       {PanelSymbol::Graph, 318, 319, 317, 320, "graph"},
        {PanelSymbol::ReadOnce, 399, 400, 0, 0, "read-once"},
    };
    const char* folder = "resources/bitmaps";
    for (const Button& b : buttons) {
        // For the first row this gives "340-poll-normal". The role is part of the file name, so
        // changing it leaves the old file behind beside the new one.
        Save(PanelButton(b.symbol, PanelLook::Normal), folder, QString("%1-%2-normal").arg(b.normal).arg(b.role));
        Save(PanelButton(b.symbol, PanelLook::Pressed), folder, QString("%1-%2-pressed").arg(b.pressed).arg(b.role));
        if (b.disabled) {
            Save(PanelButton(b.symbol, PanelLook::Disabled), folder,
                 QString("%1-%2-disabled").arg(b.disabled).arg(b.role));
        }
        if (b.on) {
            Save(PanelButton(b.symbol, PanelLook::On), folder, QString("%1-%2-on").arg(b.on).arg(b.role));
        }
    }
    // Stop and Recording exist in one look each, so they stay out of the table, whose rows always
    // write a normal and a pressed face.
    Save(PanelButton(PanelSymbol::Stop, PanelLook::Normal), folder, "342-poll-stop");
    Save(PanelButton(PanelSymbol::Recording, PanelLook::On), folder, "334-record-on");
}

// The real-time graph tool bar: a strip and 24 x 24 tool faces in four looks (disabled, normal, pressed,
// on) under consecutive ids from the tool's first id, and the 16 x 16 mouse cursors of the graph modes.
enum class ToolLook
{
    // The order is part of the file names: the value, 0 to 3, is added to a tool's first id and
    // also picks the look's name in DrawRealTimeGraphToolBar.
    Disabled,
    Normal,
    Pressed,
    On
};

enum class ToolSymbol
{
    Play,
    Cursor,
    Pan,
    ZoomIn,
    ZoomOut,
    SeriesSelect,
    Fit,
    Print,
    Configure
};

// Drawn at fixed places for a 24 by 24 face, unlike the magnifier and the pan cross, which take a
// centre and a size because the 16 by 16 mouse cursors use them too.
void DrawArrowCursorShape(QPainter& painter, const QColor& ink)
{
    const QPolygonF arrow({QPointF(7, 4), QPointF(7, 19), QPointF(11, 15), QPointF(14, 21), QPointF(16, 20),
                           QPointF(13, 14), QPointF(18, 14)});
    painter.setPen(QPen(ink, 1.2));
    painter.setBrush(Qt::white);
    painter.drawPolygon(arrow);
}

// All parts scale with the radius; plus adds the upright stroke that tells zooming in from zooming
// out.
void DrawMagnifier(QPainter& painter, const QColor& ink, QPointF centre, double radius, bool plus)
{
    painter.setPen(QPen(ink, 2));
    painter.setBrush(QColor(255, 255, 255, 200));
    painter.drawEllipse(centre, radius, radius);
    // At 0.7 of the radius along both axes the handle starts on the rim, since 0.7 times the
    // square root of 2 is about 1. With centre 10 and radius 5 it runs from 13.5 to 19.5.
    painter.drawLine(centre + QPointF(radius * 0.7, radius * 0.7), centre + QPointF(radius * 1.9, radius * 1.9));
    painter.setPen(QPen(ink, 1.6));
    painter.drawLine(centre - QPointF(radius * 0.5, 0), centre + QPointF(radius * 0.5, 0));
    if (plus) {
        painter.drawLine(centre - QPointF(0, radius * 0.5), centre + QPointF(0, radius * 0.5));
    }
}

// Reach is the length of an arm from the centre; the heads go one pixel further. With centre 12
// and reach 8 the tip is at 21 and the base of the head at 17.
void DrawPanCross(QPainter& painter, const QColor& ink, QPointF centre, double reach)
{
    painter.setPen(QPen(ink, 1.8));
    painter.drawLine(centre - QPointF(reach, 0), centre + QPointF(reach, 0));
    painter.drawLine(centre - QPointF(0, reach), centre + QPointF(0, reach));
    painter.setBrush(ink);
    for (int turn = 0; turn < 4; ++turn) {
        // Saving and restoring for each head keeps the moves and turns from adding up; without it
        // the second head would be placed relative to the first.
        painter.save();
        painter.translate(centre);
        painter.rotate(90.0 * turn);
        painter.drawPolygon(QPolygonF({QPointF(reach + 1, 0), QPointF(reach - 3, -3), QPointF(reach - 3, 3)}));
        painter.restore();
    }
}

void DrawToolSymbol(QPainter& painter, ToolSymbol symbol, const QColor& ink)
{
    // ToolFace may have left the gradient of the face as brush. Fit draws its frame without
    // setting a brush, so it would be filled if this were not cleared.
    painter.setBrush(Qt::NoBrush);
    switch (symbol) {
    case ToolSymbol::Play:
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawPolygon(QPolygonF({QPointF(8, 6), QPointF(18, 12), QPointF(8, 18)}));
        break;
    case ToolSymbol::Cursor:
        DrawArrowCursorShape(painter, ink);
        break;
    case ToolSymbol::Pan:
        DrawPanCross(painter, ink, QPointF(12, 12), 8);
        break;
    case ToolSymbol::ZoomIn:
    case ToolSymbol::ZoomOut:
        DrawMagnifier(painter, ink, QPointF(10, 10), 5, symbol == ToolSymbol::ZoomIn);
        break;
    case ToolSymbol::SeriesSelect:
        painter.setPen(QPen(ink, 1.6));
        painter.drawPolyline(QPolygonF({QPointF(4, 17), QPointF(9, 10), QPointF(14, 14), QPointF(20, 6)}));
        painter.setBrush(ink);
        // Marks the two inner points of the line; its ends stay bare.
        for (const QPointF point : {QPointF(9, 10), QPointF(14, 14)}) {
            painter.drawEllipse(point, 2, 2);
        }
        break;
    case ToolSymbol::Fit:
        painter.setPen(QPen(ink, 1.6));
        painter.drawRect(QRectF(7, 7, 10, 10));
        // Each line runs from near a corner of the face to the matching corner of the frame, which
        // spans 7 to 17.
        for (const QLineF line : {QLineF(3, 3, 7, 7), QLineF(21, 3, 17, 7), QLineF(3, 21, 7, 17), QLineF(21, 21, 17, 17)}) {
            painter.drawLine(line);
        }
        break;
    case ToolSymbol::Print:
        painter.setPen(QPen(ink, 1.4));
        painter.setBrush(Qt::white);
        // The order makes the picture: the sheet behind, then the body from y 10, then the printed
        // sheet from y 14 over the body.
        painter.drawRect(QRectF(7, 4, 10, 6));
        painter.setBrush(QColor(200, 205, 215));
        painter.drawRoundedRect(QRectF(4, 10, 16, 7), 1.5, 1.5);
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(7, 14, 10, 6));
        break;
    case ToolSymbol::Configure:
        painter.setPen(QPen(ink, 1.4));
        painter.setBrush(QColor(200, 205, 215));
        // Eight teeth, 45 degrees apart. Each reaches in to 5 from the centre, and the disc of
        // radius 5.5 drawn afterwards hides their inner ends.
        for (int tooth = 0; tooth < 8; ++tooth) {
            painter.save();
            painter.translate(12, 12);
            painter.rotate(45.0 * tooth);
            painter.drawRect(QRectF(-1.5, -9, 3, 4));
            painter.restore();
        }
        painter.drawEllipse(QPointF(12, 12), 5.5, 5.5);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QPointF(12, 12), 2, 2);
        break;
    }
}

QImage ToolFace(ToolSymbol symbol, ToolLook look)
{
    QImage image(24, 24, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Normal and Disabled get no face, just the symbol on a clear ground, so whatever lies behind
    // the tool shows through.
    if (look != ToolLook::Normal && look != ToolLook::Disabled) {
        QLinearGradient face(0, 0, 0, 24);
        face.setColorAt(0, look == ToolLook::On ? QColor(255, 236, 180) : kBandMiddle);
        face.setColorAt(1, look == ToolLook::On ? QColor(248, 200, 110) : kBandDark);
        painter.setPen(QPen(look == ToolLook::On ? QColor(200, 140, 40) : kBandBottom, 1));
        painter.setBrush(face);
        painter.drawRoundedRect(QRectF(0.5, 0.5, 23, 23), 3, 3);
    }
    DrawToolSymbol(painter, symbol, look == ToolLook::Disabled ? QColor(165, 165, 165) : QColor(30, 60, 110));
    return image;
}

void DrawRealTimeGraphToolBar()
{
    struct Tool
    {
        int firstId;
        const char* name;
        ToolSymbol symbol;
    };
    // First ids are 4 apart, one id for each look, and fill 280 to 315 without a gap. A fifth look
    // would run into the ids of the next tool.
    const Tool tools[] = {
        {280, "configure", ToolSymbol::Configure}, {284, "cursor", ToolSymbol::Cursor},
        {288, "series-select", ToolSymbol::SeriesSelect}, {292, "pan", ToolSymbol::Pan},
        {296, "print", ToolSymbol::Print}, {300, "fit", ToolSymbol::Fit},
        {304, "play", ToolSymbol::Play}, {308, "zoom-in", ToolSymbol::ZoomIn},
        {312, "zoom-out", ToolSymbol::ZoomOut},
    };
    // Must stay in the order of ToolLook, because the same number picks the look to draw and the
    // name to write.
    const char* looks[] = {"disabled", "normal", "pressed", "on"};
    for (const Tool& tool : tools) {
        for (int look = 0; look < 4; ++look) {
            // For pan, first id 292, look 3 gives 295 and the name "295-tool-pan-on".
            Save(ToolFace(tool.symbol, ToolLook(look)), "resources/bitmaps",
                 QString("%1-tool-%2-%3").arg(tool.firstId + look).arg(tool.name).arg(looks[look]));
        }
    }

    QImage strip = Blank(1600, 30, kBandLight);
    QPainter painter(&strip);
    QLinearGradient band(0, 0, 0, 30);
    band.setColorAt(0, kBandLight);
    band.setColorAt(1, kBandMiddle);
    painter.fillRect(strip.rect(), band);
    painter.setPen(kBandTop);
    // Row 29 is the last of the strip, so the line replaces the gradient's bottom row.
    painter.drawLine(0, 29, 1599, 29);
    Save(strip, "resources/bitmaps", "254-graph-toolbar");

    struct GraphCursor
    {
        int id;
        const char* name;
        ToolSymbol symbol;
    };
    for (const GraphCursor& cursor : {GraphCursor{417, "cursor-pan", ToolSymbol::Pan},
                                      GraphCursor{419, "cursor-zoom-in", ToolSymbol::ZoomIn},
                                      GraphCursor{421, "cursor-zoom-out", ToolSymbol::ZoomOut}}) {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter cursorPainter(&image);
        cursorPainter.setRenderHint(QPainter::Antialiasing);
        // Anything that is not Pan is drawn as a magnifier, so another kind of cursor in the list
        // needs a branch of its own.
        if (cursor.symbol == ToolSymbol::Pan) {
            // The heads reach 6.5 + 1 from the centre at 8, so the tips lie at 0.5 and 15.5,
            // inside the 16 pixels.
            DrawPanCross(cursorPainter, Qt::black, QPointF(8, 8), 6.5);
        } else {
            DrawMagnifier(cursorPainter, Qt::black, QPointF(6.5, 6.5), 4.5, cursor.symbol == ToolSymbol::ZoomIn);
        }
        Save(image, "resources/bitmaps", QString("%1-%2").arg(cursor.id).arg(cursor.name));
    }
}

// Test images: single colours for the button states, key colours for the image control and the splash.
// The My Data tree's 16 by 16 images, on white (the tree masks white out).
void DrawFolder(QPainter& painter, bool open)
{
    // An outline drawn without smoothing covers one pixel more than the width and height given:
    // the body takes x 1 to 14 and y 4 to 14, and the tab shares row 4 with it.
    painter.setPen(QColor(150, 110, 20));
    painter.setBrush(QColor(240, 200, 80));
    painter.drawRect(1, 4, 13, 10);
    painter.drawRect(1, 2, 5, 2);
    if (open) {
        painter.setBrush(QColor(255, 225, 120));
        // The open front is a slanted sheet over the body: its top edge runs from 3 to 15 and its
        // bottom edge from 1 to 13.
        QPainterPath front;
        front.moveTo(3, 7);
        front.lineTo(15, 7);
        front.lineTo(13, 14);
        front.lineTo(1, 14);
        front.closeSubpath();
        painter.drawPath(front);
    }
}

void DrawPage(QPainter& painter, const QColor& lines)
{
    painter.setPen(QColor(90, 90, 90));
    // An off-white of 250, so the page does not have the colour of the white ground.
    painter.setBrush(QColor(250, 250, 250));
    painter.drawRect(3, 1, 10, 14);
    painter.setPen(lines);
    for (int y = 4; y <= 12; y += 2) {
        painter.drawLine(5, y, 11, y);
    }
}

void DrawMyDataTreeImages()
{
    const char* folder = "resources/bitmaps";
    // Gives each image a fresh white ground and its own painter, so pens, brushes and smoothing
    // set by one picture do not reach the next.
    const auto draw = [&](const char* name, const auto& paint) {
        QImage image = Blank(16, 16, Qt::white);
        QPainter painter(&image);
        paint(painter);
        // Ends the painting before the image is saved; the painter would otherwise stay open until
        // the lambda returns.
        painter.end();
        Save(image, folder, name);
    };
    draw("432-tree-network", [](QPainter& p) {
        p.setPen(QColor(40, 60, 120));
        p.drawLine(8, 5, 8, 10);
        p.drawLine(3, 10, 13, 10);
        p.drawLine(3, 10, 3, 12);
        p.drawLine(13, 10, 13, 12);
        p.setBrush(QColor(120, 170, 230));
        // The boxes come after the wires so that they cover the wire ends.
        p.drawRect(5, 1, 6, 4);
        p.drawRect(1, 12, 4, 3);
        p.drawRect(11, 12, 4, 3);
    });
    draw("433-tree-warning", [](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QColor(140, 0, 0));
        p.setBrush(QColor(220, 30, 30));
        p.drawPolygon(QPolygonF({QPointF(8, 1), QPointF(15, 14.5), QPointF(1, 14.5)}));
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(8, 5, 8, 10);
        p.drawPoint(8, 12);
    });
    draw("434-tree-spreadsheet", [](QPainter& p) {
        p.setPen(QColor(30, 110, 50));
        p.setBrush(QColor(235, 250, 235));
        p.drawRect(1, 2, 14, 12);
        // Rows at 5, 8 and 11 and columns at 5, 9 and 13 divide the sheet into four by four cells.
        for (int y = 5; y < 14; y += 3) {
            p.drawLine(1, y, 15, y);
        }
        for (int x = 5; x < 15; x += 4) {
            p.drawLine(x, 2, x, 14);
        }
    });
    draw("435-tree-text-page", [](QPainter& p) { DrawPage(p, QColor(60, 60, 60)); });
    draw("436-tree-open-folder", [](QPainter& p) { DrawFolder(p, true); });
    draw("437-tree-globe", [](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QColor(20, 70, 150));
        p.setBrush(QColor(110, 170, 235));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        // The meridian must stay hollow, or it would paint over the filled globe with the same
        // blue.
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(5, 1.5, 6, 13));
        p.drawLine(2, 8, 14, 8);
        p.setPen(QColor(40, 140, 60));
        p.drawLine(4, 5, 7, 5);
        p.drawLine(9, 11, 12, 11);
    });
    draw("438-tree-log-file", [](QPainter& p) {
        // The page lines are pale here and in the PDF image so that what is drawn over them stands
        // out; the text page uses dark ones.
        DrawPage(p, QColor(190, 190, 190));
        p.setPen(QPen(QColor(0, 90, 200), 1.5));
        p.drawPolyline(
            QPolygonF({QPointF(4, 12), QPointF(6, 8), QPointF(8, 10), QPointF(10, 5), QPointF(12, 7)}));
    });
    // Ids 439 and 440 carry the same closed folder, so a change to one picture belongs in both.
    draw("439-tree-folder", [](QPainter& p) { DrawFolder(p, false); });
    draw("440-tree-folder", [](QPainter& p) { DrawFolder(p, false); });
    draw("441-tree-pdf", [](QPainter& p) {
        DrawPage(p, QColor(190, 190, 190));
        p.fillRect(QRect(2, 9, 12, 5), QColor(200, 20, 20));
        p.setPen(Qt::white);
        QFont font;
        // A size in pixels keeps the letters within the band, 5 rows high, whatever the screen
        // resolution. The family is the application's default font.
        font.setPixelSize(5);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRect(2, 9, 12, 5), Qt::AlignCenter, QStringLiteral("PDF"));
    });
}

// The Graph View and Text View buttons of the My Data tool strip.
void DrawMyDataViewButtons()
{
    const char* folder = "resources/bitmaps";
    enum Look
    {
        Normal,
        Pressed,
        Disabled,
        Selected
    };
    const auto face = [](Look look) {
        QImage image(32, 26, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(0, 0, 0, 26);
        // Pressed and Selected share this face, and the ink treats them alike too, so their files
        // differ in name but not in picture.
        const bool down = look == Pressed || look == Selected;
        gradient.setColorAt(0, down ? kBandDark : kBandLight);
        gradient.setColorAt(1, down ? kBandMiddle : kBandDark);
        painter.setPen(look == Disabled ? QColor(170, 170, 170) : kBandBottom);
        // Both sides are wrapped in QBrush because the two results of a conditional need a common
        // type, and a colour and a gradient have none.
        painter.setBrush(look == Disabled ? QBrush(QColor(232, 232, 232)) : QBrush(gradient));
        painter.drawRoundedRect(QRectF(0.5, 0.5, 31, 25), 4, 4);
        return image;
    };
    const auto ink = [](Look look) { return look == Disabled ? QColor(160, 160, 160) : QColor(20, 50, 110); };
    const struct
    {
        Look look;
        int graphId, textId;
        const char* role;
    } kLooks[] = {{Normal, 377, 385, "normal"},
                  {Pressed, 378, 386, "pressed"},
                  {Disabled, 376, 384, "disabled"},
                  {Selected, 379, 387, "selected"}};
    // Each look gives two files. The painters sit in blocks of their own so that each has ended
    // before its image is saved.
    for (const auto& entry : kLooks) {
        QImage graph = face(entry.look);
        {
            QPainter painter(&graph);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(ink(entry.look), 1));
            painter.drawLine(7, 20, 25, 20);
            painter.drawLine(7, 6, 7, 20);
            // The curve is red in the live looks and takes the grey ink when disabled, so no
            // colour remains on a disabled button.
            painter.setPen(QPen(entry.look == Disabled ? ink(entry.look) : QColor(200, 40, 40), 2));
            painter.drawPolyline(QPolygonF(
                {QPointF(8, 17), QPointF(12, 11), QPointF(16, 14), QPointF(20, 8), QPointF(24, 10)}));
        }
        Save(graph, folder, QStringLiteral("%1-graph-view-%2").arg(entry.graphId).arg(entry.role));
        QImage text = face(entry.look);
        {
            QPainter painter(&text);
            painter.setPen(QPen(ink(entry.look), 2));
            for (int y = 7; y <= 19; y += 4) {
                // Lines at 7, 11, 15 and 19; the last stops at 18 instead of 24, like the end of a
                // paragraph.
                painter.drawLine(8, y, y == 19 ? 18 : 24, y);
            }
        }
        Save(text, folder, QStringLiteral("%1-text-view-%2").arg(entry.textId).arg(entry.role));
    }
}

// The status lamps of the Device Setup panel: 14 x 14 on white, the key colour of their pictures.
void DrawDeviceStatusLamps()
{
    const char* folder = "resources/bitmaps";
    const struct
    {
        const char* name;
        QColor rim, fill;
    } kLamps[] = {{"446-lamp-grey", QColor(110, 110, 110), QColor(175, 175, 175)},
                  {"447-lamp-red", QColor(130, 0, 0), QColor(220, 30, 30)},
                  {"448-lamp-amber", QColor(150, 95, 0), QColor(255, 176, 0)}};
    for (const auto& lamp : kLamps) {
        QImage image = Blank(14, 14, Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(lamp.rim, 1));
        painter.setBrush(lamp.fill);
        painter.drawEllipse(QRectF(1.5, 1.5, 11, 11));
        painter.setPen(Qt::NoPen);
        // The highlight is derived from the fill, so another lamp needs just a rim and a fill
        // colour in the table.
        painter.setBrush(lamp.fill.lighter(150));
        painter.drawEllipse(QRectF(4, 3.5, 3, 2.5));
        painter.end();
        Save(image, folder, lamp.name);
    }
}

// The About box's picture 1813: a logger hanging in a well under a level line, on the red colour key.
void DrawAboutPicture()
{
    QImage image = Blank(96, 128, QColor(255, 0, 0));
    QPainter painter(&image);
    // Hard edges keep the red ground from mixing into the picture, where a blended pixel would no
    // longer match the colour key.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The well casing and the water in it.
    painter.fillRect(QRect(28, 8, 40, 116), QColor(120, 126, 136));
    // The inside spans x 32 to 63 within a casing of 28 to 67 and ends 4 rows above its bottom,
    // which leaves walls and a floor 4 pixels thick.
    painter.fillRect(QRect(32, 8, 32, 112), QColor(236, 240, 246));
    QLinearGradient water(0, 44, 0, 120);
    water.setColorAt(0, QColor(120, 180, 240));
    water.setColorAt(1, QColor(20, 80, 170));
    painter.fillRect(QRect(32, 44, 32, 76), water);
    painter.setPen(QPen(QColor(255, 255, 255), 1));
    // Five short ripples, starting at 33, 39, 45, 51 and 57; the last ends at 60, inside the
    // casing wall.
    for (int x = 33; x < 63; x += 6) {
        painter.drawLine(x, 46, x + 3, 46);
    }
    // The cable and the logger.
    painter.setPen(QPen(QColor(30, 30, 30), 1));
    // The cable starts above the casing's top at 8 and ends where the logger begins, at 78. The
    // logger covers x 43 to 53, so the cable meets its middle.
    painter.drawLine(48, 2, 48, 78);
    painter.fillRect(QRect(43, 78, 11, 30), QColor(60, 64, 72));
    painter.fillRect(QRect(45, 80, 7, 4), QColor(0, 200, 120));
    painter.fillRect(QRect(44, 104, 9, 4), QColor(200, 200, 200));
    // The ground.
    painter.fillRect(QRect(0, 8, 28, 6), QColor(130, 96, 60));
    // The two strips of ground end at x 27 and start at x 68, right against the casing on both
    // sides.
    painter.fillRect(QRect(68, 8, 28, 6), QColor(130, 96, 60));
    Save(image, "resources/bitmaps", "1813-about-picture");
}

void DrawTestImages()
{
    const char* folder = "tests/controls/bitmaps";
    Save(Blank(40, 20, QColor(200, 0, 0)), folder, "90001-normal");
    Save(Blank(40, 20, QColor(0, 200, 0)), folder, "90002-hot");
    Save(Blank(40, 20, QColor(0, 0, 200)), folder, "90003-pressed");
    Save(Blank(40, 20, QColor(128, 128, 128)), folder, "90004-disabled");
    Save(Blank(40, 20, QColor(200, 200, 0)), folder, "90005-alternate");

    // The halves differ by a single step of blue, 255 against 254. PNG keeps the values exactly,
    // so an exact match on (0, 0, 255) takes the left half and leaves the right.
    QImage keyed = Blank(20, 10, QColor(0, 0, 255));
    // The unnamed painter ends with this statement, so the drawing is complete before the image is
    // saved.
    QPainter(&keyed).fillRect(QRect(10, 0, 10, 10), QColor(0, 0, 254));
    Save(keyed, folder, "90010-blue-halves");

    QImage splash = Blank(40, 30, kKeyGreen);
    // Leaves 3 pixels of green on every side: 3 + 34 = 37 of 40 across, and 3 + 24 = 27 of 30
    // down.
    QPainter(&splash).fillRect(QRect(3, 3, 34, 24), QColor(255, 140, 0));
    Save(splash, folder, "90020-green-border");
}

// The Up and Down icons of the list move buttons: a blue arrow with a dark rim on a clear ground.
void DrawMoveIcons()
{
    for (const auto& [name, up] : {std::pair{"2029-move-up", true}, std::pair{"2026-move-down", false}}) {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // The points are given for the up arrow, symmetrical about x 8 and with the tip at y 1.5.
        QPolygonF arrow({{8, 1.5}, {14.5, 8}, {10.5, 8}, {10.5, 14.5}, {5.5, 14.5}, {5.5, 8}, {1.5, 8}});
        if (!up) {
            for (QPointF& point : arrow) {
                // Mirrors the arrow about the middle of the 16 rows: the tip goes from 1.5 to
                // 14.5, while the shoulders at 8 stay in place.
                point.setY(16 - point.y());
            }
        }
        // The gradient runs from left to right, so both arrows are shaded alike although one is
        // flipped.
        QLinearGradient fill(0, 0, 16, 0);
        fill.setColorAt(0, QColor(120, 170, 235));
        fill.setColorAt(1, QColor(40, 95, 185));
        painter.setBrush(fill);
        painter.setPen(QPen(QColor(20, 50, 110), 1.0));
        painter.drawPolygon(arrow);
        Save(image, "resources/bitmaps", name);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before the application object, which picks its platform when it is made. With
    // "offscreen" the tool runs without a display; a value set by the caller is overwritten.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Needed although no window opens, because the splash title and the PDF label draw text with
    // fonts. It removes the options Qt itself knows from argc and argv, so the count is checked
    // after it.
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmora-drawbitmaps <repository folder>\n");
        return 2;
    }
    // Has to be set before the first drawing, as Save reads it. The drawings below do not depend
    // on each other, but a failed write in one of them ends the run there.
    g_root = QString::fromLocal8Bit(argv[1]);
    DrawPopupBackground();
    DrawBanner();
    DrawOkCancel();
    DrawSplash();
    DrawBarPattern();
    DrawLevelDiagrams();
    DrawRealTimeGraphToolBar();
    DrawHomeControlPanel();
    DrawMyDataTreeImages();
    DrawMyDataViewButtons();
    DrawDeviceStatusLamps();
    DrawTestImages();
    DrawMoveIcons();
    DrawAboutPicture();
    // Each area's drawings; every one runs, and a failure of any ends with 1.
    bool drawn = DrawMainViewBitmaps(g_root);
    for (bool (*draw)(const QString&) : {DrawLoggingBitmaps, DrawSensorSetupBitmaps, DrawDiagnosticsBitmaps,
                                          DrawLevelSetupBitmaps, DrawCalibrationBitmaps}) {
        // The call stands to the left of && so that it is made even when an earlier area has
        // failed; the other way round, a false value would skip the areas that follow.
        drawn = draw(g_root) && drawn;
    }
    drawn = DrawLogSetupBitmaps(g_root) && drawn;
    // Status 0 means all was drawn, 1 that a picture could not be written or an area reported
    // failure, and 2 a wrong number of arguments.
    return drawn ? 0 : 1;
}
