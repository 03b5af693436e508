#include "DrawSensorSetupBitmaps.h"

#include <QFont>
#include <QImage>
#include <QPainter>

namespace {

const QColor kKeyGreen(0, 255, 0);
const QColor kInformationBlue(40, 100, 200);
const QColor kInformationEdge(20, 60, 140);

// A blue disc with a white "i". Drawn without antialiasing: no edge may mix with the key colour.
QImage InformationIcon()
{
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(kKeyGreen);
    QPainter painter(&image);
    painter.setPen(QPen(kInformationEdge, 1));
    painter.setBrush(kInformationBlue);
    painter.drawEllipse(1, 1, 29, 29);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRect(14, 7, 4, 4);   // the dot
    painter.drawRect(14, 13, 4, 12); // the stem
    painter.drawRect(12, 13, 2, 2);  // the serif at the top left
    painter.drawRect(12, 23, 8, 2);  // the foot
    return image;
}

} // namespace

bool DrawSensorSetupBitmaps(const QString& root)
{
    const QString folder = root + QStringLiteral("/resources/bitmaps");
    return InformationIcon().save(folder + QStringLiteral("/442-information.png"));
}
