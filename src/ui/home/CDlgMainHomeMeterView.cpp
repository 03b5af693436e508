/*
 * Draws the records of one reading as a grid of large values with captions, and saves or prints
 * the same readings as text. ShowReading and Refresh choose the records and hand them to Rebuild,
 * which turns each into three texts. Painting, saving and printing work from those texts, so
 * records and texts have to be replaced together. The fonts are fitted anew on each paint that has
 * records, because the cell size depends on the widget and on the number of records.
 */
#include "ui/home/CDlgMainHomeMeterView.h"

#include "controls/ColorRef.h"
#include "controls/IPromptSink.h"
#include "controls/WaitCursor.h"
#include "controls/WidgetTexts.h"
#include "device/Catalogue.h"
#include "foundation/DisplayTime.h"
#include "services/CWinRegistryHandler.h"
#include "ui/home/HomeReadingsHeader.h"
#include "ui/home/HomeValueText.h"
#include "ui/home/IHomeViewHost.h"
#include "ui/home/MeterGrid.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr uint32_t kPrintFont = 906;
constexpr char kClosingLine[] = "=================================";
constexpr int kTitleHeight = 32;
constexpr int kTitleLeft = 10;
constexpr int kGap = 5;
constexpr int kSmallestCaptionHeight = 8;
constexpr int kPrintIndent = 25;
constexpr int kPrintFontHeight = 20;
// The printed page in logical units, and where it lies on the paper (fractions of the page).
constexpr QSize kPrintWindow{1024, 1350};
// Top and height add up to 1, so the area reaches the lower edge of the page. On a page 1000 wide
// it starts at 63 and is 850 wide.
constexpr double kPrintLeft = 0.0633, kPrintTop = 0.1667, kPrintWidth = 0.85, kPrintHeight = 0.8333;

// Sized in pixels rather than points, so that heights compare directly with cell sizes on screen
// and with logical units in print.
QFont MeterFont(const QString& face, int pixelHeight, bool bold)
{
    QFont font(face);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QString CaptionOf(const SensorReading_s& record, bool hideQuality)
{
    QString caption = ToQString(GetParameterName(record.parameterId)) + " - " +
                      ToQString(GetUnitAbbreviation(record.unitId));
    // Quality 0 adds nothing; another value appends its status abbreviation in brackets, unless
    // the setting hides it.
    if (!hideQuality && record.quality != 0) {
        caption += "(" + ToQString(GetSensorStatusAbbreviation(record.quality)) + ")";
    }
    return caption;
}

} // namespace

CDlgMainHomeMeterView::CDlgMainHomeMeterView(IHomeViewHost& host, QWidget* parent)
    : CDlgMainHomeViewBase(host, parent)
{
    // The white fill is what wipes the previous picture: paintEvent draws only text, and nothing
    // at all without records.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
}

int CDlgMainHomeMeterView::ShowReading(CSensorReadingForAnInstance* reading)
{
    if (!reading) {
        return 0;
    }
    // Has to come before Rebuild, which takes the date and time line from the current reading.
    SetCurrentReading(*reading);
    std::vector<SensorReading_s> records;
    for (int i = 0; i < reading->GetReadingCount(); ++i) {
        records.push_back(*reading->GetReadingAt(i));
    }
    Rebuild(records);
    repaint();
    // A reading without records has still emptied the view by now; only the result tells the
    // caller.
    return records.empty() ? 0 : 1;
}

// Picks the shown parameters out of the current reading, in the order of the display settings.
// Only the parameter is compared, so two records of the same parameter give two meters. Without a
// current reading the view becomes empty.
void CDlgMainHomeMeterView::Refresh()
{
    std::vector<SensorReading_s> records;
    if (const CSensorReadingForAnInstance* reading = GetCurrentReading()) {
        for (const auto& display : Host().CopyDisplaySettings()) {
            if (display->shown != 1) {
                continue;
            }
            for (int i = 0; i < reading->GetReadingCount(); ++i) {
                if (reading->GetReadingAt(i)->parameterId == display->parameterId) {
                    records.push_back(*reading->GetReadingAt(i));
                }
            }
        }
    }
    Rebuild(records);
    repaint();
}

