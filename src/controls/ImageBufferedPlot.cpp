#include "controls/ImageBufferedPlot.h"

namespace {

// A layer's buffer as an image of the device pixels, in the premultiplied format a pixmap takes when it is
// filled with a colour that is not opaque.
class ImagePaintBuffer : public QCPAbstractPaintBuffer
{
public:
    ImagePaintBuffer(const QSize& size, double devicePixelRatio)
        : QCPAbstractPaintBuffer(size, devicePixelRatio)
    {
        ImagePaintBuffer::reallocateBuffer();
    }

    QCPPainter* startPainting() override
    {
        auto* painter = new QCPPainter(&m_image);
        painter->setRenderHint(QPainter::LosslessImageRendering);
        return painter;
    }
    void draw(QCPPainter* painter) const override
    {
        if (painter && painter->isActive()) {
            painter->drawImage(0, 0, m_image);
        }
    }
    void clear(const QColor& colour) override { m_image.fill(colour); }

protected:
    void reallocateBuffer() override
    {
        setInvalidated();
        m_image = QImage(mSize * mDevicePixelRatio, QImage::Format_ARGB32_Premultiplied);
        m_image.setDevicePixelRatio(mDevicePixelRatio);
    }

private:
    QImage m_image;
};

} // namespace

ImageBufferedPlot::ImageBufferedPlot(QWidget* parent) : QCustomPlot(parent)
{
    connect(this, &QCustomPlot::afterLayout, this, &ImageBufferedPlot::UseImageBuffers);
}

void ImageBufferedPlot::UseImageBuffers()
{
    // QCustomPlot's rule: one buffer for the layers up to the first buffered one, one for each buffered
    // layer, and one for the logical layers after a buffered one.
    qsizetype needed = 1;
    for (int i = 0; i < layerCount(); ++i) {
        if (layer(i)->mode() == QCPLayer::lmBuffered) {
            ++needed;
            if (i + 1 < layerCount() && layer(i + 1)->mode() == QCPLayer::lmLogical) {
                ++needed;
            }
        }
    }
    for (qsizetype i = 0; i < needed; ++i) {
        if (i < mPaintBuffers.size() && dynamic_cast<ImagePaintBuffer*>(mPaintBuffers[i].data())) {
            continue;
        }
        QSharedPointer<QCPAbstractPaintBuffer> buffer(
            new ImagePaintBuffer(viewport().size(), mBufferDevicePixelRatio));
        if (i < mPaintBuffers.size()) {
            mPaintBuffers[i] = buffer;
        } else {
            mPaintBuffers.append(buffer);
        }
    }
}
