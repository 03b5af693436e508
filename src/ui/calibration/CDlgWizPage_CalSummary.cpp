/*
 * Shows a finished calibration's report as text and turns the same report into a TIFF image or a
 * printout. Activating the page fills the view, switches the wizard buttons off and then opens the
 * save prompt. Saving and printing meet in DrawReport, which takes its size from the dpi it is
 * given and from the painter's device. FillReportText and DrawReport both fetch the report from
 * the engine again, so m_report is whatever was fetched last, while m_text stays as the view was
 * last filled.
 */
#include "ui/calibration/CDlgWizPage_CalSummary.h"

#include "controls/BitmapResources.h"
#include "controls/CDpiTools.h"
#include "controls/ControlIds.h"
#include "controls/IPromptSink.h"
#include "controls/WidgetTexts.h"
#include "platform/StagedFile.h"
#include "services/CCalData.h"
#include "ui/calibration/CDlgWizFrame_Cal.h"
#include "ui/calibration/CalReportLayout.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextOption>
#include <QVBoxLayout>

#include <algorithm>
#include <string_view>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
constexpr uint32_t kPrintFailedText = 59;

// The widths are positions counted in characters from the left edge, not gaps between columns.
// With a character width of 7, the stops 6, 30, 50 and 75 lie at 42, 210, 350 and 525.
QList<QTextOption::Tab> TabStops(std::initializer_list<int> widths, qreal characterWidth)
{
    QList<QTextOption::Tab> tabs;
    for (int width : widths) {
        tabs.append(QTextOption::Tab(width * characterWidth, QTextOption::LeftTab));
    }
    return tabs;
}

} // namespace

CDlgWizPage_CalSummary::CDlgWizPage_CalSummary(CDlgWizFrame_Cal& frame, CCalData& engine,
                                               int backgroundBitmap)
    : CDlgWizPage_CalBase(frame, MessageText(1191), backgroundBitmap), m_engine(engine)
{
    auto* layout = new QVBoxLayout(this);
    auto* hint = new QLabel(this);
    SetControlId(hint, kHintLabel);
    layout->addWidget(hint);
    m_view = new QPlainTextEdit(this);
    SetControlId(m_view, kReportView);
    m_view->setReadOnly(true);
    // The report's columns rest on tab stops, and a wrapped line would start again at the left
    // edge and break them.
    m_view->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(m_view, 1);
    auto* buttons = new QHBoxLayout;
    auto* note = new QPushButton(ProgramTextString(u"Add Calibration Note..."), this);
    SetControlId(note, kNoteButton);
    note->hide();
    auto* save = new QPushButton(ProgramTextString(u"Save As..."), this);
    SetControlId(save, kSaveButton);
    auto* print = new QPushButton(MessageTextWithSuffix(615, 2), this);
    SetControlId(print, kPrintButton);
    buttons->addWidget(note);
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(print);
    layout->addLayout(buttons);
    connect(save, &QPushButton::clicked, this, &CDlgWizPage_CalSummary::OnSaveAs);
    connect(print, &QPushButton::clicked, this, &CDlgWizPage_CalSummary::OnPrint);
}

// OnSaveAs comes last because its prompt waits for the user: by then the text is filled in and the
// buttons are off. Dismissing the prompt does not stop the page from becoming active.
bool CDlgWizPage_CalSummary::OnSetActive(int /*direction*/)
{
    FillReportText();
    setFocus();
    DisableNextButton();
    DisableBackButton();
    DisableCancelButton();
    OnSaveAs();
    return true;
}

// The last line gets its CR LF too, so the lines A and B give "A\r\nB\r\n", and a report without
// lines gives an empty text.
QString CDlgWizPage_CalSummary::ReportText(const CalReport_s& report)
{
    QString text;
    for (const QString& line : CalReportLayout::Lines(report)) {
        text += line + kCrLf;
    }
    return text;
}

void CDlgWizPage_CalSummary::FillReportText()
{
    ShowFrameTitle();
    m_report = m_engine.GetReport();
    // Measured from the view's font at each fill, so the tab stops follow a font changed since the
    // page was built.
    const qreal characterWidth = QFontMetricsF(m_view->font()).averageCharWidth();
    QTextOption option = m_view->document()->defaultTextOption();
    option.setTabs(TabStops({6, 30, 50, 75}, characterWidth));
    m_view->document()->setDefaultTextOption(option);
    m_text = ReportText(m_report);
    // QString::replace changes the string in place, so it works on a copy; m_text keeps the CR LF
    // that ShownText hands out.
    QString shown = m_text;
    m_view->setPlainText(shown.replace(kCrLf, QStringLiteral("\n")));
    m_view->moveCursor(QTextCursor::Start);
}

