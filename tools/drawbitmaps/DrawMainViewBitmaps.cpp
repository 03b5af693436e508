/*
 * Paints the pictures that make up a main window: strip backgrounds, tabs, a connect button, frame
 * borders, small buttons and icons, device pictures and decorations. The entry function sets the
 * target folder and calls one function per group; each builds its images in memory and hands them
 * to Save, which names the file and records failure in a shared flag. Most pictures grow from a
 * few helpers that give a filled image, a vertical gradient or a button face. Neighbouring strips
 * and borders share colours and heights, so a change to one usually needs the same change in the
 * other.
 */
#include "DrawMainViewBitmaps.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <array>

namespace {

const QColor kStripTop(44, 86, 150);
const QColor kStripBottom(22, 52, 104);
const QColor kPanelBandTop(214, 226, 246);
const QColor kPanelBandBottom(150, 178, 224);
const QColor kTabFace(196, 214, 242);
const QColor kTabHot(226, 236, 252);
const QColor kTabSelected(255, 255, 255);
const QColor kTabDisabled(150, 160, 176);
const QColor kTabEdge(20, 44, 90);

QString g_folder;
bool g_ok = true;

// The id is part of the file name and keeps equal roles apart: "log-running" is 452 here and 430
// among the logging pictures, which go to the same subfolder. The save comes before g_ok in the
// expression, so it runs even after an earlier failure.
void Save(const QImage& image, int id, const char* role)
{
    g_ok = image.save(QString("%1/%2-%3.png").arg(g_folder).arg(id).arg(role)) && g_ok;
}

// A new QImage holds undefined pixels, so the fill is needed even where the result is to be
// transparent. ARGB32 keeps the alpha channel.
QImage Filled(int width, int height, const QColor& fill)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(fill);
    return image;
}

QImage VerticalGradient(int width, int height, const QColor& top, const QColor& bottom)
{
    QImage image = Filled(width, height, top);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, height);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(image.rect(), gradient);
    return image;
}

void DrawStripBackgrounds()
{
    // The tab bar ends at the bottom in kStripTop, the colour in which the dashboard below it
    // begins, so the two meet without a step.
    Save(VerticalGradient(640, 40, kStripTop.darker(130), kStripTop), 256, "tab-bar-background");
    // Dark under the picture, site and serial number at the left, light under the clocks and bars at
    // the right (the strip is stretched to the window's width).
    QImage dashboard = VerticalGradient(640, 60, kStripTop, kStripBottom);
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&dashboard);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient light(0, 3, 0, 57);
        light.setColorAt(0, QColor(240, 245, 253));
        light.setColorAt(1, kPanelBandTop);
        painter.setPen(QPen(kStripBottom.darker(140), 1));
        painter.setBrush(light);
        // The right side lies at 656.5, beyond the 640-pixel image. The border and rounded corners
        // there are cut off, and the light area runs on to the edge.
        painter.drawRoundedRect(QRectF(336.5, 3.5, 320, 53), 6, 6);
    }
    Save(dashboard, 257, "dashboard-background");
    QImage panel = VerticalGradient(640, 50, kPanelBandTop, kPanelBandBottom);
    // A single dark row along the top edge. The temporary painter ends with this statement, so the
    // image can be saved next.
    QPainter(&panel).fillRect(QRect(0, 0, 640, 1), kStripBottom);
    Save(panel, 239, "control-panel-background");
}

