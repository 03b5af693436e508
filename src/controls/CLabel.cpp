/*
 * Draws a text with an optional colour or gradient behind it, a second copy, rotation, border and
 * blinking, and reacts to clicks with a notification or by opening a link. The setters store state
 * and return the label so that calls can be chained; those that need a new picture end in Redrawn,
 * which first hands a chosen font to the widget. paintEvent builds the picture from that state,
 * from the background up to the frame. One timer drives the blinking by flipping m_blinkPhase and
 * redrawing.
 */
#include "controls/CLabel.h"

#include "controls/ControlIds.h"
#include "controls/WidgetTexts.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace {

constexpr int kBlinkIntervalMs = 500;
constexpr int kGradientBands = 100;
constexpr int kMaxFaceNameLength = 31;
// The low five bits of a style are one number naming the text type, so they are compared as a
// whole, not tested bit by bit.
constexpr uint32_t kStaticTypeMask = 0x1F;

Qt::PenStyle PenStyleOf(int penStyle)
{
    switch (penStyle) {
    case 1:
        return Qt::DashLine;
    case 2:
        return Qt::DotLine;
    case 3:
        return Qt::DashDotLine;
    case 4:
        return Qt::DashDotDotLine;
    case 5:
        return Qt::NoPen;
    // Zero and unknown numbers give a solid line.
    default:
        return Qt::SolidLine;
    }
}

} // namespace

CLabel::CLabel(QWidget* parent) : QLabel(parent)
{
    // Connected once here; the flash methods only start and stop the timer. One full blink takes
    // two ticks, a second in all.
    connect(&m_blinkTimer, &QTimer::timeout, this, [this] {
        m_blinkPhase = !m_blinkPhase;
        RedrawWithParent(this);
    });
}

void CLabel::RedrawWithParent(QWidget* control)
{
    if (control) {
        control->repaint();
        RedrawControlInParent(control);
    }
}

QFont CLabel::CurrentFont() const
{
    // Until a font setter has been used, the widget's own font applies.
    return m_font.value_or(font());
}

CLabel& CLabel::Redrawn()
{
    // The widget takes the font a font setter chose, so the size hints a layout asks for measure the
    // text as it is drawn.
    if (m_font && font() != *m_font) {
        setFont(*m_font);
    }
    RedrawWithParent(this);
    return *this;
}

CLabel& CLabel::SetBorderPen(const QColor& color, int width, int penStyle)
{
    m_borderPen = QPen(color, width, PenStyleOf(penStyle));
    return Redrawn();
}

CLabel& CLabel::SetBkColor(const QColor& color, const QColor& endColor, int gradientMode)
{
    m_backgroundColor = color;
    m_gradientEnd = endColor;
    m_gradientMode = gradientMode;
    // The brush exists only for a plain background. In a gradient mode it stays empty, and
    // paintEvent works from the two colours instead.
    m_backgroundBrush.reset();
    if (gradientMode == 0) {
        m_backgroundBrush = color;
    }
    return Redrawn();
}

CLabel& CLabel::SetTextColor(const QColor& color)
{
    m_textColor = color;
    return Redrawn();
}

CLabel& CLabel::SetText(const QString& text)
{
    setText(text);
    return Redrawn();
}

CLabel& CLabel::SetFontBold(bool bold)
{
    return ChangeFont([&](QFont& changed) { changed.setWeight(bold ? QFont::Bold : QFont::Normal); });
}

CLabel& CLabel::SetFontName(const QString& face)
{
    return ChangeFont([&](QFont& changed) { changed.setFamily(face.left(kMaxFaceNameLength)); });
}

CLabel& CLabel::SetFontUnderline(bool underline)
{
    return ChangeFont([&](QFont& changed) { changed.setUnderline(underline); });
}

CLabel& CLabel::SetFontItalic(bool italic)
{
    return ChangeFont([&](QFont& changed) { changed.setItalic(italic); });
}

CLabel& CLabel::SetFontSize(int points)
{
    return ChangeFont([&](QFont& changed) { changed.setPointSize(points); });
}

// Border wins over sunken. Both flags are kept, so switching the border off brings a sunken frame
// back if that was set.
void CLabel::UpdateFrame()
{
    if (m_border) {
        setFrameStyle(QFrame::Box | QFrame::Plain);
    } else if (m_sunken) {
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
    } else {
        setFrameStyle(QFrame::NoFrame);
    }
}

CLabel& CLabel::SetSunken(bool sunken)
{
    m_sunken = sunken;
    UpdateFrame();
    return *this;
}

CLabel& CLabel::SetBorder(bool border)
{
    m_border = border;
    UpdateFrame();
    return *this;
}

CLabel& CLabel::SetTransparent(bool transparent)
{
    m_transparent = transparent;
    SetTransparentStyle(this, true);
    return Redrawn();
}

