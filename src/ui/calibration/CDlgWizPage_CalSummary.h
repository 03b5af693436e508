#pragma once
// The last page of every calibration wizard: the report the engine built after the commit, offered for
// saving as a TIFF image each time the page is shown, saved again or printed on request. Finish is the
// only way out; Next, Back and Cancel are off, the calibration being already committed.

#include "services/CalReport_s.h"
#include "ui/calibration/CDlgWizPage_CalBase.h"

class CCalData;
class QPainter;
class QPlainTextEdit;
class QPushButton;

class CDlgWizPage_CalSummary : public CDlgWizPage_CalBase
{
    Q_OBJECT

public:
    static constexpr int kReportView = 2152;
    static constexpr int kSaveButton = 2149;
    static constexpr int kPrintButton = 2150;
    static constexpr int kNoteButton = 2151;
    static constexpr int kReportBackground = 567;
    static constexpr int kImageWidth = 1275;  // 8.5 inches at 150 dpi
    static constexpr int kImageHeight = 1650; // 11 inches
    static constexpr int kImageDpi = 150;
    static constexpr uint32_t kUnableToWriteText = 307; // "Unable to write in file."

    CDlgWizPage_CalSummary(CDlgWizFrame_Cal& frame, CCalData& engine, int backgroundBitmap);

    bool OnSetActive(int direction) override;

    // The report as the view shows it, lines ended by CR LF.
    static QString ReportText(const CalReport_s& report);
    const QString& ShownText() const { return m_text; }
    // Draws the report on a page or image; dpi 0 takes the device's own.
    bool DrawReport(QPainter& painter, int dpiOverride);
    // The report as a 1275 x 1650 24-bit image at 150 dpi, as TIFF, replacing the file only when whole;
    // false (and the box 307) when it cannot be written.
    bool SaveReportImage(const QString& path);
    void OnSaveAs();
    void OnPrint();

protected:
    void OnNewReading() override {}
    void OnCalError() override {}

private:
    void FillReportText();

    CCalData& m_engine;
    CalReport_s m_report;
    QString m_text;
    QPlainTextEdit* m_view = nullptr;
};
