// One line of text drawn in a rectangle as tall as DrawnLineHeight loses nothing to the clip, whatever
// script the text is in: glyphs from a taller fallback font (Japanese in Arial) included.
#include "controls/WidgetTexts.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>

namespace drawn_line_height_test {

// The text drawn at the top of a white picture, clipped to a rectangle of that height or not clipped.
QImage Drawn(const QFont& font, const QString& text, int height, bool clipped)
{
    QImage image(900, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const int flags = Qt::AlignHCenter | Qt::AlignTop | (clipped ? 0 : Qt::TextDontClip);
    painter.drawText(QRect(0, 0, image.width(), height), flags, text);
    return image;
}

} // namespace drawn_line_height_test

TEST(DrawnLineHeightTest, ALineDrawnInItsHeightLosesNothingInAnyScript)
{
    for (const int pixels : {20, 48}) {
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(pixels);
        for (const QString& text :
             {QStringLiteral("Temperature - C"), QStringLiteral("\u6e29\u5ea6 - C"),
              QStringLiteral("\u0422\u0435\u043c\u043f\u0435\u0440\u0430\u0442\u0443\u0440\u0430 - C"),
              QStringLiteral("\u5727\u529b - PSI")}) {
            const int height = DrawnLineHeight(font, text);
            EXPECT_GE(height, QFontMetrics(font).height());
            EXPECT_EQ(drawn_line_height_test::Drawn(font, text, height, true),
                      drawn_line_height_test::Drawn(font, text, height, false))
                << pixels << " px: " << text.toStdString() << " in " << height << " px";
        }
    }
}
