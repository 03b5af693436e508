#pragma once
// The calibration report as the summary's view shows it, laid out for a printer page or the report
// image: the same lines in the same order, the title 20 and the body 12 points at the page's resolution.
// Nothing is wrapped and everything stays on one page, so a report too wide or too long for its frame
// is drawn in smaller fonts until every line is whole inside it.

#include "services/CalReport_s.h"

#include <QFont>
#include <QRectF>
#include <QStringList>
#include <QTextOption>

class QPaintDevice;
class QPainter;

class CalReportLayout
{
public:
    // The report's lines as the view shows them, the title first; empty texts are empty lines.
    static QStringList Lines(const CalReport_s& report);

    // Lays the report out for the device at dpiX x dpiY, its text kept within `room` (device pixels
    // from the origin, where the page's frame is).
    CalReportLayout(const CalReport_s& report, const QPaintDevice* device, int dpiX, int dpiY,
                    const QSizeF& room);

    const QFont& TitleFont() const { return m_titleFont; }
    const QFont& BodyFont() const { return m_bodyFont; }
    qreal LineHeight() const { return m_lineHeight; }
    // What the text covers on the device.
    QRectF TextBounds() const { return m_bounds; }

    void Draw(QPainter& painter) const;

private:
    struct PlacedLine
    {
        QString text;
        qreal y = 0;
        bool title = false;
    };

    // Places every line with the fonts of this body size; the rectangle the text covers.
    QRectF Place(int bodyPixels);
    qreal NaturalWidth(const QString& text, const QFont& font, const QTextOption& option) const;

    QStringList m_lines;
    const QPaintDevice* m_device = nullptr;
    int m_dpiX = 0;
    int m_dpiY = 0;
    QFont m_titleFont;
    QFont m_bodyFont;
    QTextOption m_bodyOption;
    qreal m_lineHeight = 0;
    std::vector<PlacedLine> m_placed;
    QRectF m_bounds;
};