bool CDlgWizPage_CalSummary::DrawReport(QPainter& painter, int dpiOverride)
{
    ShowFrameTitle();
    m_report = m_engine.GetReport();
    const QPaintDevice* device = painter.device();
    const int deviceX = device->logicalDpiX();
    const int deviceY = device->logicalDpiY();
    const int dpiX = dpiOverride > 0 ? dpiOverride : deviceX;
    // An override sets the horizontal dpi, and the vertical one follows the device's own ratio:
    // 150 on a 600 x 1200 device gives 150 x 300. A device that reports 0 across takes the
    // override both ways, which avoids a division by zero.
    const int dpiY = dpiOverride > 0 ? (deviceX > 0 ? MulDiv(dpiOverride, deviceY, deviceX) : dpiOverride) : deviceY;

    painter.save();
    // At 150 dpi the frame is 1125 x 1500 dots, which leaves 1050 x 1425 for the text, within the
    // 1275 x 1650 image.
    const QSizeF frame(7.5 * dpiX, 10.0 * dpiY);
    const QPixmap background = LoadBitmapResource(kReportBackground);
    if (!background.isNull()) {
        painter.drawPixmap(QRectF(QPointF(0, 0), frame), background, QRectF(background.rect()));
    }
    painter.setPen(Qt::black);
    // The text stays half an inch inside the frame, and on the page where the page is smaller.
    const QSizeF room(std::min<qreal>(frame.width() - 0.5 * dpiX, device->width()),
                      std::min<qreal>(frame.height() - 0.5 * dpiY, device->height()));
    CalReportLayout(m_report, device, dpiX, dpiY, room).Draw(painter);
    painter.restore();
    return true;
}

// The TIFF is encoded in memory first, so a failed encoding never touches an existing file.
bool CDlgWizPage_CalSummary::SaveReportImage(const QString& path)
{
    QImage image(kImageWidth, kImageHeight, QImage::Format_RGB888);
    image.fill(Qt::white);
    // QImage keeps its resolution per metre: 150 / 0.0254 is 5905.5, rounded to 5906, which Qt
    // turns back into 150 dpi.
    const int dotsPerMeter = qRound(kImageDpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    {
        // The block ends the painter before the image is handed to the writer.
        QPainter painter(&image);
        DrawReport(painter, kImageDpi);
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    bool written = writer.write(image);
    if (written) {
        const QByteArray& bytes = buffer.data();
        written = platform::WriteFileAtomically(
            std::filesystem::path(path.toStdString()),
            std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    }
    if (!written) {
        Box(MessageText(kUnableToWriteText), kMessageBoxIconError);
    }
    return written;
}

void CDlgWizPage_CalSummary::OnSaveAs()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    while (folder.endsWith(QLatin1Char('/')) && folder.size() > 1) {
        folder.chop(1);
    }
    IPromptSink::FilePrompt prompt;
    prompt.initialPath = folder.isEmpty() ? QStringLiteral("*.tiff") : folder + QStringLiteral("/*.tiff");
    prompt.defaultSuffix = QStringLiteral("tiff");
    prompt.filter = ProgramTextString(u"tiff image file (*.tiff)");
    QString path;
    if (!GetPromptSink().GetSaveFileName(this, prompt, path)) {
        return;
    }
    // A bare "report" becomes "report.tiff", while "report.v2" already has a suffix and stays; the
    // content is TIFF under either name.
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QStringLiteral(".tiff");
    }
    SaveReportImage(path);
}

void CDlgWizPage_CalSummary::OnPrint()
{
    QPrinter printer;
    PrintPrompt prompt;
    prompt.offerPrintToFile = false;
    if (!GetPromptSink().ChoosePrinter(this, printer, prompt)) {
        return;
    }
    printer.setDocName(QStringLiteral("CalReport"));
    QPainter painter;
    bool printed = painter.begin(&printer);
    if (printed) {
        DrawReport(painter, 0);
        // The result of end() counts as well, since a print job can still fail when it is closed.
        printed = painter.end();
    }
    if (!printed) {
        GetPromptSink().ShowBox(this, MessageText(kPrintFailedText), kMessageBoxIconError);
    }
}
