/*
 * Paints the pictures of a set-up wizard and writes each as a PNG named "<id>-<role>.png" below
 * the given root. The entry function sets the folder and success flag that Save shares, then works
 * through a fixed list of pages and buttons. Pages start from one common background and buttons
 * from one common face, on which a motif or symbol is then painted. A failed write clears the flag
 * but does not stop the remaining pictures.
 */
#include "DrawLevelSetupBitmaps.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

const QColor kPageTop(250, 252, 255);
const QColor kPageBottom(214, 226, 246);
const QColor kBandLight(245, 249, 254);
const QColor kBandMiddle(182, 203, 238);
const QColor kBandBottom(95, 140, 200);
const QColor kInk(30, 60, 110);
const QColor kWater(150, 190, 230);
const QColor kSoil(214, 190, 150);

QString g_folder;
bool g_ok = true;

// g_folder must be set before the first call. The save stands to the left of &&, so it still runs
// when an earlier picture has failed; the other way round, the first failure would skip every
// later file.
void Save(const QImage& image, int id, const QString& role)
{
    g_ok = image.save(QString("%1/%2-%3.png").arg(g_folder).arg(id).arg(role)) && g_ok;
}

// A page of the wizard: a soft gradient with a faint water line along the bottom, under the controls.
QImage PageBackground()
{
    QImage image(585, 385, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, 385);
    gradient.setColorAt(0, kPageTop);
    gradient.setColorAt(1, kPageBottom);
    painter.fillRect(image.rect(), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255, 200), 2));
    for (int i = 0; i < 2; ++i) {
        QPainterPath wave;
        // The two waves start at y = 352 and y = 366, so both stay near the foot of the 385-pixel
        // page.
        const int y = 352 + i * 14;
        wave.moveTo(0, y);
        wave.cubicTo(160, y - 14, 380, y + 14, 585, y - 4);
        painter.drawPath(wave);
    }
    return image;
}

// The reference pages add their reference at the right edge: a well casing top for depth to water, a
// datum mark for elevation, both pale so that the texts stay readable.
void DrawReferenceMotif(QImage& image, bool elevation)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Alpha 40 of 255 lets the page gradient show through the ink.
    const QColor pale(kInk.red(), kInk.green(), kInk.blue(), 40);
    painter.setPen(QPen(pale, 3));
    if (elevation) {
        painter.drawLine(505, 300, 575, 300);
        painter.setBrush(pale);
        // The triangle stands on its tip: (540, 300) touches the middle of the line, which runs
        // from 505 to 575.
        painter.drawPolygon(QPolygonF({QPointF(540, 300), QPointF(530, 284), QPointF(550, 284)}));
    } else {
        painter.drawLine(520, 230, 520, 340);
        painter.drawLine(560, 230, 560, 340);
        painter.drawLine(512, 230, 568, 230);
    }
}

// Before an output is chosen: the water column over a sensor, without a measured distance.
void DrawNoModePicture()
{
    QImage image(260, 230, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 60, 260, 170), kSoil);
    // Later fills cover earlier ones: water over soil, then the casing over both, then the water
    // inside it. Both water areas start at y = 110, so the level reads the same inside and outside
    // the casing.
    painter.fillRect(QRect(0, 110, 260, 120), kWater);
    const QRect casing(110, 30, 40, 200);
    painter.fillRect(casing, QColor(240, 240, 240));
    painter.fillRect(QRect(casing.left(), 110, casing.width(), 120), QColor(120, 170, 225));
    painter.setPen(QPen(QColor(80, 80, 80), 2));
    painter.drawLine(casing.topLeft(), casing.bottomLeft());
    painter.drawLine(casing.topRight(), casing.bottomRight());
    painter.fillRect(QRect(casing.center().x() - 4, 185, 8, 16), QColor(60, 60, 60));
    painter.drawLine(casing.center().x(), 30, casing.center().x(), 185);
    Save(image, 461, "level-no-mode");
}

enum class Look
{
    Normal,
    Pressed,
    Disabled
};

