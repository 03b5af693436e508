#include "DrawLogSetupBitmaps.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// The size of a page inside the wizard frame, at 96 dpi.
constexpr int kWidth = 585;
constexpr int kHeight = 385;

const QColor kTop(250, 252, 255);
const QColor kBottom(214, 226, 246);
// The motifs stay this faint, so that every text over them reads as on a plain page.
const QColor kFaintInk(30, 60, 110, 34);

// A soft top-to-bottom gradient; the motif sits in the lower right corner, where the pages keep room.
QImage Gradient()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, kHeight);
    gradient.setColorAt(0, kTop);
    gradient.setColorAt(1, kBottom);
    painter.fillRect(image.rect(), gradient);
    return image;
}

void UseFaintInk(QPainter& painter, double width)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kFaintInk, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

// Setting up the log: a clipboard with lines, as a form being filled in.
QImage SetupPage()
{
    QImage image = Gradient();
    QPainter painter(&image);
    UseFaintInk(painter, 3);
    painter.drawRoundedRect(QRectF(495, 255, 68, 92), 6, 6);
    painter.drawRect(QRectF(515, 248, 28, 12));
    for (int i = 0; i < 4; ++i) {
        painter.drawLine(QPointF(507, 278 + i * 16), QPointF(551, 278 + i * 16));
    }
    return image;
}

// Sampling and start: a clock face over a row of evenly spaced ticks, the log's pace.
QImage SamplingPage()
{
    QImage image = Gradient();
    QPainter painter(&image);
    UseFaintInk(painter, 3);
    const QPointF centre(530, 290);
    painter.drawEllipse(centre, 36, 36);
    painter.drawLine(centre, centre + QPointF(0, -24));
    painter.drawLine(centre, centre + QPointF(17, 8));
    painter.setPen(QPen(kFaintInk, 2));
    for (int x = 20; x < kWidth - 20; x += 24) {
        painter.drawLine(QPointF(x, kHeight - 22), QPointF(x, kHeight - 12));
    }
    return image;
}

// The summary: a check mark in a circle, everything ready for Finish.
QImage SummaryPage()
{
    QImage image = Gradient();
    QPainter painter(&image);
    UseFaintInk(painter, 5);
    painter.drawEllipse(QPointF(530, 300), 38, 38);
    QPainterPath tick;
    tick.moveTo(512, 300);
    tick.lineTo(525, 314);
    tick.lineTo(549, 286);
    painter.drawPath(tick);
    return image;
}

} // namespace

bool DrawLogSetupBitmaps(const QString& root)
{
    const QString folder = root + "/resources/bitmaps/";
    bool ok = SetupPage().save(folder + "243-log-setup-page.png");
    ok = SamplingPage().save(folder + "244-log-sampling-page.png") && ok;
    ok = SummaryPage().save(folder + "248-log-summary-page.png") && ok;
    return ok;
}
