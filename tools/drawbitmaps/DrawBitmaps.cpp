// Draws our own images: the program's bitmaps into resources/bitmaps/ and the synthetic test images into
// tests/controls/bitmaps/, each named "<id>-<role>.png". Usage: velmora-drawbitmaps <repository folder>.

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <cstdlib>

namespace {

// The shaded band along the bottom of our dialogs, top to bottom: the banner reuses it.
const QColor kBandTop(169, 182, 202);
const QColor kBandLight(245, 249, 254);
const QColor kBandMiddle(182, 203, 238);
const QColor kBandDark(154, 183, 230);
const QColor kBandBottom(95, 140, 200);

const QColor kKeyGreen(0, 255, 0);

QString g_root;

void Save(const QImage& image, const QString& folder, const QString& name)
{
    const QString path = g_root + "/" + folder + "/" + name + ".png";
    if (!image.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

QImage Blank(int width, int height, const QColor& fill)
{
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
    QImage image = Blank(75, 23, QColor(231, 239, 255));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient face(0, 0, 0, 23);
    const bool disabled = look == ButtonLook::Disabled;
    face.setColorAt(0, disabled                  ? QColor(236, 236, 236)
                       : look == ButtonLook::Hot ? QColor(255, 255, 255)
                                                 : kBandLight);
    face.setColorAt(1, disabled                  ? QColor(210, 210, 210)
                       : look == ButtonLook::Hot ? QColor(200, 216, 244)
                                                 : kBandMiddle);
    painter.setPen(QPen(disabled ? QColor(160, 160, 160) : kBandBottom, 1));
    painter.setBrush(face);
    painter.drawRoundedRect(QRectF(0.5, 0.5, 74, 22), 4, 4);
    const QColor ink = disabled ? QColor(150, 150, 150) : check ? QColor(30, 130, 60) : QColor(190, 45, 45);
    painter.setPen(QPen(ink, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (check) {
        QPainterPath path;
        path.moveTo(30, 12);
        path.lineTo(35, 17);
        path.lineTo(45, 6);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    } else {
        painter.drawLine(32, 6, 43, 17);
        painter.drawLine(43, 6, 32, 17);
    }
    return image;
}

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
    outline.addRoundedRect(QRectF(4, 4, 412, 252), 18, 18);
    painter.fillPath(outline, card); // no antialiasing: the edge must not mix with the key colour
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255, 180), 3));
    for (int i = 0; i < 3; ++i) {
        QPainterPath wave;
        const int y = 175 + i * 18;
        wave.moveTo(30, y);
        wave.cubicTo(130, y - 22, 250, y + 22, 390, y - 6);
        painter.drawPath(wave);
    }
    QFont title("DejaVu Sans", 30, QFont::Bold);
    painter.setFont(title);
    painter.setPen(QColor(30, 60, 110));
    painter.drawText(QRect(0, 50, 420, 60), Qt::AlignCenter, QString::fromUtf8("Velmora\u00ae 5 Plus"));
    Save(image, "resources/bitmaps", "470-splash");
}

// The pattern under the segments of a progress bar.
void DrawBarPattern()
{
    QImage image = Blank(4, 4, QColor(70, 80, 95));
    image.setPixelColor(0, 0, QColor(95, 105, 120));
    image.setPixelColor(2, 2, QColor(95, 105, 120));
    Save(image, "resources/bitmaps", "255-bar-pattern");
}

// Level-mode diagrams: a well or stilling well in the ground, the water in it, and the measured
// distance as a red arrow. Captions are drawn by the program over the picture.
struct LevelDiagram
{
    int id;
    const char* role;
    bool stillingWell;
    bool staffGauge;
    bool seaLevel;
    int arrowTop;    // y of the arrow's upper end
    int arrowBottom; // y of its lower end
};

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
    QImage image = Blank(260, 230, QColor(255, 255, 255));
    QPainter painter(&image);
    const int ground = 60;
    const int water = 110;
    painter.fillRect(QRect(0, ground, 260, 170), QColor(214, 190, 150)); // soil
    painter.fillRect(QRect(0, water, 260, 120), QColor(150, 190, 230));  // water table
    const QRect casing(diagram.stillingWell ? 60 : 90, 30, 40, 200);
    painter.fillRect(casing, QColor(240, 240, 240));
    painter.fillRect(QRect(casing.left(), water, casing.width(), 200 - water + 30), QColor(120, 170, 225));
    painter.setPen(QPen(QColor(80, 80, 80), 2));
    painter.drawLine(casing.topLeft(), casing.bottomLeft());
    painter.drawLine(casing.topRight(), casing.bottomRight());
    painter.fillRect(QRect(casing.center().x() - 4, 185, 8, 16), QColor(60, 60, 60)); // the instrument
    painter.drawLine(casing.center().x(), 30, casing.center().x(), 185);              // its cable
    if (diagram.staffGauge) {
        painter.fillRect(QRect(190, 40, 10, 150), QColor(250, 220, 60));
        painter.setPen(QColor(40, 40, 40));
        for (int y = 45; y < 190; y += 10) {
            painter.drawLine(190, y, 196, y);
        }
    }
    if (diagram.seaLevel) {
        painter.setPen(QPen(QColor(30, 80, 160), 1, Qt::DashLine));
        painter.drawLine(0, 200, 260, 200);
    }
    DrawArrow(painter, casing.right() + 14, diagram.arrowTop, diagram.arrowBottom);
    Save(image, "resources/bitmaps", QString("%1-%2").arg(diagram.id).arg(diagram.role));
}

