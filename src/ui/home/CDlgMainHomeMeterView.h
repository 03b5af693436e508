#pragma once
// The Home panel's meter view: one large meter per record of the current reading (value in big bold
// digits, parameter and unit beneath) in a grid that fills the view, the reading's time at the top
// left; grey while no polling runs. It prints its readings and saves them as a text file.

#include "ui/home/CDlgMainHomeViewBase.h"

#include <QFont>
#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

class QPainter;

class CDlgMainHomeMeterView : public CDlgMainHomeViewBase
{
    Q_OBJECT

public:
    static constexpr unsigned kPollingTextColour = 0x000000; // COLORREF
    static constexpr unsigned kStaleTextColour = 0xC0C0C0;
    static constexpr int kLargestValueHeight = 100;
    static constexpr int kSmallestValueHeight = 16;

    CDlgMainHomeMeterView(IHomeViewHost& host, QWidget* parent = nullptr);

    // Takes the reading as the current one and shows all its records; 0 for a reading without any.
    int ShowReading(CSensorReadingForAnInstance* reading) override;
    // Shows the current reading's records of the shown parameters, in the display settings' order.
    void Refresh();
    // True when printed or cancelled, false when printing failed.
    bool PrintReadings();
    // True when saved or cancelled, false when the file could not be written.
    bool SaveReadings();

    // Three lines per record: value, caption, date and time.
    const QStringList& GetTextLines() const { return m_lines; }
    QString GetTimeTitle() const;
    // The value font's pixel height that the last layout chose.
    int GetValueFontHeight() const { return m_valueHeight; }
    // The text file's contents (UTF-8, CR LF).
    QByteArray TextFileContents() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Rebuild(const std::vector<SensorReading_s>& records);
    // Shrinks the fonts until every meter fits the cell (never below the smallest value height).
    void FitFonts(const QSize& cell);
    std::vector<QString> PrintedLines() const;

    std::vector<SensorReading_s> m_records;
    QStringList m_lines;
    QFont m_valueFont;
    QFont m_captionFont;
    int m_valueHeight = kLargestValueHeight;
};
