/*
 * Shows a log by having the device object export it to a temporary text file, loading that file
 * into a read-only text control and deleting it again. SetLogPath keeps a checked path, and
 * RefreshText then renders it through RenderLog, WriteTempTextLog and StreamTextFile; a missing
 * file or a failed export ends in ShowError instead. ShowText bypasses the log and leaves the kept
 * path alone. Printing works on a copy of the control's document, laid out for the printer, so the
 * view on the screen is not disturbed.
 */
#include "ui/mydata/CDlgPanelMyDataViewTabular.h"

#include "controls/CRichEditCtrlEx.h"
#include "controls/ColorRef.h"
#include "controls/ControlIds.h"
#include "controls/IMainView.h"
#include "controls/IPromptSink.h"
#include "controls/WidgetTexts.h"
#include "foundation/SystemSettings.h"
#include "services/CMVesk.h"
#include "services/PrivateTempFolder.h"
#include "sitedb/MessageTexts.h"
#include "sitedb/UnitsAndTimes.h"
#include "ui/mydata/LogPathChecks.h"
#include "ui/mydata/ReportPages.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QPrinter>
#include <QResizeEvent>
#include <QTemporaryFile>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

#include <memory>

namespace {

constexpr uint32_t kTextFaceId = 908;
constexpr uint32_t kErrorFaceId = 909;
constexpr uint32_t kErrorPrefixId = 109;
constexpr uint32_t kLogFileMissingId = 910;
constexpr uint32_t kPrintFailedId = 59;
constexpr uint32_t kEmptyDataSection = 0x01020082;
constexpr int kPointSize = 10;
constexpr double kPrintMarginInches = 0.5;

// The monospace faces of the languages whose characters take two columns (TextColumns): their Latin
// letters are exactly half as wide as their ideographs, so the padded columns of the report line up.
struct WideTextFace
{
    uint32_t localeId;
    const char* face;
};
constexpr WideTextFace kWideTextFaces[] = {
    {1041, "Noto Sans Mono CJK JP"},
    {2052, "Noto Sans Mono CJK SC"},
    {1028, "Noto Sans Mono CJK TC"},
    {1042, "Noto Sans Mono CJK KR"},
};

// Only the normal text face depends on the language: locale 1041 gives "Noto Sans Mono CJK JP",
// while a locale outside the table falls through to the face named in the message texts. The error
// face comes from the message texts in every language.
QString TextFace(uint32_t faceTextId)
{
    if (faceTextId == kTextFaceId) {
        const uint32_t localeId = GetLocaleId();
        for (const WideTextFace& wide : kWideTextFaces) {
            if (wide.localeId == localeId) {
                return QString::fromLatin1(wide.face);
            }
        }
    }
    return ToQString(LoadMessageText(faceTextId));
}

QString TemporaryFolder()
{
    std::filesystem::path folder;
    if (GetPrivateTempFolder(folder)) {
        return QString::fromStdString(folder.string());
    }
    return QDir::tempPath();
}

} // namespace

CDlgPanelMyDataViewTabular::CDlgPanelMyDataViewTabular(CMVesk& device, QWidget* parent)
    : CTWDialog(parent), m_device(device)
{
    m_richEdit = new CRichEditCtrlEx(this);
    SetControlId(m_richEdit, kRichEditId);
    m_richEdit->setReadOnly(true);
    m_richEdit->setAcceptRichText(false);
    // Wrapping would break the padded columns of the report, so long lines are reached with the
    // horizontal scroll bar.
    m_richEdit->setLineWrapMode(QTextEdit::NoWrap);
    m_richEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_richEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_richEdit->setStyleSheet(QStringLiteral("background: white;"));
    connect(m_richEdit, &QTextEdit::selectionChanged, this, &CDlgPanelMyDataViewTabular::OnSelectionChanged);
    m_richEdit->installEventFilter(this);
}

