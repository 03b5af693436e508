#pragma once
// A level shown as a row of coloured segments over a patterned background: the unfilled segments first,
// the filled ones at the right-hand end. A position outside the range counts as its nearest end; an
// empty range shows every segment unfilled.

#include <QColor>
#include <QPixmap>
#include <QWidget>

class CStaticProgressBarEx : public QWidget
{
    Q_OBJECT

public:
    explicit CStaticProgressBarEx(QWidget* parent = nullptr);

    void SetRange(int minimum, int maximum);
    void SetPos(int position);
    void SetColors(const QColor& unfilled, const QColor& filled);
    void SetSegmentCount(int count);
    void SetBackgroundBitmap(const QPixmap& pattern);
    void SetToolTipText(const QString& text, bool activate);
    // Segment width and height from the bar rectangle.
    void RecalcLayout();

    // The number of filled segments for a position of the range.
    static int FilledSegments(int position, int minimum, int maximum, int segments);

protected:
    virtual void FillBar(QPainter& painter, const QRect& rect);
    virtual void DrawFrame(QPainter& painter, const QRect& rect, const QColor& color);
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void DrawSegments(QPainter& painter);

    int m_segments = 10;
    int m_position = 0;
    int m_minimum = 0;
    int m_maximum = 100;
    QRect m_barRect;
    int m_gap = 1;
    double m_segmentHeight = 0;
    double m_segmentWidth = 0;
    QColor m_unfilled{0, 255, 0};
    QColor m_filled{255, 0, 0};
    QPixmap m_background;
};
