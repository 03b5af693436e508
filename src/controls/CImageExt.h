#pragma once
// A picture control: a bitmap resource scaled to the screen's dpi, optionally with one colour keyed out
// so that the parent shows through (an exact match only, scaled without smoothing so that key pixels
// stay exact), with text labels drawn over it and an optional tooltip.

#include "controls/CImageLabel.h"

#include <QPixmap>
#include <QWidget>

#include <vector>

class CImageExt : public QWidget
{
    Q_OBJECT

public:
    explicit CImageExt(QWidget* parent = nullptr);

    // Replaces the picture and resizes the control to it; FALSE (the previous picture kept, resized
    // anew) when the bitmap does not load.
    bool SetBitmapResource(int bitmapId);
    void SetTransparentColor(const QColor& key) { m_key = key; }
    void SetTransparent(bool transparent) { m_transparent = transparent; }

    int AddLabel(const CImageLabel& label);
    // Scales x, y and width by the screen factors first.
    int AddLabelScaled(const CImageLabel& label);
    void RemoveAllLabels();
    const std::vector<CImageLabel>& GetLabels() const { return m_labels; }

    // Nothing for an empty text.
    void SetToolTip(const QString& text, bool activate);
    void Redraw();
    void RedrawParentArea();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ResizeToImage();
    void DrawLabels(QPainter& painter) const;

    QPixmap m_image;
    QColor m_key{0, 0, 255};
    bool m_transparent = false;
    std::vector<CImageLabel> m_labels;
};