// Return, Enter and Escape are reported as handled here and do not reach the base dialog. Other
// keys and events take the normal way.
bool CDlgPanelMyDataViewTabular::PreTranslateMessage(QWidget* receiver, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            return true;
        }
    }
    return CTWDialog::PreTranslateMessage(receiver, event);
}

// The copy command belongs to the main view and is switched off when the text control loses the
// focus. The event still goes on to the base class, so the control gets its own focus handling.
bool CDlgPanelMyDataViewTabular::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_richEdit && event->type() == QEvent::FocusOut) {
        if (IMainView* view = GetMainView()) {
            view->EnableCopyCommand(false);
        }
    }
    return CTWDialog::eventFilter(watched, event);
}

void CDlgPanelMyDataViewTabular::resizeEvent(QResizeEvent* event)
{
    CTWDialog::resizeEvent(event);
    if (width() >= 1) {
        m_richEdit->setGeometry(rect());
    }
}

void CDlgPanelMyDataViewTabular::OnSelectionChanged()
{
    if (IMainView* view = GetMainView()) {
        view->EnableCopyCommand(m_richEdit->textCursor().hasSelection());
    }
}

// A refused path leaves the one kept before in place, so a later RefreshText would still render
// the earlier log. Callers must look at the result.
uint32_t CDlgPanelMyDataViewTabular::SetLogPath(const QString& path)
{
    if (const uint32_t result = CheckLogPath(path); result != 0) {
        return result;
    }
    m_logPath = path;
    return 0;
}

// Clearing with 0 does not forget the path; a later call with a non-zero flag renders the same log
// again.
uint32_t CDlgPanelMyDataViewTabular::RefreshText(int flag)
{
    if (flag != 0) {
        return RenderLog(m_logPath);
    }
    m_richEdit->clear();
    return 0;
}

int CDlgPanelMyDataViewTabular::ShowText(const QString& text)
{
    if (text.isEmpty()) {
        return 0;
    }
    m_richEdit->clear();
    const QColor colour = ColorRefToQColor(kShortTextColour);
    SetDefaultFormat(kTextFaceId, false, colour);
    m_richEdit->setPlainText(text);
    // Has to follow setPlainText, because it formats the characters that are in the document at
    // that moment.
    FormatWholeText(colour);
    return 1;
}

bool CDlgPanelMyDataViewTabular::HasFocus() const
{
    return m_richEdit->hasFocus();
}

// Cancel and a printer failure both return 0. The separate flag tells them apart, so that only a
// real failure brings up the message box.
int CDlgPanelMyDataViewTabular::Print()
{
    bool failed = false;
    const bool printed = PrintRichEditText(true, *m_richEdit, this, &failed);
    if (failed) {
        GetPromptSink().ShowBox(this, MessageText(kPrintFailedId), kMessageBoxIconError);
    }
    return printed ? 1 : 0;
}

void CDlgPanelMyDataViewTabular::Copy()
{
    m_richEdit->copy();
}

// Every part is padded to two digits, so the stamp is always twelve digits long: day 5, month 3,
// year 2031 at 14:07:09 gives 050331140709. Two logs opened in the same second get the same stem;
// the random ending that WriteTempTextLog adds keeps their files apart.
QString CDlgPanelMyDataViewTabular::TempFileStem(const SYSTEMTIME& t)
{
    return QStringLiteral("Velmoratemplogfile%1%2%3%4%5%6")
        .arg(t.wDay, 2, 10, QChar('0'))
        .arg(t.wMonth, 2, 10, QChar('0'))
        .arg(t.wYear % 100, 2, 10, QChar('0'))
        .arg(t.wHour, 2, 10, QChar('0'))
        .arg(t.wMinute, 2, 10, QChar('0'))
        .arg(t.wSecond, 2, 10, QChar('0'));
}