void CLabel::StartBlinking(int mode)
{
    m_blinkPhase = false;
    m_blinkMode = mode;
    m_blinkTimer.start(kBlinkIntervalMs);
}

CLabel& CLabel::FlashText(bool on)
{
    // Stopping first means that a repeated call begins a fresh interval.
    m_blinkTimer.stop();
    if (on) {
        StartBlinking(1);
    } else {
        // Mode 0 makes paintEvent use the text's own colour again; otherwise a blink stopped in
        // its hidden phase would leave the text in the background colour.
        m_blinkMode = 0;
    }
    return *this;
}

CLabel& CLabel::FlashBackground(bool on)
{
    m_blinkTimer.stop();
    if (on) {
        StartBlinking(2);
    }
    return *this;
}

CLabel& CLabel::SetLinkKind(int kind, bool on, bool notify)
{
    // Switching off clears the link whatever its kind, so SetLink(false, ...) ends a mail link
    // too.
    m_linkKind = on ? kind : kNoLink;
    m_notify = notify;
    return *this;
}

CLabel& CLabel::SetLink(bool on, bool notify)
{
    return SetLinkKind(kWebLink, on, notify);
}

CLabel& CLabel::SetMailLink(bool on, bool notify)
{
    return SetLinkKind(kMailLink, on, notify);
}

CLabel& CLabel::SetLinkCursor(const QCursor& cursor)
{
    setCursor(cursor);
    return *this;
}

CLabel& CLabel::SetDrawFlags(bool secondText, bool downRight)
{
    m_secondText = secondText;
    m_secondDownRight = downRight;
    return Redrawn();
}

CLabel& CLabel::SetRotation(int degrees, bool rotated)
{
    m_rotation = degrees;
    m_rotated = rotated;
    return Redrawn();
}

CLabel& CLabel::SetSecondColor(const QColor& color)
{
    m_secondColor = color;
    return Redrawn();
}

CLabel& CLabel::SetLogFont(const QFont& font)
{
    m_font = font;
    return Redrawn();
}

// The drawing does not use the address, so no redraw is needed.
CLabel& CLabel::SetLinkUrl(const QString& url)
{
    m_linkUrl = url;
    return *this;
}

CLabel& CLabel::SetStaticStyle(uint32_t style)
{
    m_staticStyle = style;
    return Redrawn();
}

void CLabel::DrawGradientFill(QPainter& painter, const QRect& rect, const QColor& start, const QColor& end,
                              int bands)
{
    const int width = rect.width();
    // There are never more bands than pixels, so each is at least one pixel wide. An empty
    // rectangle or a band count below 1 ends here, before the divisions by n.
    const int n = std::min(bands, width);
    if (n < 1) {
        return;
    }
    // Colours are carried in 1/256 steps so that small differences add up over the bands. From red
    // 0 to 255 in 100 bands the step is 65280 / 100 = 652; the eleventh band has 6520 / 256 = 25
    // and the last 64548 / 256 = 252. Rounding towards zero keeps a channel from passing its end
    // value.
    int red = start.red() * 256;
    int green = start.green() * 256;
    int blue = start.blue() * 256;
    const int redStep = (end.red() - start.red()) * 256 / n;
    const int greenStep = (end.green() - start.green()) * 256 / n;
    const int blueStep = (end.blue() - start.blue()) * 256 / n;
    const int bandWidth = width / n;
    int left = rect.left();
    const int right = rect.left() + width;
    for (int i = 0; i < n; ++i) {
        // The last band takes what the division left over: a width of 250 in 100 bands gives 2
        // pixels each, and the last runs from 198 to 250.
        const int bandRight = i == n - 1 ? right : left + bandWidth;
        painter.fillRect(QRect(left, rect.top(), bandRight - left, rect.height()),
                         QColor(red / 256, green / 256, blue / 256));
        red += redStep;
        green += greenStep;
        blue += blueStep;
        left = bandRight;
    }
}

// Expects the text with its original line ends, because with the centre-image style "\r\n" decides
// between lines starting at the top and a single line centred both ways. That style is tested
// first and overrides the text type.
int CLabel::TextFlags(const QString& text) const
{
    int flags = Qt::AlignTop;
    if (m_staticStyle & kStaticCenterImage) {
        return text.contains(QStringLiteral("\r\n")) ? int(Qt::AlignHCenter | Qt::AlignTop)
                                                     : int(Qt::AlignCenter | Qt::TextSingleLine);
    }
    switch (m_staticStyle & kStaticTypeMask) {
    case kStaticCenter:
        flags |= Qt::TextWordWrap | Qt::AlignHCenter;
        break;
    case kStaticRight:
        flags |= Qt::TextWordWrap | Qt::AlignRight;
        break;
    case kStaticLeftNoWordWrap:
        flags |= Qt::AlignLeft;
        break;
    default:
        flags |= Qt::TextWordWrap | Qt::AlignLeft;
        break;
    }
    if (text.contains(QLatin1Char('\t'))) {
        flags |= Qt::TextExpandTabs;
    }
    return flags;
}

