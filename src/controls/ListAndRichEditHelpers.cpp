/*
 * Sets the font height of a sensor list, and prints a rich text view by laying out a copy of its
 * document for the printer and drawing it in strips one page high.
 */
#include "controls/ListAndRichEditHelpers.h"

#include "controls/CDpiTools.h"
#include "controls/CListCtrlEx.h"
#include "controls/IPromptSink.h"
#include "services/ISettings.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>
#include <QTextEdit>

#include <memory>

namespace {

constexpr int kSensorListFontHeight = 14;
constexpr int kLargeSensorListFontHeight = 20;
constexpr double kPrintMarginInches = 0.5;

} // namespace

void SelectSensorListFont(CListCtrlEx& list, ISettings& settings)
{
    const int height =
        settings.GetLargeFontForLogSensorList() != 0 ? kLargeSensorListFontHeight : kSensorListFontHeight;
    list.SetFontHeight(CDpiTools().ScaleY(height));
}

int PrintRichEditContents(bool askPrinter, const QTextEdit& control, QWidget* owner)
{
    QPrinter printer(QPrinter::HighResolution);
    if (askPrinter && !GetPromptSink().ChoosePrinter(owner, printer)) {
        return 0;
    }
    printer.setDocName(QCoreApplication::applicationName());
    // Coordinates then start at the corner of the paper, so the margins are worked out by hand
    // below.
    printer.setFullPage(true);

    QPainter painter;
    if (!painter.begin(&printer)) {
        return 0;
    }
    const double dpiX = printer.logicalDpiX();
    const double dpiY = printer.logicalDpiY();
    const QRect page(0, 0, printer.width(), printer.height());
    // The width gives up two margins, the height only the top one: 5100 x 6600 pixels at 600 dpi
    // leave 4500 x 6300.
    const QRectF text(kPrintMarginInches * dpiX, kPrintMarginInches * dpiY,
                      page.width() - 2 * kPrintMarginInches * dpiX,
                      page.height() - kPrintMarginInches * dpiY);

    // The layout is changed on a clone, so the text on screen keeps its own page size and margin.
    const std::unique_ptr<QTextDocument> document(control.document()->clone());
    document->documentLayout()->setPaintDevice(&printer);
    document->setDocumentMargin(0);
    document->setPageSize(text.size());
    const int pages = document->pageCount();
    for (int pageIndex = 0; pageIndex < pages; ++pageIndex) {
        // Painting begins on the first page, so only later ones ask for a new page.
        if (pageIndex > 0 && !printer.newPage()) {
            painter.end();
            return 0;
        }
        painter.save();
        painter.translate(text.left(), text.top() - pageIndex * text.height());
        const QRectF shown(0, pageIndex * text.height(), text.width(), text.height());
        document->drawContents(&painter, shown);
        painter.restore();
    }
    return painter.end() ? 1 : 0;
}
