/*
 * Paints the pictures for working with logs: small status icons, command buttons in three looks,
 * and a note. The entry function sets the folder and then runs the three groups, which all write
 * through one Save that gathers success in a shared flag. Icons are built in layers, a common page
 * first and a state mark over it, followed by a pass over the pixels that protects the white
 * ground used for masking. Buttons combine a face chosen by look with a symbol chosen by command.
 */
#include "DrawLoggingBitmaps.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

namespace {

const QColor kBandLight(245, 249, 254);
const QColor kBandMiddle(182, 203, 238);
const QColor kBandDark(154, 183, 230);
const QColor kBandBottom(95, 140, 200);
const QColor kInk(30, 60, 110);
const QColor kGreen(30, 130, 60);
const QColor kRed(190, 45, 45);
const QColor kAmber(215, 145, 20);
const QColor kGrey(150, 150, 150);

QString g_folder;
bool g_ok = true;

// Reads g_folder, which has to be set first. The image is saved before g_ok is consulted, so one
// failure leaves the result false without keeping later pictures from being written.
void Save(const QImage& image, int id, const QString& role)
{
    g_ok = image.save(QString("%1/%2-%3.png").arg(g_folder).arg(id).arg(role)) && g_ok;
}

// A page of a log with lines of data, the base of every status icon.
void DrawLogPage(QPainter& painter)
{
    painter.setPen(QPen(QColor(90, 100, 120), 1));
    // Slightly off white on purpose of the mask: a pure white page would vanish together with the
    // ground.
    painter.setBrush(QColor(250, 251, 253));
    painter.drawRect(4, 2, 19, 26);
    painter.setPen(QPen(QColor(120, 150, 200), 1));
    for (int y = 7; y <= 23; y += 4) {
        painter.drawLine(7, y, 20, y);
    }
}

enum class StatusMark
{
    None,
    Ready,
    Running,
    Suspended,
    Stopped,
    Deleted,
    Pending,
    Invalid
};

// The state's mark in a disc at the lower right, over the page.
void DrawStatusMark(QPainter& painter, StatusMark mark)
{
    if (mark == StatusMark::None) {
        return;
    }
    const QColor face = mark == StatusMark::Running   ? kGreen
                        : mark == StatusMark::Ready   ? QColor(40, 110, 200)
                        : mark == StatusMark::Pending ? kAmber
                        : mark == StatusMark::Suspended ? kAmber
                        : mark == StatusMark::Stopped ? QColor(90, 90, 90)
                        : mark == StatusMark::Deleted ? kGrey
                                                      : kRed;
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(face);
    // Centre 22.5 and radius 8.5 reach from 14 to 31; half of the 1.5-pixel ring takes that to
    // 31.75, just inside the 32-pixel icon.
    painter.drawEllipse(QPointF(22.5, 22.5), 8.5, 8.5);
    painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::white);
    switch (mark) {
    case StatusMark::Ready:
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(QPolygon({QPoint(18, 23), QPoint(21, 26), QPoint(27, 19)}));
        break;
    case StatusMark::Running:
        // Without a pen the filled shape keeps its exact size; the 2-pixel round pen set above
        // would thicken it.
        painter.setPen(Qt::NoPen);
        painter.drawPolygon(QPolygon({QPoint(20, 18), QPoint(27, 22), QPoint(20, 27)}));
        break;
    case StatusMark::Suspended:
        painter.setPen(Qt::NoPen);
        painter.drawRect(18, 18, 3, 9);
        painter.drawRect(24, 18, 3, 9);
        break;
    case StatusMark::Stopped:
        painter.setPen(Qt::NoPen);
        painter.drawRect(19, 19, 7, 7);
        break;
    case StatusMark::Deleted:
        painter.drawLine(19, 19, 26, 26);
        painter.drawLine(26, 19, 19, 26);
        break;
    case StatusMark::Pending:
        painter.setBrush(Qt::NoBrush);
        painter.drawLine(22, 22, 22, 17);
        painter.drawLine(22, 22, 26, 24);
        break;
    case StatusMark::Invalid:
        painter.drawLine(22, 17, 22, 23);
        painter.drawPoint(22, 27);
        break;
    // Not reached, because None returns at the top; it completes the switch over the enum.
    case StatusMark::None:
        break;
    }
}