QString CLabel::TextWithoutLeadingTabs() const
{
    // Tabs a text begins with (some translated tables carry them) would push a short text out of
    // its label; they are left out.
    QString shown = text();
    while (shown.startsWith(QLatin1Char('\t'))) {
        shown.remove(0, 1);
    }
    return shown;
}

QString CLabel::DrawnText() const
{
    QString shown = TextWithoutLeadingTabs();
    // The flags are taken before the line ends are replaced; afterwards TextFlags would no longer
    // find "\r\n" and would treat several lines as one.
    const bool wrapped = TextFlags(shown) & Qt::TextWordWrap;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return wrapped ? KeepLastWordsTogether(shown) : shown;
}

void CLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The contents rectangle leaves out the frame, which is drawn last.
    QRect client = contentsRect();
    if (!m_transparent) {
        if (m_gradientMode == 0) {
            painter.fillRect(client,
                             m_backgroundBrush ? *m_backgroundBrush : palette().color(QPalette::Window));
        } else {
            DrawGradientFill(painter, client, m_backgroundColor, m_gradientEnd, kGradientBands);
        }
    }
    QColor textColor = m_textColor.value_or(palette().color(QPalette::WindowText));
    // Text blinking hides the text by drawing it in the plain background colour, or in black when
    // there is no brush.
    if (m_blinkMode == 1 && !m_blinkPhase) {
        textColor = m_backgroundBrush ? *m_backgroundBrush : QColor(0, 0, 0);
    }
    painter.setFont(CurrentFont());
    painter.setPen(textColor);
    // Taken from the text before DrawnText changes its line ends, so that these flags agree with
    // the ones DrawnText used to decide on wrapping.
    const int flags = TextFlags(TextWithoutLeadingTabs());
    const QString shown = DrawnText();
    if (m_rotated) {
        painter.save();
        painter.translate(client.center());
        // QPainter turns clockwise for positive angles; the minus sign makes a positive rotation
        // run counterclockwise.
        painter.rotate(-m_rotation);
        const int width = painter.fontMetrics().horizontalAdvance(shown);
        // The origin is now the centre of the label, so starting half the text's width to the left
        // centres it. The alignment and wrapping flags play no part in this branch.
        painter.drawText(QPoint(-width / 2, 0), shown);
        painter.restore();
    } else {
        painter.drawText(client, flags, shown);
        if (m_secondText) {
            painter.setPen(m_secondColor);
            // The second copy is drawn over the first, one pixel down and right or up and left.
            client.translate(m_secondDownRight ? QPoint(1, 1) : QPoint(-1, -1));
            painter.drawText(client, flags, shown);
        }
    }
    if (m_borderPen) {
        painter.setPen(*m_borderPen);
        painter.setBrush(Qt::NoBrush);
        // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle's size,
        // hence the reduction by 1.
        painter.drawRect(client.adjusted(0, 0, -1, -1));
    }
    drawFrame(&painter);
}

// Decides what a click may open; no value means nothing is opened. A web link uses the label's
// text when no address was set, and needs an http or https scheme and a host, so a bare host name
// gives nothing. A mail link looks at the text only and ignores url.
std::optional<QUrl> CLabel::LinkTarget(int kind, const QString& url, const QString& text)
{
    if (kind == kWebLink) {
        const QUrl web(url.isEmpty() ? text : url, QUrl::StrictMode);
        const QString scheme = web.scheme().toLower();
        if (web.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
            !web.host().isEmpty()) {
            return web;
        }
        return std::nullopt;
    }
    if (kind == kMailLink) {
        // A plain address only: no query (subject, body, attachments) and no second recipient.
        static const QRegularExpression address(QStringLiteral("^[A-Za-z0-9._+\\-]+@[A-Za-z0-9.\\-]+$"));
        if (address.match(text).hasMatch()) {
            return QUrl(QStringLiteral("mailto:") + text);
        }
    }
    return std::nullopt;
}

void CLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Notification takes precedence: a label that notifies leaves the reaction to its receiver
        // and opens nothing itself, even if a link is set.
        if (m_notify) {
            emit Notified(GetControlId(this), kClickNotification);
        } else if (const auto target = LinkTarget(m_linkKind, m_linkUrl, text())) {
            QDesktopServices::openUrl(*target);
        }
    }
    // The base class gets the press in each case, for other buttons too.
    QLabel::mousePressEvent(event);
}
