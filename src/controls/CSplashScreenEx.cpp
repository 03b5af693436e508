/*
 * Shows a timed splash window whose outline is cut from its picture. Create must come first,
 * because SetBitmap reads the stored style and parent to work out the position, and Show then uses
 * that position and the bitmap size. The timer and, where the style allows it, a key or mouse
 * press end in HideAndDestroy, which closes the window at once or through a fade, and closing
 * deletes the object.
 */
#include "controls/CSplashScreenEx.h"

#include "controls/BitmapResources.h"

#include <QApplication>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>

namespace {
constexpr int kFadeMs = 200;
} // namespace

CSplashScreenEx::CSplashScreenEx()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool),
      m_textFont(QApplication::font())
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Qt need not clear the background first, since paintEvent draws the picture from the top left
    // corner of a window of the same size.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CSplashScreenEx::HideAndDestroy);
}

bool CSplashScreenEx::Create(QWidget* parent, const QString& text, uint32_t timeoutMs, uint32_t style)
{
    m_parent = parent;
    m_text = text;
    m_timeoutMs = timeoutMs;
    m_style = style;
    if (!(style & kDropShadow)) {
        setWindowFlag(Qt::NoDropShadowWindowHint);
    }
    resize(0, 0);
    return true;
}

bool CSplashScreenEx::SetBitmap(int bitmapId, uint16_t red, uint16_t green, uint16_t blue)
{
    const QPixmap bitmap = LoadBitmapResource(bitmapId);
    if (bitmap.isNull()) {
        return false;
    }
    m_bitmap = bitmap;
    m_textRect = QRect(QPoint(0, 0), m_bitmap.size());
    const QSize size = m_bitmap.size();
    // The screen wins when both centring bits are set; with neither, the position stays as it was,
    // at first (0, 0). A 400 pixel picture on a 1920 pixel screen starts (1920 - 400) / 2 = 760
    // pixels from the left edge.
    if (m_style & kCenterOnScreen) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->geometry() : QRect();
        m_position = QPoint(area.left() + (area.width() - size.width()) / 2,
                            area.top() + (area.height() - size.height()) / 2);
    } else if ((m_style & kCenterOnParent) && m_parent) {
        const QRect area = m_parent->frameGeometry();
        m_position = QPoint(area.left() + (area.width() - size.width()) / 2,
                            area.top() + (area.height() - size.height()) / 2);
    }
    // The marker 0xFFFF lies outside the byte range, so 255 stays usable as a colour component.
    if (red != kNoColorKey && green != kNoColorKey && blue != kNoColorKey) {
        setMask(CreateRegionFromBitmap(m_bitmap.toImage(), QColor(red & 0xFF, green & 0xFF, blue & 0xFF)));
    }
    return true;
}

void CSplashScreenEx::Show()
{
    setGeometry(QRect(m_position, m_bitmap.size()));
    // The fade starts before show(), so the window is already at opacity 0 when it first appears.
    if (m_style & kFadeIn) {
        Fade(0.0, 1.0);
    }
    show();
    if (m_timeoutMs) {
        m_timer.start(int(m_timeoutMs));
    }
}

void CSplashScreenEx::Fade(double from, double to)
{
    auto* animation = new QPropertyAnimation(this, "windowOpacity", this);
    animation->setDuration(kFadeMs);
    animation->setStartValue(from);
    animation->setEndValue(to);
    // The exact comparison works because HideAndDestroy passes the literal 0.0; only a fade down
    // to it closes the window.
    if (to == 0.0) {
        connect(animation, &QPropertyAnimation::finished, this, &QWidget::close);
    }
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void CSplashScreenEx::HideAndDestroy()
{
    // A key press during the fade-out, for example, must not start a second fade.
    if (m_closing) {
        return;
    }
    m_closing = true;
    m_timer.stop();
    if (m_style & kFadeOut) {
        // Starting from the current opacity avoids a jump when the splash is dismissed halfway
        // through its fade-in.
        Fade(windowOpacity(), 0.0);
    } else {
        close();
    }
}

void CSplashScreenEx::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_bitmap);
    painter.setFont(m_textFont);
    painter.setPen(m_textColor);
    painter.drawText(m_textRect, m_textFlags, m_text);
}

void CSplashScreenEx::keyPressEvent(QKeyEvent* event)
{
    if (m_style & kHideOnInput) {
        HideAndDestroy();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CSplashScreenEx::mousePressEvent(QMouseEvent* event)
{
    if (m_style & kHideOnInput) {
        HideAndDestroy();
        return;
    }
    QWidget::mousePressEvent(event);
}

QRegion CSplashScreenEx::CreateRegionFromBitmap(const QImage& image, const QColor& key)
{
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    // The mask drops the alpha byte, so only red, green and blue are compared.
    const QRgb keyRgb = key.rgb() & RGB_MASK;
    QRegion region;
    for (int y = pixels.height() - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        int x = 0;
        while (x < pixels.width()) {
            while (x < pixels.width() && (line[x] & RGB_MASK) == keyRgb) {
                ++x;
            }
            // With K for a key pixel, the row K K A A K B yields the runs (2, width 2) and (5,
            // width 1). Key pixels at the end of a row leave start equal to x, and nothing is
            // added.
            const int start = x;
            while (x < pixels.width() && (line[x] & RGB_MASK) != keyRgb) {
                ++x;
            }
            if (x > start) {
                region += QRect(start, y, x - start, 1);
            }
        }
    }
    return region;
}
