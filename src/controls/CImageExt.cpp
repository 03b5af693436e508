/*
 * Loads a bitmap, sizes the control to it by the screen factors and paints it with its labels on
 * top. The pixmap is stored unscaled and stretched to the control's current size at each paint.
 * Labels are held in control pixels and drawn in the order they were added, so later ones lie over
 * earlier ones. Changing labels, key colour or transparency does not itself cause a repaint; the
 * caller asks for one with Redraw.
 */
#include "controls/CImageExt.h"

#include "controls/BitmapResources.h"
#include "controls/CDpiTools.h"
#include "controls/WidgetTexts.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>

CImageExt::CImageExt(QWidget* parent) : QWidget(parent) {}

bool CImageExt::SetBitmapResource(int bitmapId)
{
    const QPixmap loaded = LoadBitmapResource(bitmapId);
    if (!loaded.isNull()) {
        m_image = loaded;
    }
    ResizeToImage();
    return !loaded.isNull();
}

void CImageExt::ResizeToImage()
{
    if (m_image.isNull()) {
        return;
    }
    // Starts from the stored bitmap's size, not the control's, so repeated calls do not scale
    // twice.
    resize(CDpiTools().ScaleSize(m_image.size()));
    update();
}

int CImageExt::AddLabel(const CImageLabel& label)
{
    m_labels.push_back(label);
    return int(m_labels.size()) - 1;
}

// The font is left as given; only position and width follow the screen.
int CImageExt::AddLabelScaled(const CImageLabel& label)
{
    const CDpiTools dpi;
    CImageLabel scaled = label;
    scaled.m_x = dpi.ScaleX(label.m_x);
    scaled.m_y = dpi.ScaleY(label.m_y);
    scaled.m_width = dpi.ScaleX(label.m_width);
    return AddLabel(scaled);
}

void CImageExt::RemoveAllLabels()
{
    m_labels.clear();
}

void CImageExt::SetToolTip(const QString& text, bool activate)
{
    if (!text.isEmpty()) {
        setToolTip(activate ? text : QString());
    }
}

void CImageExt::Redraw()
{
    repaint();
}

void CImageExt::RedrawParentArea()
{
    RedrawControlInParent(this);
}

void CImageExt::paintEvent(QPaintEvent*)
{
    if (m_image.isNull()) {
        return;
    }
    QImage picture(size(), QImage::Format_ARGB32);
    // Transparent parts of the bitmap take the key colour here, so they are keyed out along with
    // the rest when m_transparent is on.
    picture.fill(m_key);
    {
        // This painter lives in its own block so that it has finished before the pixels are read
        // and changed below.
        QPainter scaler(&picture);
        scaler.drawPixmap(rect(), m_image); // no smoothing: key pixels stay exact
    }
    if (m_transparent) {
        const QRgb key = m_key.rgb() & RGB_MASK;
        for (int y = 0; y < picture.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x) {
                if ((line[x] & RGB_MASK) == key) {
                    // Zero also clears the alpha, which makes the pixel fully transparent.
                    line[x] = 0;
                }
            }
        }
    }
    QPainter painter(this);
    painter.drawImage(0, 0, picture);
    DrawLabels(painter);
}

void CImageExt::DrawLabels(QPainter& painter) const
{
    const QRect client = rect();
    for (const CImageLabel& label : m_labels) {
        // A label whose anchor lies outside the control is left out whole, which also keeps the
        // box height below at 1 or more.
        if (!client.contains(label.m_x, label.m_y)) {
            continue;
        }
        // A box narrower than the label's longest word grows to it, anchored alike and kept inside the
        // picture, so that a word in a longer language is never cut.
        static const QRegularExpression kBlanks(QStringLiteral("\\s+"));
        const QFontMetrics metrics(label.m_font);
        int width = label.m_width;
        for (const QString& word : label.m_text.split(kBlanks, Qt::SkipEmptyParts)) {
            width = std::max(width, metrics.horizontalAdvance(word) + 1);
        }
        // Centred is the fallback for other alignment values. With x = 100 and width 40 the box
        // starts at 80 centred, at 100 for left and at 60 for right.
        int left = label.m_x - width / 2;
        if (label.m_alignment == CImageLabel::kAlignLeft) {
            left = label.m_x;
        } else if (label.m_alignment == CImageLabel::kAlignRight) {
            left = label.m_x - width;
        }
        if (width > label.m_width) {
            // In a control 200 wide, a centred label at x = 190 that grew to 60 would start at 160
            // and is moved to 140. The inner max keeps the upper limit from falling below the
            // lower one, which std::clamp requires; a box wider than the control starts at its
            // left edge.
            left = std::clamp(left, client.left(), std::max(client.left(), client.right() + 1 - width));
        }
        const QRect box(left, label.m_y, width, client.bottom() + 1 - label.m_y);
        painter.setFont(label.m_font);
        painter.setPen(label.m_color);
        painter.setBackgroundMode(label.m_opaqueBackground ? Qt::OpaqueMode : Qt::TransparentMode);
        // The alignment has only placed the box; the lines inside it are centred in each case.
        painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, label.m_text);
    }
}