// Status icons on white, which the list masks out; the edge stays hard so no pixel mixes with white.
void DrawStatusIcons()
{
    struct Icon
    {
        int id;
        StatusMark mark;
        const char* role;
    };
    const Icon icons[] = {
        {443, StatusMark::None, "log-header"},        {429, StatusMark::Ready, "log-ready"},
        {430, StatusMark::Running, "log-running"},    {431, StatusMark::Suspended, "log-suspended"},
        {426, StatusMark::Stopped, "log-stopped"},    {425, StatusMark::Deleted, "log-deleted"},
        {428, StatusMark::Pending, "log-pending"},    {427, StatusMark::Invalid, "log-invalid"},
    };
    for (const Icon& icon : icons) {
        QImage image(32, 32, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        DrawLogPage(painter);
        painter.setRenderHint(QPainter::Antialiasing);
        DrawStatusMark(painter, icon.mark);
        // Painting has to be finished before the pixels are read back and changed directly.
        painter.end();
        // Antialiased edges toward white would keep a faint halo after masking: pure white stays white,
        // anything near it is pulled to the light page grey.
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // All three channels must exceed 235. The page face (250, 251, 253) therefore
                // becomes (235, 238, 244), while a blend such as (240, 200, 200) is kept. Pure
                // white is left alone wherever it occurs, in the ground as well as in the ring and
                // symbol.
                if (c != Qt::white && c.red() > 235 && c.green() > 235 && c.blue() > 235) {
                    image.setPixelColor(x, y, QColor(235, 238, 244));
                }
            }
        }
        Save(image, icon.id, icon.role);
    }
}

enum class Symbol
{
    New,
    Edit,
    Delete,
    Undelete,
    Start,
    Pause,
    Restart,
    Stop,
    Download
};

enum class Look
{
    Normal,
    Pressed,
    Disabled
};

// Coordinates are fixed for the 80 x 60 button and lie around its centre (40, 30). Symbols start
// as outlines, and those that should be solid set the ink as brush themselves. The caller's
// painter keeps the changed pen and brush afterwards.
void DrawSymbol(QPainter& painter, Symbol symbol, const QColor& ink)
{
    painter.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    switch (symbol) {
    case Symbol::New:
        painter.drawRect(QRect(26, 14, 22, 30));
        painter.drawLine(50, 36, 50, 48);
        painter.drawLine(44, 42, 56, 42);
        break;
    case Symbol::Edit:
        painter.drawRect(QRect(24, 14, 22, 30));
        painter.drawLine(36, 40, 54, 20);
        painter.drawLine(33, 44, 36, 40);
        break;
    case Symbol::Delete:
        painter.drawLine(28, 18, 52, 18);
        painter.drawLine(36, 14, 44, 14);
        painter.drawPolyline(QPolygon({QPoint(30, 22), QPoint(32, 46), QPoint(48, 46), QPoint(50, 22)}));
        painter.drawLine(37, 26, 37, 41);
        painter.drawLine(43, 26, 43, 41);
        break;
    case Symbol::Undelete:
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock.
        // This arc runs from 30 to 300 degrees and leaves its gap at the right; the arrow head
        // sits on the left side.
        painter.drawArc(QRect(26, 16, 28, 28), 30 * 16, 270 * 16);
        painter.setBrush(ink);
        painter.drawPolygon(QPolygon({QPoint(22, 24), QPoint(30, 22), QPoint(27, 31)}));
        break;
    case Symbol::Start:
        painter.setBrush(ink);
        painter.drawPolygon(QPolygon({QPoint(30, 16), QPoint(52, 30), QPoint(30, 44)}));
        break;
    case Symbol::Pause:
        painter.setBrush(ink);
        painter.drawRect(QRect(29, 17, 7, 26));
        painter.drawRect(QRect(44, 17, 7, 26));
        break;
    case Symbol::Restart:
        // From 60 degrees round to 360, so the gap is at the upper right, and the arrow head is
        // placed at the arc's 60-degree end.
        painter.drawArc(QRect(26, 16, 28, 28), 60 * 16, 300 * 16);
        painter.setBrush(ink);
        painter.drawPolygon(QPolygon({QPoint(49, 12), QPoint(55, 22), QPoint(44, 22)}));
        break;
    case Symbol::Stop:
        painter.setBrush(ink);
        painter.drawRect(QRect(28, 18, 24, 24));
        break;
    case Symbol::Download:
        painter.drawLine(40, 12, 40, 36);
        painter.drawPolyline(QPolygon({QPoint(31, 28), QPoint(40, 37), QPoint(49, 28)}));
        painter.drawLine(26, 46, 54, 46);
        break;
    }
}