void DrawLevelDiagrams()
{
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

// The tool bar over a log's graph: a 1500 x 32 strip, and for each button 49 x 32 faces in the looks
// normal, pressed, hot and disabled with its symbol on them.
void DrawGraphToolbarStrip()
{
    QImage image = Blank(1500, 32, kBandMiddle);
    QPainter painter(&image);
    QLinearGradient strip(0, 0, 0, 32);
    strip.setColorAt(0, kBandLight);
    strip.setColorAt(0.5, kBandMiddle);
    strip.setColorAt(1, kBandDark);
    painter.fillRect(image.rect(), strip);
    painter.setPen(kBandBottom);
    painter.drawLine(0, 31, 1499, 31);
    Save(image, "resources/bitmaps", "254-graph-toolbar");
}

enum class Symbol
{
    Cursor,
    Pan,
    ZoomIn,
    ZoomOut,
    SeriesSelect,
    FitGraph,
    Configure,
    Print
};

void DrawMagnifier(QPainter& painter, const QColor& ink, bool plus)
{
    painter.setPen(QPen(ink, 2.2));
    painter.setBrush(QColor(255, 255, 255, 160));
    painter.drawEllipse(QPointF(22, 14), 7, 7);
    painter.setPen(QPen(ink, 3.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(27, 19), QPointF(32, 25));
    painter.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(18.5, 14), QPointF(25.5, 14));
    if (plus) {
        painter.drawLine(QPointF(22, 10.5), QPointF(22, 17.5));
    }
}

void DrawSymbol(QPainter& painter, Symbol symbol, const QColor& ink)
{
    painter.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (symbol) {
    case Symbol::Cursor: {
        painter.setBrush(Qt::white);
        painter.drawPolygon(QPolygonF({QPointF(19, 5), QPointF(19, 25), QPointF(23.5, 20.5), QPointF(27, 27),
                                       QPointF(30, 25.5), QPointF(26.5, 19), QPointF(32, 19)}));
        break;
    }
    case Symbol::Pan: {
        painter.drawLine(QPointF(24.5, 5), QPointF(24.5, 27));
        painter.drawLine(QPointF(13.5, 16), QPointF(35.5, 16));
        painter.setBrush(ink);
        painter.drawPolygon(QPolygonF({QPointF(24.5, 4), QPointF(21.5, 8), QPointF(27.5, 8)}));
        painter.drawPolygon(QPolygonF({QPointF(24.5, 28), QPointF(21.5, 24), QPointF(27.5, 24)}));
        painter.drawPolygon(QPolygonF({QPointF(12.5, 16), QPointF(16.5, 13), QPointF(16.5, 19)}));
        painter.drawPolygon(QPolygonF({QPointF(36.5, 16), QPointF(32.5, 13), QPointF(32.5, 19)}));
        break;
    }
    case Symbol::ZoomIn:
    case Symbol::ZoomOut:
        DrawMagnifier(painter, ink, symbol == Symbol::ZoomIn);
        break;
    case Symbol::SeriesSelect: {
        const QColor traces[] = {QColor(200, 40, 40), QColor(40, 140, 60), QColor(40, 80, 200)};
        for (int i = 0; i < 3; ++i) {
            painter.setPen(QPen(ink == QColor(150, 150, 150) ? ink : traces[i], 2));
            painter.drawPolyline(QPolygonF({QPointF(13, 22 - 5 * i), QPointF(20, 17 - 5 * i),
                                            QPointF(28, 21 - 5 * i), QPointF(36, 13 - 5 * i)}));
        }
        painter.setPen(QPen(ink, 1.5));
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(26.5, 18.5, 5, 5));
        break;
    }
    case Symbol::FitGraph: {
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(17.5, 9.5, 14, 13));
        painter.drawPolyline(QPolygonF({QPointF(11, 9), QPointF(11, 4), QPointF(16, 4)}));
        painter.drawPolyline(QPolygonF({QPointF(33, 4), QPointF(38, 4), QPointF(38, 9)}));
        painter.drawPolyline(QPolygonF({QPointF(11, 23), QPointF(11, 28), QPointF(16, 28)}));
        painter.drawPolyline(QPolygonF({QPointF(33, 28), QPointF(38, 28), QPointF(38, 23)}));
        break;
    }
    case Symbol::Configure: {
        for (int i = 0; i < 3; ++i) {
            const double y = 9 + 7 * i;
            painter.drawLine(QPointF(13, y), QPointF(36, y));
            painter.setBrush(Qt::white);
            painter.drawEllipse(QPointF(18 + 7 * ((i + 1) % 3), y), 3, 3);
        }
        break;
    }
    case Symbol::Print: {
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(17.5, 4.5, 14, 8));
        painter.setBrush(QColor(220, 225, 235));
        painter.drawRoundedRect(QRectF(12.5, 11.5, 24, 11), 2, 2);
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(17.5, 18.5, 14, 9));
        break;
    }
    }
}