void CDlgMainHomeMeterView::Rebuild(const std::vector<SensorReading_s>& records)
{
    m_records = records;
    m_lines.clear();
    const bool hideQuality = CWinRegistryHandler().ReadHideDataQuality() != 0;
    const CSensorReadingForAnInstance* reading = GetCurrentReading();
    const QString dateTime = reading ? ToQString(FormatDisplayDateTime(reading->cycleTime, false)) : QString();
    for (const SensorReading_s& record : m_records) {
        m_lines << (record.result != 0 ? QString::fromUtf16(kFailedReadingText)
                                       : FormatValueWithDigits(record.value, Host().GetParameterDigits(record.parameterId)));
        m_lines << CaptionOf(record, hideQuality);
        m_lines << dateTime;
    }
}

QString CDlgMainHomeMeterView::GetTimeTitle() const
{
    return m_records.empty() ? QString("----") : ToQString(FormatDisplayTime(m_records.front().time, false));
}

// Starts at the largest height and goes down one pixel at a time until the widest and the tallest
// meter both fit the cell, so all meters share one pair of fonts. The result is left in
// m_valueFont and m_captionFont for paintEvent.
void CDlgMainHomeMeterView::FitFonts(const QSize& cell)
{
    m_valueHeight = kLargestValueHeight;
    int captionHeight = kLargestValueHeight;
    for (;;) {
        m_valueFont = MeterFont("Arial", m_valueHeight, true);
        m_captionFont = MeterFont("Arial", captionHeight, false);
        const QFontMetrics valueMetrics(m_valueFont);
        const QFontMetrics captionMetrics(m_captionFont);
        int widthNeeded = 0;
        int heightNeeded = 0;
        for (size_t i = 0; i < m_records.size(); ++i) {
            const QString& caption = m_lines[int(3 * i + 1)];
            const int valueWidth = valueMetrics.horizontalAdvance(m_lines[int(3 * i)]);
            const int captionWidth = captionMetrics.horizontalAdvance(caption);
            // The wider of value and caption counts, plus a 5% margin: 100 pixels of text ask for
            // 105.
            widthNeeded = std::max(widthNeeded, static_cast<int>(std::max(valueWidth, captionWidth) * 1.05));
            const int captionLine = DrawnLineHeight(m_captionFont, caption);
            const int textHeight = std::max(valueMetrics.height(), captionLine);
            // For a caption line of 20 and a value height of 45 this is (20 + 45 + 5) * 1.05, cut
            // to 73.
            heightNeeded = std::max(heightNeeded, static_cast<int>((captionLine + textHeight + kGap) * 1.05));
        }
        if (widthNeeded <= cell.width() && heightNeeded <= cell.height()) {
            return;
        }
        // The search ends at the smallest height even if the text does not fit; the fonts just
        // made for it stay in use.
        if (m_valueHeight - 1 < kSmallestValueHeight) {
            m_valueHeight = kSmallestValueHeight;
            return;
        }
        --m_valueHeight;
        // After the first try the caption is half the value's height, rounded: 41 gives 21. Halves
        // below 8 are raised to 8.
        captionHeight = std::max(kSmallestCaptionHeight, static_cast<int>(std::floor(m_valueHeight * 0.5 + 0.5)));
    }
}

void CDlgMainHomeMeterView::paintEvent(QPaintEvent* /*event*/)
{
    if (m_records.empty()) {
        return;
    }
    QPainter painter(this);
    painter.setPen(ColorRefToQColor(Host().IsPolling() ? kPollingTextColour : kStaleTextColour));

    const QFont titleFont = MeterFont("Arial", kTitleHeight, true);
    painter.setFont(titleFont);
    const QFontMetrics titleMetrics(titleFont);
    // drawText takes the baseline here, so the ascent puts the top of the text at the widget's
    // upper edge.
    painter.drawText(kTitleLeft, titleMetrics.ascent(), GetTimeTitle());

    const int areaTop = titleMetrics.height() + kGap;
    const MeterGrid grid = MeterGridFor(static_cast<int>(m_records.size()));
    // Whole pixels only: 500 across 3 columns gives cells of 166. A widget lower than the title
    // gives cells of height 0 instead of a negative one.
    const QSize cell(width() / grid.columns, std::max(0, height() - areaTop) / grid.rows);
    // Must run before the metrics below are taken, since it sets m_valueFont.
    FitFonts(cell);
    const QFontMetrics valueMetrics(m_valueFont);
    for (size_t i = 0; i < m_records.size(); ++i) {
        // Fills the grid row by row: with 3 columns, record 4 lands in row 1, column 1.
        const int row = static_cast<int>(i) / grid.columns;
        const int column = static_cast<int>(i) % grid.columns;
        const QRect valueRect(column * cell.width(), areaTop + row * cell.height(), cell.width(),
                              valueMetrics.height());
        painter.setFont(m_valueFont);
        painter.drawText(valueRect, Qt::AlignHCenter | Qt::AlignTop, m_lines[int(3 * i)]);
        // As tall as the caption's line: a caption in a script the font lacks is drawn in a taller one.
        const QString& caption = m_lines[int(3 * i + 1)];
        const QRect captionRect(valueRect.left(), valueRect.top() + valueMetrics.height() + kGap,
                                cell.width(), DrawnLineHeight(m_captionFont, caption));
        painter.setFont(m_captionFont);
        painter.drawText(captionRect, Qt::AlignHCenter | Qt::AlignTop, caption);
    }
}