// A wizard button face; its symbol is drawn by the caller.
QImage ButtonFace(int width, int height, Look look)
{
    // RGB32 has no transparency, so the fill below stays visible in the corners outside the
    // rounded face.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(178, 200, 235));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient face(0, 0, 0, height);
    const bool disabled = look == Look::Disabled;
    face.setColorAt(0, disabled ? QColor(236, 236, 236) : look == Look::Pressed ? kBandMiddle : kBandLight);
    // Pressed swaps the two band colours of the normal face, so the dark end moves to the top.
    face.setColorAt(1, disabled ? QColor(210, 210, 210) : look == Look::Pressed ? kBandLight : kBandMiddle);
    painter.setPen(QPen(disabled ? QColor(160, 160, 160) : kBandBottom, 1));
    painter.setBrush(face);
    // The half-pixel offset centres the 1-pixel outline on whole pixels and keeps it sharp under
    // antialiasing.
    painter.drawRoundedRect(QRectF(0.5, 0.5, width - 1, height - 1), 5, 5);
    return image;
}

QColor Ink(Look look)
{
    return look == Look::Disabled ? QColor(150, 150, 150) : kInk;
}

// Back mirrors Next on the 39-pixel face: tip 39 - 27 = 12 and base 39 - 14 = 25. A pressed arrow
// moves one pixel right and down, so the tip of Next goes from (27, 20) to (28, 21).
void DrawArrowButton(int id, const QString& role, Look look, bool forward)
{
    QImage image = ButtonFace(39, 40, look);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Ink(look));
    const double shift = look == Look::Pressed ? 1.0 : 0.0;
    const double tip = forward ? 27 : 12;
    const double base = forward ? 14 : 25;
    painter.drawPolygon(QPolygonF({QPointF(tip + shift, 20 + shift), QPointF(base + shift, 11 + shift),
                                   QPointF(base + shift, 29 + shift)}));
    Save(image, id, role);
}

// The cross spans x = 40 to 53, centred on 46.5, half of the 93-pixel face, and moves by one pixel
// when pressed as the arrows do.
void DrawCancelButton(int id, const QString& role, Look look)
{
    QImage image = ButtonFace(93, 40, look);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double shift = look == Look::Pressed ? 1.0 : 0.0;
    painter.setPen(QPen(look == Look::Disabled ? QColor(150, 150, 150) : QColor(190, 45, 45), 3,
                        Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(40 + shift, 13 + shift), QPointF(53 + shift, 26 + shift));
    painter.drawLine(QPointF(53 + shift, 13 + shift), QPointF(40 + shift, 26 + shift));
    Save(image, id, role);
}

} // namespace

// The flag is reset here, so a failure in an earlier call does not carry over into this result.
bool DrawLevelSetupBitmaps(const QString& root)
{
    g_folder = root + "/resources/bitmaps";
    g_ok = true;
    Save(PageBackground(), 245, "level-mode-page");
    Save(PageBackground(), 246, "level-gravity-page");
    // Each reference page gets a fresh background, because the motif is painted straight into the
    // image passed in.
    QImage depthToWater = PageBackground();
    DrawReferenceMotif(depthToWater, false);
    Save(depthToWater, 247, "level-reference-page");
    QImage elevation = PageBackground();
    DrawReferenceMotif(elevation, true);
    Save(elevation, 249, "level-elevation-reference-page");
    DrawNoModePicture();
    DrawArrowButton(391, "wizard-next-normal", Look::Normal, true);
    DrawArrowButton(392, "wizard-next-pressed", Look::Pressed, true);
    DrawArrowButton(389, "wizard-next-disabled", Look::Disabled, true);
    DrawArrowButton(261, "wizard-back-normal", Look::Normal, false);
    DrawArrowButton(262, "wizard-back-pressed", Look::Pressed, false);
    DrawArrowButton(259, "wizard-back-disabled", Look::Disabled, false);
    DrawCancelButton(270, "wizard-cancel-normal", Look::Normal);
    DrawCancelButton(271, "wizard-cancel-pressed", Look::Pressed);
    DrawCancelButton(578, "wizard-cancel-disabled", Look::Disabled);
    return g_ok;
}