// An empty path fails at once and leaves the view as it is. A missing file or a failed export
// replaces the view with the error text.
uint32_t CDlgPanelMyDataViewTabular::RenderLog(const QString& path)
{
    if (path.isEmpty()) {
        return kLogViewFailed;
    }
    QString errorText;
    if (!QFileInfo(path).isFile()) {
        errorText = ToQString(LoadMessageText(kLogFileMissingId));
    } else {
        QString tempPath;
        if (WriteTempTextLog(path, tempPath, errorText) == 0) {
            if (StreamTextFile(tempPath)) {
                SetDefaultFormat(kTextFaceId, false, Qt::black);
            }
            // The export is only needed while it is being read. It is removed whether or not it
            // could be loaded, so no log text stays behind in the temporary folder.
            QFile::remove(tempPath);
            return 0;
        }
    }
    ShowError(errorText);
    return kLogViewFailed;
}

// On 0 the file belongs to the caller, which must delete it. On failure nothing is left for the
// caller to remove and errorText holds the reason.
uint32_t CDlgPanelMyDataViewTabular::WriteTempTextLog(const QString& logPath, QString& tempPath,
                                                      QString& errorText)
{
    // Made exclusively under a name nobody can have taken, in a folder only this user can reach.
    QTemporaryFile file(QDir(TemporaryFolder())
                            .filePath(TempFileStem(GetCurrentDisplayTime()) + QStringLiteral("XXXXXX.txt")));
    // The file has to outlive this object, which would otherwise delete it on return, before
    // RenderLog has read it.
    file.setAutoRemove(false);
    if (!file.open()) {
        errorText = file.errorString();
        return kLogViewFailed;
    }
    tempPath = file.fileName();
    // Opening was only needed to create the file and fix its name. It is closed so that the export
    // can write to it by path.
    file.close();
    CWideString exportError;
    const uint32_t result =
        m_device.ExportLogFile(ToWideString(tempPath), ToWideString(logPath), exportError);
    // A log with an empty data section still counts as exported, so it is shown as it is and not
    // as an error.
    if (result == 0 || result == kEmptyDataSection) {
        return 0;
    }
    QFile::remove(tempPath);
    errorText = ToQString(exportError);
    return kLogViewFailed;
}

bool CDlgPanelMyDataViewTabular::StreamTextFile(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        return false;
    }
    QByteArray bytes = file.readAll();
    // The export is UTF-16 with its byte-order mark first.
    if (bytes.size() >= 2) {
        bytes.remove(0, 2);
    }
    m_richEdit->clear();
    // Two bytes make one UTF-16 unit: an 8-byte file loses its 2-byte mark and the other 6 bytes
    // give 3 units. The division drops an odd last byte.
    m_richEdit->setPlainText(
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2));
    return true;
}

void CDlgPanelMyDataViewTabular::ShowError(const QString& errorText)
{
    m_richEdit->clear();
    const QColor red = ColorRefToQColor(MakeColorRef(255, 0, 0));
    SetDefaultFormat(kErrorFaceId, true, red);
    m_richEdit->setPlainText(ToQString(LoadMessageText(kErrorPrefixId)) + errorText);
    FormatWholeText(red);
}

// Sets what the control uses for text without a format of its own: the font through the document,
// the colour through the palette. The typewriter hint asks for a fixed-pitch substitute when the
// named face is not installed, which the columns rely on.
void CDlgPanelMyDataViewTabular::SetDefaultFormat(uint32_t faceTextId, bool bold, const QColor& colour)
{
    QFont font(TextFace(faceTextId), kPointSize);
    font.setStyleHint(QFont::TypeWriter);
    font.setBold(bold);
    m_richEdit->document()->setDefaultFont(font);
    QPalette palette = m_richEdit->palette();
    palette.setColor(QPalette::Text, colour);
    m_richEdit->setPalette(palette);
}

// Takes the font from the document's default, so SetDefaultFormat must have run before it.
void CDlgPanelMyDataViewTabular::FormatWholeText(const QColor& colour)
{
    QTextCharFormat format;
    format.setFont(m_richEdit->document()->defaultFont());
    format.setForeground(colour);
    QTextCursor cursor(m_richEdit->document());
    cursor.select(QTextCursor::Document);
    cursor.mergeCharFormat(format);
}