// A tab: rounded at the top, open at the bottom where it meets the dashboard.
QImage Tab(const QColor& face)
{
    QImage image = Filled(100, 36, Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The shape is 44 high in a picture of 36. Its lower corners begin to curve at y = 37.5, below
    // the edge, which leaves the sides straight and the bottom without a line.
    path.addRoundedRect(QRectF(0.5, 0.5, 99, 44), 7, 7);
    painter.setClipRect(QRect(0, 0, 100, 36));
    painter.setPen(kTabEdge);
    QLinearGradient gradient(0, 0, 0, 36);
    gradient.setColorAt(0, face.lighter(108));
    gradient.setColorAt(1, face);
    painter.setBrush(gradient);
    painter.drawPath(path);
    return image;
}

void DrawTabs()
{
    struct TabIds
    {
        // The ids follow no common step (home has 329, 330, 316 and 335), so all four are listed,
        // in this order.
        int normal, hot, disabled, selected;
        const char* name;
    };
    constexpr std::array<TabIds, 5> kTabs{{{329, 330, 316, 335, "home"},
                                           {371, 372, 370, 373, "logging"},
                                           {264, 265, 263, 266, "sensor"},
                                           {402, 403, 401, 404, "device-setup"},
                                           {381, 382, 375, 383, "my-data"}}};
    for (const TabIds& tab : kTabs) {
        const QString name(tab.name);
        // The text behind qPrintable lives until the end of the full statement, long enough for
        // Save to build the file name from it.
        Save(Tab(kTabFace), tab.normal, qPrintable(name + "-tab"));
        Save(Tab(kTabHot), tab.hot, qPrintable(name + "-tab-hot"));
        Save(Tab(kTabDisabled), tab.disabled, qPrintable(name + "-tab-disabled"));
        Save(Tab(kTabSelected), tab.selected, qPrintable(name + "-tab-selected"));
    }
}

// The connect button: a plug, apart and grey when not connected, joined and green when connected.
QImage ConnectButton(bool connected, bool hot)
{
    QImage image = Filled(90, 36, Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor face = connected ? QColor(60, 170, 70) : QColor(200, 70, 60);
    QLinearGradient gradient(0, 0, 0, 36);
    gradient.setColorAt(0, (hot ? face.lighter(140) : face.lighter(120)));
    gradient.setColorAt(1, face.darker(110));
    painter.setPen(QPen(face.darker(160), 1));
    painter.setBrush(gradient);
    painter.drawRoundedRect(QRectF(0.5, 0.5, 89, 35), 8, 8);
    painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    // Half of the gap moves each side outwards. With 10, the left body goes from x = 33 to 28 and
    // the right one from 50 to 55; with 0 they stay in place.
    const int gap = connected ? 0 : 10;
    painter.drawLine(14, 18, 37 - gap / 2, 18);
    painter.drawLine(53 + gap / 2, 18, 76, 18);
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(33 - gap / 2, 11, 7, 14));
    painter.drawRect(QRectF(50 + gap / 2, 11, 7, 14));
    // The two prongs use the same offset as the left body, so they move along with it.
    painter.drawLine(40 - gap / 2, 14, 45 - gap / 2, 14);
    painter.drawLine(40 - gap / 2, 22, 45 - gap / 2, 22);
    return image;
}

// The unconnected look is stored under the role "connect" and the connected look under
// "disconnect".
void DrawConnectButton()
{
    Save(ConnectButton(false, false), 393, "connect");
    Save(ConnectButton(false, true), 394, "connect-hot");
    Save(ConnectButton(true, false), 278, "disconnect");
    Save(ConnectButton(true, true), 279, "disconnect-hot");
}

// The frame around the view: the top corners continue the tab bar and dashboard, the bottom ones the
// control panel, the edges are a thin line down the sides.
void DrawBorders()
{
    // 100 is the height of the tab bar (40) plus the dashboard (60), and the 50 below is that of
    // the control panel. The borders must follow if those strips change.
    const QImage top = VerticalGradient(7, 100, kStripTop.darker(130), kStripBottom);
    Save(top, 1635, "border-top-left");
    Save(top, 1638, "border-top-right");
    const QImage bottom = VerticalGradient(7, 50, kPanelBandTop, kPanelBandBottom);
    Save(bottom, 1632, "border-bottom-left");
    Save(bottom, 1636, "border-bottom-right");
    // One pixel high is enough, since nothing varies down the edge. The line takes the outer three
    // of seven pixels: 0 to 2 here, 4 to 6 on the right.
    QImage left = Filled(7, 1, Qt::white);
    QPainter(&left).fillRect(QRect(0, 0, 3, 1), kPanelBandBottom);
    Save(left, 1633, "border-left");
    QImage right = Filled(7, 1, Qt::white);
    QPainter(&right).fillRect(QRect(4, 0, 3, 1), kPanelBandBottom);
    Save(right, 1637, "border-right");
}

// Gives a square with corners of radius 4, on which the callers paint their white symbol with a
// painter of their own.
QImage RoundButton(int size, const QColor& face)
{
    QImage image = Filled(size, size, Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(face.darker(170), 1));
    QLinearGradient gradient(0, 0, 0, size);
    gradient.setColorAt(0, face.lighter(130));
    gradient.setColorAt(1, face);
    painter.setBrush(gradient);
    painter.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), 4, 4);
    return image;
}

