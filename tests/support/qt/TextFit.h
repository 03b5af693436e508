#pragma once
// Finds texts that do not fit their room in a shown window: labels, push buttons, check boxes, radio
// buttons, tabs and column headers whose text is wider than the space the widget gives it. Each finding
// names the widget, its text and both widths.

#include "controls/CBitmapButtonEx.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

namespace textfit_detail {

// The text as drawn: "&&" is one ampersand, a lone "&" marks the mnemonic and takes no room.
inline QString Drawn(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// The widest line of a text as drawn.
inline int LineWidth(const QFontMetrics& metrics, const QString& drawn)
{
    int widest = 0;
    for (const QString& line : drawn.split(QLatin1Char('\n'))) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    return widest;
}

inline bool Shown(const QWidget* widget, const QWidget* window)
{
    return widget->isVisibleTo(window) && widget->width() > 0;
}

inline std::string Name(const QWidget* widget, const QString& text)
{
    const QString id = widget->property("controlId").isValid()
                           ? QStringLiteral(" id %1").arg(widget->property("controlId").toInt())
                           : QString();
    return std::string(widget->metaObject()->className()) + id.toStdString() + " \"" + text.toStdString() + "\"";
}

} // namespace textfit_detail

// One finding per text that is wider than its room; empty when every text fits.
inline std::vector<std::string> TextsThatDoNotFit(const QWidget& window)
{
    using namespace textfit_detail;
    std::vector<std::string> findings;
    auto note = [&](const QWidget* widget, const QString& text, int needed, int room) {
        // One pixel of rounding either way.
        if (needed > room + 1) {
            findings.push_back(Name(widget, text) + " needs " + std::to_string(needed) + " px, has " +
                               std::to_string(room));
        }
    };
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        if (!Shown(widget, &window)) {
            continue;
        }
        const QStyle* style = widget->style();
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            if (label->text().isEmpty() || label->textFormat() == Qt::RichText ||
                (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()))) {
                continue;
            }
            const QFontMetrics metrics(label->font());
            const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                              -label->margin());
            if (label->wordWrap()) {
                const QRect needed = metrics.boundingRect(
                    room, Qt::TextWordWrap | int(label->alignment()),
                    label->buddy() ? Drawn(label->text()) : label->text());
                note(label, label->text(), needed.height(), room.height());
            } else {
                // A label draws "&" as a mnemonic only when it has a buddy.
                const QString drawn = label->buddy() ? Drawn(label->text()) : label->text();
                note(label, label->text(), LineWidth(metrics, drawn), room.width());
            }
        } else if (const auto* check = qobject_cast<const QCheckBox*>(widget)) {
            if (check->text().isEmpty()) {
                continue;
            }
            const int indicator = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, check) +
                                  style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, check);
            note(check, check->text(), indicator + LineWidth(QFontMetrics(check->font()), Drawn(check->text())),
                 check->width());
        } else if (const auto* radio = qobject_cast<const QRadioButton*>(widget)) {
            if (radio->text().isEmpty()) {
                continue;
            }
            const int indicator = style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, radio) +
                                  style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, radio);
            note(radio, radio->text(), indicator + LineWidth(QFontMetrics(radio->font()), Drawn(radio->text())),
                 radio->width());
        } else if (const auto* bitmap = qobject_cast<const CBitmapButtonEx*>(widget);
                   bitmap && !bitmap->GetCaption().isEmpty()) {
            // A caption drawn over the button's image, a few pixels in from its edges.
            note(bitmap, bitmap->GetCaption(),
                 QFontMetrics(bitmap->CaptionFont()).horizontalAdvance(bitmap->GetCaption()) + 6, bitmap->width());
        } else if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
            if (button->text().isEmpty()) {
                continue;
            }
            const int margins = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                                (button->icon().isNull() ? 0 : button->iconSize().width() + 4);
            note(button, button->text(), margins + LineWidth(QFontMetrics(button->font()), Drawn(button->text())),
                 button->width());
        } else if (const auto* tabs = qobject_cast<const QTabBar*>(widget)) {
            const QFontMetrics metrics(tabs->font());
            for (int i = 0; i < tabs->count(); ++i) {
                note(tabs, tabs->tabText(i), LineWidth(metrics, Drawn(tabs->tabText(i))), tabs->tabRect(i).width());
            }
        } else if (const auto* header = qobject_cast<const QHeaderView*>(widget)) {
            if (header->orientation() != Qt::Horizontal || !header->model()) {
                continue;
            }
            const QFontMetrics metrics(header->font());
            const int margin = 2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            for (int i = 0; i < header->count(); ++i) {
                if (header->isSectionHidden(i) || header->sectionSize(i) == 0) {
                    continue;
                }
                const QString text = header->model()->headerData(i, Qt::Horizontal).toString();
                if (!text.isEmpty()) {
                    note(header, text, margin + LineWidth(metrics, text), header->sectionSize(i));
                }
            }
        }
    }
    return findings;
}
