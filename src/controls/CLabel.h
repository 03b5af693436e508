#pragma once
// The static text of every panel and dialog: paints its own text in a chosen colour and font over a
// solid or gradient background or over its parent's, with optional border, border pen, rotation, a
// second copy of the text one pixel off, blinking, and web or mail links. "\r\n" is one line break.
// Setters return the label, so calls can be chained.

#include <QLabel>
#include <QPen>
#include <QTimer>

#include <cstdint>
#include <optional>

class QUrl;

class CLabel : public QLabel
{
    Q_OBJECT

public:
    // The text layout of the static control the label stands for.
    enum StaticStyle : uint32_t
    {
        kStaticLeft = 0x0,
        kStaticCenter = 0x1,
        kStaticRight = 0x2,
        kStaticLeftNoWordWrap = 0xC,
        kStaticCenterImage = 0x200,
    };
    enum LinkKind
    {
        kNoLink = 0,
        kWebLink = 1,
        kMailLink = 2,
    };
    // What a notifying label reports to its owner for a click.
    static constexpr int kClickNotification = 0x8200;

    explicit CLabel(QWidget* parent = nullptr);

    CLabel& SetBorderPen(const QColor& color, int width, int penStyle);
    // Gradient mode 0 paints the colour; any other mode a gradient from it to the end colour.
    CLabel& SetBkColor(const QColor& color, const QColor& endColor = QColor(0, 0, 0), int gradientMode = 0);
    CLabel& SetTextColor(const QColor& color);
    CLabel& SetText(const QString& text);
    CLabel& SetFontBold(bool bold);
    CLabel& SetFontName(const QString& face);
    CLabel& SetFontUnderline(bool underline);
    CLabel& SetFontItalic(bool italic);
    CLabel& SetFontSize(int points);
    CLabel& SetSunken(bool sunken);
    CLabel& SetBorder(bool border);
    CLabel& SetTransparent(bool transparent);
    CLabel& FlashText(bool on);
    CLabel& FlashBackground(bool on);
    CLabel& SetLink(bool on, bool notify);
    CLabel& SetLinkCursor(const QCursor& cursor);
    // The second text and its direction: FALSE one pixel up and left, TRUE down and right.
    CLabel& SetDrawFlags(bool secondText, bool downRight);
    CLabel& SetRotation(int degrees, bool rotated);
    CLabel& SetSecondColor(const QColor& color);
    CLabel& SetLogFont(const QFont& font);
    CLabel& SetMailLink(bool on, bool notify);
    CLabel& SetLinkUrl(const QString& url);
    CLabel& SetStaticStyle(uint32_t style);

    // Repaints the control at once and its parent under it.
    static void RedrawWithParent(QWidget* control);
    // Fills the rectangle with at most `bands` vertical bands from start toward end; integer steps, so
    // the last band is not exactly the end colour.
    static void DrawGradientFill(QPainter& painter, const QRect& rect, const QColor& start, const QColor& end,
                                 int bands);
    // The address a link may open: an http or https URL for a web link, "mailto:" and a plain address for
    // a mail link; nothing for any other target.
    static std::optional<QUrl> LinkTarget(int kind, const QString& url, const QString& text);

    // The font, the QPainter::drawText flags and the text the label draws.
    QFont CurrentFont() const;
    int TextFlags(const QString& text) const;
    QString DrawnText() const;

signals:
    // A click on a label with notify on: (control id, kClickNotification).
    void Notified(int controlId, int code);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString TextWithoutLeadingTabs() const;
    CLabel& Redrawn();
    CLabel& SetLinkKind(int kind, bool on, bool notify);
    template <typename Change> CLabel& ChangeFont(Change change)
    {
        QFont changed = CurrentFont();
        change(changed);
        m_font = changed;
        return Redrawn();
    }
    void UpdateFrame();
    void StartBlinking(int mode);

    // Until set, the palette's window text colour, so a change of system colours shows at once.
    std::optional<QColor> m_textColor;
    QColor m_secondColor{255, 255, 255};
    std::optional<QColor> m_backgroundBrush;
    // Until a font setter runs, the label follows its own widget font.
    std::optional<QFont> m_font;
    bool m_blinkPhase = false;
    QTimer m_blinkTimer;
    int m_linkKind = kNoLink;
    bool m_transparent = false;
    bool m_secondText = false;
    bool m_notify = false;
    bool m_rotated = false;
    int m_blinkMode = 0;
    bool m_secondDownRight = false;
    int m_gradientMode = 0;
    QColor m_gradientEnd{0, 0, 0};
    QColor m_backgroundColor{0, 0, 0};
    QString m_linkUrl;
    std::optional<QPen> m_borderPen;
    int m_rotation = 0;
    bool m_sunken = false;
    bool m_border = false;
    uint32_t m_staticStyle = kStaticLeft;
};