QImage ToolbarFace(Symbol symbol, ButtonLook look, bool pressed)
{
    QImage image(49, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool disabled = look == ButtonLook::Disabled;
    if (pressed || look == ButtonLook::Hot) {
        QLinearGradient face(0, 0, 0, 32);
        face.setColorAt(0, pressed ? QColor(170, 195, 235) : QColor(255, 255, 255));
        face.setColorAt(1, pressed ? QColor(120, 160, 220) : QColor(205, 222, 248));
        painter.setPen(QPen(kBandBottom, 1));
        painter.setBrush(face);
        painter.drawRoundedRect(QRectF(1.5, 1.5, 46, 29), 4, 4);
    }
    DrawSymbol(painter, symbol, disabled ? QColor(150, 150, 150) : QColor(35, 55, 95));
    return image;
}

void DrawGraphToolbarButtons()
{
    // First id of the four looks: disabled, normal, pressed, hot.
    const struct
    {
        int firstId;
        const char* role;
        Symbol symbol;
    } buttons[] = {
        {280, "graph-configure", Symbol::Configure}, {284, "graph-cursor", Symbol::Cursor},
        {288, "graph-series-select", Symbol::SeriesSelect}, {292, "graph-pan", Symbol::Pan},
        {296, "graph-print", Symbol::Print}, {300, "graph-fit", Symbol::FitGraph},
        {308, "graph-zoom-in", Symbol::ZoomIn}, {312, "graph-zoom-out", Symbol::ZoomOut},
    };
    for (const auto& b : buttons) {
        const QString role = QString::fromLatin1(b.role);
        Save(ToolbarFace(b.symbol, ButtonLook::Disabled, false), "resources/bitmaps",
             QString("%1-%2-disabled").arg(b.firstId).arg(role));
        Save(ToolbarFace(b.symbol, ButtonLook::Normal, false), "resources/bitmaps",
             QString("%1-%2-normal").arg(b.firstId + 1).arg(role));
        Save(ToolbarFace(b.symbol, ButtonLook::Normal, true), "resources/bitmaps",
             QString("%1-%2-pressed").arg(b.firstId + 2).arg(role));
        Save(ToolbarFace(b.symbol, ButtonLook::Hot, false), "resources/bitmaps",
             QString("%1-%2-hot").arg(b.firstId + 3).arg(role));
    }
}

// The graph's mouse-mode cursors, 16 x 16: an image and its mask (black where the image shows).
void DrawGraphCursors()
{
    const struct
    {
        int imageId;
        const char* role;
        Symbol symbol;
    } cursors[] = {
        {417, "pan-cursor", Symbol::Pan},
        {419, "zoom-in-cursor", Symbol::ZoomIn},
        {421, "zoom-out-cursor", Symbol::ZoomOut},
    };
    for (const auto& c : cursors) {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // The button symbols are drawn on 49 x 32 around (24.5, 16): scale them into the cursor.
        painter.translate(8, 8);
        painter.scale(0.6, 0.6);
        painter.translate(-24.5, -16);
        DrawSymbol(painter, c.symbol, Qt::black);
        painter.end();
        QImage mask(16, 16, QImage::Format_RGB32);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                mask.setPixelColor(x, y, qAlpha(image.pixel(x, y)) > 64 ? Qt::black : Qt::white);
            }
        }
        Save(image, "resources/bitmaps", QString("%1-%2").arg(c.imageId).arg(c.role));
        Save(mask, "resources/bitmaps", QString("%1-%2-mask").arg(c.imageId + 1).arg(c.role));
    }
}

