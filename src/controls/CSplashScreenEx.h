#pragma once
// The start-up splash: a frameless top-most window showing a picture shaped by a colour key, with an
// optional text over it, faded in and out on its window opacity and closed by a timer (or by the first
// key or mouse press). Made on the heap; it deletes itself once closed.

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <cstdint>

class QPropertyAnimation;

class CSplashScreenEx : public QWidget
{
    Q_OBJECT

public:
    enum Style : uint32_t
    {
        kFadeIn = 1,
        kFadeOut = 2,
        kDropShadow = 4, // the window system's own shadow, where it draws one
        kCenterOnScreen = 8,
        kCenterOnParent = 16,
        kHideOnInput = 32,
    };
    static constexpr uint16_t kNoColorKey = 0xFFFF;

    CSplashScreenEx();

    // Stores the parent to centre on, the text, the time-out (0: no timer) and the style bits.
    bool Create(QWidget* parent, const QString& text, uint32_t timeoutMs, uint32_t style);
    // The picture and its position; 0xFFFF in any of red, green, blue means no colour key. FALSE when
    // the bitmap does not load.
    bool SetBitmap(int bitmapId, uint16_t red, uint16_t green, uint16_t blue);
    void Show();

    // Every run of pixels other than the key, row by row; empty for a picture that is all key.
    static QRegion CreateRegionFromBitmap(const QImage& image, const QColor& key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void HideAndDestroy();
    void Fade(double from, double to);

    QPointer<QWidget> m_parent;
    QPixmap m_bitmap;
    QFont m_textFont;
    uint32_t m_style = 0;
    uint32_t m_timeoutMs = 2000;
    QString m_text;
    QRect m_textRect;
    int m_textFlags = Qt::AlignCenter | Qt::TextWordWrap;
    QColor m_textColor{0, 0, 0};
    QPoint m_position;
    QTimer m_timer;
    bool m_closing = false;
};
