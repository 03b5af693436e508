/*
 * Turns a calibration report into text lines and looks for the largest body font, in whole pixels,
 * at which they fit the given room. The constructor flattens the report with Lines() and calls
 * Place() for one size after another. Each call overwrites the fonts, tab stops, positions and
 * bounds, so the last size tried is the one in force. Draw() repeats those positions without
 * measuring again, so its painter's device needs the resolution the layout was made for.
 */
#include "ui/calibration/CalReportLayout.h"

#include "controls/CDpiTools.h"
#include "controls/WidgetTexts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace {

constexpr int kTitlePoints = 20;
constexpr int kBodyPoints = 12;
// Wide enough for any line: a line is never wrapped.
constexpr qreal kUnboundedWidth = 1.0e5;

QFont ReportFont(int weight, int pixels)
{
    QFont font(QStringLiteral("Arial"));
    font.setWeight(QFont::Weight(weight));
    // Qt refuses a pixel size of zero or less.
    font.setPixelSize(std::max(pixels, 1));
    return font;
}

// What a blank drawn in the font is high.
qreal BlankHeight(const QFontMetricsF& metrics)
{
    return metrics.boundingRect(QStringLiteral(" ")).height();
}

} // namespace

QStringList CalReportLayout::Lines(const CalReport_s& report)
{
    // The title must stay the first entry, because Place() knows it by index 0. One header line
    // and one point of two lines give ten entries before the footer: title, blank, header, two
    // blanks, "Calibration Point 1", its two lines and two blanks.
    QStringList lines{ToQString(report.title), QString()};
    for (const CWideString& line : report.headerLines) {
        lines.append(ToQString(line));
    }
    lines.append(QString());
    int number = 1;
    for (const std::vector<CWideString>& point : report.calibrationPoints) {
        lines.append(QString());
        lines.append(QStringLiteral("Calibration Point %1").arg(number++));
        for (const CWideString& line : point) {
            lines.append(ToQString(line));
        }
    }
    lines.append(QString());
    lines.append(QString());
    for (const CWideString& line : report.footerLines) {
        lines.append(ToQString(line));
    }
    return lines;
}

CalReportLayout::CalReportLayout(const CalReport_s& report, const QPaintDevice* device, int dpiX, int dpiY,
                                 const QSizeF& room)
    : m_lines(Lines(report)), m_device(device), m_dpiX(dpiX), m_dpiY(dpiY)
{
    // At 600 dpi the body starts at 12 * 600 / 72 = 100 pixels and loses one pixel a try. If
    // nothing fits, the layout of one pixel stays in force.
    const int fullBody = MulDiv(kBodyPoints, dpiX, 72);
    for (int body = fullBody; body >= 1; --body) {
        const QRectF bounds = Place(body);
        // Both edges are measured from the device's origin, so the left and top margins, which do
        // not shrink with the font, use up room too.
        if (bounds.right() <= room.width() && bounds.bottom() <= room.height()) {
            break;
        }
    }
}

qreal CalReportLayout::NaturalWidth(const QString& text, const QFont& font, const QTextOption& option) const
{
    // The width comes from a text layout because tab stops shift the text, which a sum of
    // character widths would miss.
    QTextLayout layout(text, font, m_device);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(kUnboundedWidth);
    layout.endLayout();
    return line.naturalTextWidth();
}

QRectF CalReportLayout::Place(int bodyPixels)
{
    // At 360 dpi the full sizes are 60 pixels for the body and 100 for the title; a body of 30
    // then gives a title of 50.
    const int fullBody = MulDiv(kBodyPoints, m_dpiX, 72);
    // The title keeps its size to the body's when both have to shrink.
    m_titleFont = ReportFont(600, MulDiv(MulDiv(kTitlePoints, m_dpiX, 72), bodyPixels, fullBody));
    m_bodyFont = ReportFont(300, bodyPixels);
    const QFontMetricsF titleMetrics(m_titleFont, m_device);
    const QFontMetricsF bodyMetrics(m_bodyFont, m_device);

    QList<QTextOption::Tab> tabs;
    m_lineHeight = bodyMetrics.height();
    const qreal characterWidth = bodyMetrics.averageCharWidth();
    // Stops counted in character widths shrink with the font: at an average width of 8 pixels they
    // lie at 48, 280, 400 and 600. The stops in inches serve fonts without usable metrics and keep
    // their place at every size.
    if (m_lineHeight > 0 && characterWidth > 0) {
        for (int stop : {6, 35, 50, 75}) {
            tabs.append(QTextOption::Tab(stop * characterWidth, QTextOption::LeftTab));
        }
    } else {
        m_lineHeight = BlankHeight(bodyMetrics);
        for (double inches : {0.5, 1.0, 1.5, 2.0}) {
            tabs.append(QTextOption::Tab(inches * m_dpiX, QTextOption::LeftTab));
        }
    }
    m_bodyOption = QTextOption();
    m_bodyOption.setTabs(tabs);
    m_bodyOption.setWrapMode(QTextOption::NoWrap);

    // The text starts one inch from the left and one and a half from the top. Draw() uses the same
    // left edge.
    const qreal left = m_dpiX;
    qreal y = 1.5 * m_dpiY;
    m_placed.clear();
    qreal right = left;
    for (qsizetype index = 0; index < m_lines.size(); ++index) {
        const QString& text = m_lines[index];
        const bool title = index == 0;
        // An empty line is not stored for drawing, but still moves y down below.
        if (!text.isEmpty()) {
            m_placed.push_back({text, y, title});
            right = std::max(right, left + NaturalWidth(text, title ? m_titleFont : m_bodyFont,
                                                        title ? QTextOption() : m_bodyOption));
        }
        // The page gives the larger title one line more of room below it than the view does.
        y += title ? BlankHeight(titleMetrics) + m_lineHeight : m_lineHeight;
    }
    // The bottom is where a further line would start, so empty lines at the end count as well.
    m_bounds = QRectF(QPointF(left, 1.5 * m_dpiY), QPointF(right, y));
    return m_bounds;
}

void CalReportLayout::Draw(QPainter& painter) const
{
    for (const PlacedLine& line : m_placed) {
        QTextLayout layout(line.text, line.title ? m_titleFont : m_bodyFont, painter.device());
        // The title is drawn without the body's tab stops, just as it was measured.
        QTextOption option = line.title ? QTextOption() : m_bodyOption;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine text = layout.createLine();
        text.setLineWidth(kUnboundedWidth);
        layout.endLayout();
        layout.draw(&painter, QPointF(m_dpiX, line.y));
    }
}