// A circle, its horizontal middle line and a narrow ellipse form a globe, all centred on 11, the
// middle of the 22-pixel button.
QImage SiteButton(bool hot)
{
    QImage image = RoundButton(22, hot ? QColor(120, 170, 240) : QColor(90, 140, 220));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(5, 5, 12, 12));
    painter.drawLine(QPointF(5, 11), QPointF(17, 11));
    painter.drawEllipse(QRectF(8.5, 5, 5, 12));
    return image;
}

QImage ClockButton(bool hot)
{
    QImage image = RoundButton(18, hot ? QColor(120, 170, 240) : QColor(90, 140, 220));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1.5));
    // The circle runs from 3.5 to 14.5, so its centre is (9, 9), where both hands start.
    painter.drawEllipse(QRectF(3.5, 3.5, 11, 11));
    painter.drawLine(QPointF(9, 9), QPointF(9, 5.5));
    painter.drawLine(QPointF(9, 9), QPointF(11.5, 10.5));
    return image;
}

void DrawDashboardButtons()
{
    Save(SiteButton(false), 409, "site-list");
    Save(SiteButton(true), 410, "site-list-hot");
    Save(ClockButton(false), 276, "time-sync");
    Save(ClockButton(true), 277, "time-sync-hot");
}

void DrawIcons()
{
    // Sets up everything the icons share, the transparent ground, smoothing, dark outline and
    // fill, so that the function passed in adds just the shape. The parameter is generic because
    // each lambda has a type of its own.
    auto icon = [](const QColor& colour, auto&& draw) {
        QImage image = Filled(16, 16, Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(colour.darker(160), 1));
        painter.setBrush(colour);
        draw(painter);
        return image;
    };
    Save(icon(QColor(70, 200, 80),
              [](QPainter& p) {
                  p.drawPolygon(QPolygonF({{4, 2}, {14, 8}, {4, 14}}));
              }),
         452, "log-running");
    Save(icon(QColor(170, 180, 190), [](QPainter& p) { p.drawRect(QRectF(3.5, 3.5, 9, 9)); }), 453,
         "log-none");
    Save(icon(QColor(250, 200, 40),
              [](QPainter& p) {
                  p.drawRect(QRectF(3.5, 2.5, 3, 11));
                  p.drawRect(QRectF(9.5, 2.5, 3, 11));
              }),
         454, "log-pending");
    Save(icon(QColor(70, 200, 80), [](QPainter& p) { p.drawEllipse(QRectF(1.5, 1.5, 13, 13)); }), 450,
         "alarm-none");
    Save(icon(QColor(250, 200, 40),
              [](QPainter& p) {
                  p.drawPolygon(QPolygonF({{8, 1.5}, {15, 14.5}, {1, 14.5}}));
              }),
         451, "alarm-warning");
    Save(icon(QColor(220, 50, 40), [](QPainter& p) { p.drawEllipse(QRectF(1.5, 1.5, 13, 13)); }), 449,
         "alarm-error");
}