namespace {

// The text area of the printer's page: the page in whole inches, the text half an inch in from each edge.
QRectF PrintTextArea(const QPrinter& printer)
{
    const double dpiX = printer.logicalDpiX();
    const double dpiY = printer.logicalDpiY();
    // With 600 dots per inch and a printable width of 4958 dots, the page counts as 8 inches or
    // 4800 dots. The text then starts at 300 and is 4200 dots wide.
    const double pageWidth = std::floor(printer.width() / dpiX) * dpiX;
    const double pageHeight = std::floor(printer.height() / dpiY) * dpiY;
    return QRectF(kPrintMarginInches * dpiX, kPrintMarginInches * dpiY, pageWidth - 2 * kPrintMarginInches * dpiX,
                  pageHeight - 2 * kPrintMarginInches * dpiY);
}

} // namespace

// Measures the widest line first, then settles orientation and scale, and only then divides the
// text into pages, because each step depends on the one before.
bool PrintRichEditText(bool showDialog, const QTextEdit& control, QWidget* owner, bool* printerFailed)
{
    bool failed = false;
    // A caller that does not want the flag may pass null; the local stands in, so the code below
    // can write it without checking.
    if (!printerFailed) {
        printerFailed = &failed;
    }
    *printerFailed = false;
    QPrinter printer(QPrinter::HighResolution);
    if (showDialog && !GetPromptSink().ChoosePrinter(owner, printer)) {
        return false;
    }
    printer.setDocName(QCoreApplication::applicationName());
    // The text's own margins are the half inch inside the printable area: the page keeps only the margins
    // that the printer cannot print on.
    printer.setPageMargins(printer.pageLayout().minimumMargins(), printer.pageLayout().units());
    // Every line reaches the paper whole: a report wider than the page turns the page to landscape, and
    // where even that is too narrow the whole text is drawn smaller.
    const std::unique_ptr<QTextDocument> document(control.document()->clone());
    // Lays the copy out in printer dots. Without it the line widths would be in another resolution
    // and could not be compared with the print area.
    document->documentLayout()->setPaintDevice(&printer);
    document->setDocumentMargin(0);
    // A negative width switches wrapping off, so idealWidth gives the width of the longest line.
    document->setTextWidth(-1);
    const double widest = document->idealWidth() + 1;
    if (widest > PrintTextArea(printer).width() &&
        printer.pageLayout().orientation() == QPageLayout::Portrait) {
        printer.setPageOrientation(QPageLayout::Landscape);
    }
    // Asked for again because turning to landscape swaps the page's sides.
    const QRectF text = PrintTextArea(printer);
    // A line of 7500 dots on an area 6000 wide gives 0.8, and an area 3600 high then holds 3600 /
    // 0.8 = 4500 dots of text per page. Narrow text stays at 1.0 and is never enlarged.
    const double scale = std::min(1.0, text.width() / widest);
    // At that scale the page is as wide as the widest line or wider: the lines as laid out unwrapped are
    // the lines of the page, and laying them all out again for a text width would change none.
    const ReportPages pages(*document, text.height() / scale);

    QPainter painter;
    if (!painter.begin(&printer)) {
        *printerFailed = true;
        return false;
    }
    painter.setPen(Qt::black);
    for (int index = 0; index < pages.PageCount(); ++index) {
        // Starting the painter already opened the first page, so a new one is asked for only from
        // the second on.
        if (index > 0 && !printer.newPage()) {
            painter.end();
            *printerFailed = true;
            return false;
        }
        // Saved and restored around each page so that offset and scale do not add up. Moving
        // before scaling keeps the margin at its full half inch.
        painter.save();
        painter.translate(text.left(), text.top());
        painter.scale(scale, scale);
        pages.DrawPage(painter, index);
        painter.restore();
    }
    *printerFailed = !painter.end();
    return !*printerFailed;
}