std::vector<QString> CDlgMainHomeMeterView::PrintedLines() const
{
    // The header with an empty line before its last line and after it, a group of three lines per
    // record each followed by an empty line (an empty text marks an empty line), then the closing line.
    const QStringList header = HomeReadingsHeaderLines(Host().Services());
    std::vector<QString> lines;
    for (int i = 0; i < header.size(); ++i) {
        if (i == header.size() - 1) {
            lines.emplace_back();
        }
        lines.push_back(header[i]);
    }
    lines.emplace_back();
    for (int i = 0; i < m_lines.size(); ++i) {
        // The tab marks a meter line. The text file keeps it, while PrintReadings strips it and
        // indents the line instead.
        lines.push_back("\t" + m_lines[i]);
        if (i % 3 == 2) {
            lines.emplace_back();
        }
    }
    // The last group already ended with an empty line, so two stand here. TextFileContents removes
    // one by its position, second from the end; a change to these last two entries must be matched
    // there.
    lines.emplace_back();
    lines.emplace_back(kClosingLine);
    return lines;
}

QByteArray CDlgMainHomeMeterView::TextFileContents() const
{
    std::vector<QString> lines = PrintedLines();
    // The file has no empty line between the last group and the closing line.
    lines.erase(lines.end() - 2);
    QByteArray contents;
    for (const QString& line : lines) {
        contents += line.toUtf8() + "\r\n";
    }
    return contents;
}

// False means that the file could not be written; a cancelled prompt counts as success.
bool CDlgMainHomeMeterView::SaveReadings()
{
    IPromptSink::FilePrompt prompt;
    prompt.defaultSuffix = "TXT";
    prompt.filter = "Text Files (*.txt)";
    QString path;
    if (!GetPromptSink().GetSaveFileName(this, prompt, path)) {
        return true;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    // QSaveFile remembers a failed write and commit then returns false, so the one check below
    // covers both. An existing file is replaced only by a successful commit.
    file.write(TextFileContents());
    return file.commit();
}

// A cancelled printer choice returns true, like a cancelled save; false means that painting could
// not begin or end properly.
bool CDlgMainHomeMeterView::PrintReadings()
{
    // Held in an optional so that the wait cursor can be ended right after the prompt, whether or
    // not a printer was chosen.
    std::optional<WaitCursor> wait(std::in_place);
    QPrinter printer;
    printer.setDocName(QApplication::applicationName());
    printer.setFromTo(1, 1);
    const bool chosen = GetPromptSink().ChoosePrinter(this, printer);
    wait.reset();
    if (!chosen) {
        return true;
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        return false;
    }
    const QRect page = painter.viewport();
    // The viewport is in device pixels and the window in logical units, so the layout below keeps
    // its proportions to the page at any printer resolution.
    painter.setViewport(static_cast<int>(page.width() * kPrintLeft), static_cast<int>(page.height() * kPrintTop),
                        static_cast<int>(page.width() * kPrintWidth), static_cast<int>(page.height() * kPrintHeight));
    painter.setWindow(QRect(QPoint(0, 0), kPrintWindow));
    const QFont font = MeterFont(MessageText(kPrintFont), kPrintFontHeight, true);
    painter.setFont(font);
    // Logical units: the font's height is given in them too.
    const int lineHeight = QFontMetrics(font).height();
    int y = 0;
    for (const QString& line : PrintedLines()) {
        const bool indented = line.startsWith('\t');
        painter.drawText(indented ? kPrintIndent : 0, y + QFontMetrics(font).ascent(), indented ? line.mid(1) : line);
        // Empty lines advance too, which is how they become gaps on the paper.
        y += lineHeight;
    }
    return painter.end();
}
