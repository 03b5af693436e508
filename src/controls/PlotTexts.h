#pragma once
// The texts of a plot that stay as they are from one replot to the next: the legend's channel names and
// the title. QCustomPlot measures and lays out such a text again at every replot (twice for the layout,
// once more to draw it), which a live graph redrawing every reading pays for each time; these elements
// keep the measure and the laid-out line for the text and font in force and draw the same glyphs at the
// same places. User-interface thread only.

#include "controls/SampledGraph.h"

#include <QFont>
#include <QRect>
#include <QString>
#include <QTextLayout>
#include <qcustomplot.h>

#include <memory>

// One text's measure and laid-out line, made again whenever the text, font or painter change.
class KeptText
{
public:
    // QFontMetrics(font).boundingRect(rect, flags, text), kept for the last rectangle, flags, text and font.
    QRect Bounds(const QFont& font, const QRect& rect, int flags, const QString& text) const;
    // The same with the painter's font metrics, for its device.
    QRect Bounds(const QCPPainter& painter, const QRect& rect, int flags, const QString& text) const;
    // Draws the text as painter.drawText(QRect(corner, ...), Qt::TextDontClip, text) draws it, on one line
    // from the corner; false, with nothing drawn, for the texts and painters it cannot stand in for
    // (several lines, tabs, underlined or struck-out fonts, a right-to-left painter, vector output).
    bool Draw(QCPPainter& painter, const QPoint& corner, const QString& text);

private:
    struct Measure
    {
        QFont font;
        QRect rect;
        int flags = 0;
        QString text;
        int dpi = 0; // of the painter's device; 0 for a font of no device
        QRect bounds;
    };
    QRect Measured(const QFont& font, int dpi, const QRect& rect, int flags, const QString& text) const;
    mutable std::unique_ptr<Measure> m_measure;

    QFont m_layoutFont;
    int m_layoutDpi = 0;
    Qt::LayoutDirection m_layoutDirection = Qt::LeftToRight;
    QString m_layoutText;
    std::unique_ptr<QTextLayout> m_layout;
};

// A channel's entry in the legend: its icon and name as QCustomPlot draws them.
class KeptTextLegendItem : public QCPPlottableLegendItem
{
public:
    KeptTextLegendItem(QCPLegend* legend, SampledGraph* graph)
        : QCPPlottableLegendItem(legend, graph), m_graph(graph)
    {
    }

protected:
    void draw(QCPPainter* painter) override;
    QSize minimumOuterSizeHint() const override;

private:
    QRect NameRect() const { return QRect(0, 0, 0, mParentLegend->iconSize().height()); }

    SampledGraph* m_graph;
    KeptText m_size; // for the layout
    KeptText m_name; // for the drawing
};

// The plot's title, measured once for its text and font (the drawing stays QCustomPlot's).
class KeptTextTitle : public QCPTextElement
{
public:
    KeptTextTitle(QCustomPlot* plot, const QString& text, const QFont& font)
        : QCPTextElement(plot, text, font)
    {
    }

protected:
    QSize minimumOuterSizeHint() const override;
    QSize maximumOuterSizeHint() const override;

private:
    KeptText m_text;
};