// Test images: single colours for the button states, key colours for the image control and the splash.
void DrawTestImages()
{
    const char* folder = "tests/controls/bitmaps";
    Save(Blank(40, 20, QColor(200, 0, 0)), folder, "90001-normal");
    Save(Blank(40, 20, QColor(0, 200, 0)), folder, "90002-hot");
    Save(Blank(40, 20, QColor(0, 0, 200)), folder, "90003-pressed");
    Save(Blank(40, 20, QColor(128, 128, 128)), folder, "90004-disabled");
    Save(Blank(40, 20, QColor(200, 200, 0)), folder, "90005-alternate");

    QImage keyed = Blank(20, 10, QColor(0, 0, 255));
    QPainter(&keyed).fillRect(QRect(10, 0, 10, 10), QColor(0, 0, 254));
    Save(keyed, folder, "90010-blue-halves");

    QImage splash = Blank(40, 30, kKeyGreen);
    QPainter(&splash).fillRect(QRect(3, 3, 34, 24), QColor(255, 140, 0));
    Save(splash, folder, "90020-green-border");
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmora-drawbitmaps <repository folder>\n");
        return 2;
    }
    g_root = QString::fromLocal8Bit(argv[1]);
    DrawPopupBackground();
    DrawBanner();
    DrawOkCancel();
    DrawSplash();
    DrawBarPattern();
    DrawLevelDiagrams();
    DrawGraphToolbarStrip();
    DrawGraphToolbarButtons();
    DrawGraphCursors();
    DrawTestImages();
    return 0;
}