// Edit, Undelete, Restart and Download fall to the default ink. Button does not use this colour
// for the disabled look, which is grey for all symbols.
QColor InkOf(Symbol symbol)
{
    switch (symbol) {
    case Symbol::Start:
    case Symbol::New:
        return kGreen;
    case Symbol::Stop:
    case Symbol::Delete:
        return kRed;
    case Symbol::Pause:
        return kAmber;
    default:
        return kInk;
    }
}

// The faces of the Home page's buttons: 80 x 60, transparent at the corners.
QImage Button(Symbol symbol, Look look)
{
    QImage image(80, 60, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient face(0, 0, 0, 60);
    switch (look) {
    case Look::Normal:
        face.setColorAt(0, kBandLight);
        face.setColorAt(1, kBandMiddle);
        break;
    case Look::Pressed:
        // Dark at the top instead of light makes the face look pushed in; the symbol itself does
        // not move.
        face.setColorAt(0, kBandDark);
        face.setColorAt(1, kBandLight);
        break;
    case Look::Disabled:
        face.setColorAt(0, QColor(236, 236, 236));
        face.setColorAt(1, QColor(210, 210, 210));
        break;
    }
    const bool disabled = look == Look::Disabled;
    painter.setPen(QPen(disabled ? QColor(160, 160, 160) : kBandBottom, 1));
    painter.setBrush(face);
    // Spans 1.5 to 78.5 across, so with its 1-pixel outline the face leaves one transparent pixel
    // at each side.
    painter.drawRoundedRect(QRectF(1.5, 1.5, 77, 57), 6, 6);
    DrawSymbol(painter, symbol, disabled ? kGrey : InkOf(symbol));
    return image;
}

void DrawToolBarButtons()
{
    struct Row
    {
        Symbol symbol;
        // The three looks use consecutive ids, so rows must lie at least three apart: Delete takes
        // 343, 344 and 345, and Download starts at 346.
        int disabled; // then normal, pressed
        const char* role;
    };
    const Row rows[] = {
        {Symbol::Delete, 343, "log-delete"},     {Symbol::Download, 346, "log-download"},
        {Symbol::Edit, 349, "log-edit"},         {Symbol::New, 352, "log-new"},
        {Symbol::Pause, 355, "log-pause"},       {Symbol::Restart, 358, "log-restart"},
        {Symbol::Start, 361, "log-start"},       {Symbol::Stop, 364, "log-stop"},
        {Symbol::Undelete, 367, "log-undelete"},
    };
    for (const Row& row : rows) {
        Save(Button(row.symbol, Look::Disabled), row.disabled, QString("%1-disabled").arg(row.role));
        Save(Button(row.symbol, Look::Normal), row.disabled + 1, QString("%1-normal").arg(row.role));
        Save(Button(row.symbol, Look::Pressed), row.disabled + 2, QString("%1-pressed").arg(row.role));
    }
}

// The note dialog's picture: a note with a pencil, on the key green the dialog keys out.
void DrawNoteImage()
{
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(QColor(0, 255, 0));
    QPainter painter(&image); // no antialiasing: no edge may mix with the key colour
    painter.setPen(QPen(QColor(150, 120, 30), 1));
    painter.setBrush(QColor(255, 236, 140));
    painter.drawRect(3, 3, 22, 25);
    painter.setPen(QPen(QColor(170, 140, 60), 1));
    for (int y = 9; y <= 23; y += 4) {
        painter.drawLine(6, y, 21, y);
    }
    painter.setPen(QPen(kInk, 3));
    painter.drawLine(14, 26, 28, 10);
    // Drawn after the pencil's body so that it covers the upper end of that line.
    painter.setPen(QPen(kRed, 3));
    painter.drawLine(27, 11, 29, 9);
    Save(image, 1808, "log-note");
}

} // namespace

// The folder is set before any drawing because each group saves its pictures as it goes. The
// groups share no image, so their order does not matter.
bool DrawLoggingBitmaps(const QString& root)
{
    g_folder = root + "/resources/bitmaps";
    DrawStatusIcons();
    DrawToolBarButtons();
    DrawNoteImage();
    return g_ok;
}