// A probe body with a coloured band per model family.
QImage DevicePicture(const QColor& band)
{
    QImage image = Filled(52, 52, Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The gradient runs sideways and is brightest halfway between 16 and 36, at x = 26, the middle
    // of the picture. That makes the flat body look like a cylinder.
    QLinearGradient body(16, 0, 36, 0);
    body.setColorAt(0, QColor(150, 156, 166));
    body.setColorAt(0.5, QColor(235, 238, 242));
    body.setColorAt(1, QColor(130, 136, 146));
    painter.setPen(QPen(QColor(60, 64, 72), 1));
    painter.setBrush(body);
    painter.drawRoundedRect(QRectF(17.5, 3.5, 17, 45), 5, 5);
    // Painted after the body, which would otherwise cover the band.
    painter.setBrush(band);
    painter.drawRect(QRectF(17.5, 14.5, 17, 6));
    painter.setBrush(QColor(60, 64, 72));
    painter.drawRect(QRectF(23.5, 0.5, 5, 3));
    return image;
}

void DrawDevicePictures()
{
    struct Picture
    {
        int id;
        const char* role;
        QColor band;
    };
    // The size has to match the list. A missing entry would be filled with zeros and saved under
    // id 0, while one too many does not compile. Ids do not follow the role numbers, so each is
    // given explicitly.
    const std::array<Picture, 21> kPictures{{
        {491, "device-1", QColor(30, 110, 200)},    {492, "device-2", QColor(30, 160, 200)},
        {489, "device-3", QColor(40, 170, 90)},     {490, "device-4", QColor(110, 180, 40)},
        {488, "device-5", QColor(220, 160, 30)},    {496, "device-6", QColor(220, 100, 30)},
        {493, "device-8", QColor(200, 50, 50)},     {494, "device-9", QColor(170, 50, 150)},
        {495, "device-10", QColor(110, 60, 190)},   {497, "device-12", QColor(60, 60, 160)},
        {540, "device-13", QColor(20, 140, 140)},   {536, "device-15", QColor(90, 130, 60)},
        {537, "device-16", QColor(160, 120, 60)},   {535, "device-17", QColor(120, 120, 120)},
        {539, "device-18", QColor(0, 90, 160)},     {538, "device-19", QColor(0, 150, 110)},
        {2115, "device-30", QColor(190, 80, 120)},  {2116, "device-31", QColor(120, 80, 190)},
        {530, "device-8000", QColor(90, 90, 90)},   {533, "device-8001", QColor(60, 120, 170)},
        {534, "device-8002", QColor(170, 120, 60)},
    }};
    for (const Picture& picture : kPictures) {
        Save(DevicePicture(picture.band), picture.id, picture.role);
    }
}

void DrawDecorations()
{
    QImage divider = Filled(4, 60, Qt::transparent);
    {
        QPainter painter(&divider);
        // A dark line beside a light one looks like a groove. Both leave four pixels free at the
        // top and bottom of the 60-pixel dashboard height.
        painter.fillRect(QRect(1, 4, 1, 52), kStripBottom.darker(150));
        painter.fillRect(QRect(2, 4, 1, 52), kStripTop.lighter(150));
    }
    Save(divider, 1640, "dashboard-divider");
    QImage clockMark = Filled(4, 18, Qt::transparent);
    QPainter(&clockMark).fillRect(QRect(1, 2, 2, 14), kStripTop.lighter(170));
    Save(clockMark, 1639, "dashboard-clock-mark");

    // The program's mark beside the connect button: three waves.
    QImage mark = Filled(60, 50, Qt::transparent);
    QPainter painter(&mark);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 3; ++i) {
        QPainterPath wave;
        const double y = 17 + i * 8;
        wave.moveTo(6, y);
        wave.cubicTo(16, y - 6, 24, y + 6, 32, y);
        // The second curve leaves (32, y) in the direction in which the first arrives, 8 across
        // and 6 up, so the wave has no kink at the join.
        wave.cubicTo(40, y - 6, 48, y + 6, 54, y);
        // The blue stays at 170 while red and green rise, so the waves get paler downwards: (30,
        // 90, 170), (60, 110, 170), (90, 130, 170).
        painter.setPen(QPen(QColor(30 + i * 30, 90 + i * 20, 170), 2.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawPath(wave);
    }
    painter.end();
    Save(mark, 1818, "program-mark");
}

} // namespace

// The folder must be set before the first group runs, as each one saves its own pictures. No group
// uses another's images, so they can be called in any order.
bool DrawMainViewBitmaps(const QString& root)
{
    g_folder = root + "/resources/bitmaps";
    DrawStripBackgrounds();
    DrawTabs();
    DrawConnectButton();
    DrawBorders();
    DrawDashboardButtons();
    DrawIcons();
    DrawDevicePictures();
    DrawDecorations();
    return g_ok;
}
