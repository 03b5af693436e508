#pragma once
// Finds texts that do not fit their room in a laid-out window: labels, push buttons, check boxes, radio
// buttons, tabs, column headers and the cells of lists and tables (as their delegate draws them in the
// column's width, a few pixels clear of the next column) and combo boxes (every item, as it shows when
// chosen) whose text is wider (or, wrapped, taller) than the space the widget gives it; a tab's text (of a
// tab bar or drawn over the main window's tab images) stays clear of the tab's border, a window's title
// fits a title bar as wide as the window, and a wrapped text leaves no word alone on a paragraph's last
// line. Only font metrics and text layouts: nothing is painted. Each finding names the widget, its text
// and both sizes.

#include "controls/CBitmapButtonEx.h"
#include "controls/CLabel.h"
#include "controls/WidgetTexts.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTableView>
#include <QTextDocument>
#include <QTextLayout>
#include <QTreeView>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

namespace textfit_detail {

// What a list's text leaves free before the next column.
inline constexpr int kColumnGap = 4;

// The room a list or table cell gives its text as the item delegate draws it: the cell less the style's
// text margins at both sides and the icon before the text.
inline int CellTextRoom(const QAbstractItemView& view, const QModelIndex& index)
{
    const int margin = 2 * (view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1);
    const bool icon = index.data(Qt::DecorationRole).isValid();
    return view.visualRect(index).width() - margin - (icon ? view.iconSize().width() + 4 : 0);
}

// The font a cell's text is drawn in.
inline QFont CellFont(const QAbstractItemView& view, const QModelIndex& index)
{
    const QVariant font = index.data(Qt::FontRole);
    return font.isValid() ? font.value<QFont>() : view.font();
}

} // namespace textfit_detail

// A cell's text as the list or table draws it in its column: elided ("…") where it is wider than the
// column gives it.
inline QString DrawnCellText(const QAbstractItemView& view, const QModelIndex& index)
{
    const QString text = index.data(Qt::DisplayRole).toString();
    const QFontMetrics metrics(textfit_detail::CellFont(view, index));
    return metrics.elidedText(text, view.textElideMode(), textfit_detail::CellTextRoom(view, index));
}

namespace textfit_detail {

// The text as drawn: "&&" is one ampersand, a lone "&" marks the mnemonic and takes no room.
inline QString Drawn(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// The widest line of a text as a style draws it: a tab is drawn as a blank.
inline int LineWidth(const QFontMetrics& metrics, QString drawn)
{
    drawn.replace(QLatin1Char('\t'), QLatin1Char(' '));
    int widest = 0;
    for (const QString& line : drawn.split(QLatin1Char('\n'))) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    return widest;
}

inline std::string Name(const QWidget* widget, const QString& text)
{
    const QVariant id = widget->property("controlId");
    const std::string shownId = id.isValid() ? " id " + std::to_string(id.toInt()) : std::string();
    return std::string(widget->metaObject()->className()) + shownId + " \"" + text.toStdString() + "\"";
}

// The last line of a paragraph broken into lines of the width, as a label breaks it, when it was broken
// at a blank; empty when the paragraph takes one line or breaks between characters (Chinese, Japanese).
inline QString LastLineAfterBlank(const QString& paragraph, const QFont& font, int width)
{
    QTextLayout layout(paragraph, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int lastStart = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lastStart = line.textStart();
    }
    layout.endLayout();
    if (lastStart == 0 || !paragraph[lastStart - 1].isSpace()) {
        return QString();
    }
    return paragraph.mid(lastStart).trimmed();
}

class Finder
{
public:
    explicit Finder(std::vector<std::string>& findings) : m_findings(findings) {}

    void Note(const QWidget* widget, const QString& text, int needed, int room, const char* what = "")
    {
        // One pixel of rounding either way.
        if (needed > room + 1) {
            m_findings.push_back(Name(widget, text) + " needs " + std::to_string(needed) + " px" + what +
                                 ", has " + std::to_string(room));
        }
    }

    void Check(const QWidget* widget)
    {
        if (const auto* ownLabel = qobject_cast<const CLabel*>(widget)) {
            CheckOwnLabel(ownLabel);
        } else if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            CheckLabel(label);
        } else if (const auto* bitmap = qobject_cast<const CBitmapButtonEx*>(widget);
                   bitmap && !bitmap->GetCaption().isEmpty()) {
            CheckCaption(bitmap);
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            CheckButton(button);
        } else if (const auto* tabs = qobject_cast<const QTabBar*>(widget)) {
            CheckTabs(tabs);
        } else if (const auto* header = qobject_cast<const QHeaderView*>(widget)) {
            CheckHeader(header);
        } else if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
            CheckCombo(combo);
        } else if (const auto* view = qobject_cast<const QAbstractItemView*>(widget);
                   view && (qobject_cast<const QTreeView*>(view) || qobject_cast<const QTableView*>(view))) {
            CheckCells(view);
        }
    }

private:
    void CheckText(const QWidget* widget, const QString& text, const QFont& font, const QRect& room,
                   int flags)
    {
        const QFontMetrics metrics(font);
        if (!(flags & (Qt::TextWordWrap | Qt::TextExpandTabs))) {
            Note(widget, text, LineWidth(metrics, text), room.width());
            return;
        }
        // Wrapped or with tab stops: every word fits the width and the lines fit the height.
        const QRect needed = metrics.boundingRect(room, flags, text);
        Note(widget, text, needed.width(), room.width());
        Note(widget, text, needed.height(), room.height(), " high");
        if (flags & Qt::TextWordWrap) {
            CheckLastLines(widget, text, font, room.width());
        }
    }

    // A wrapped paragraph whose last line holds one word alone reads as a cut text.
    void CheckLastLines(const QWidget* widget, const QString& text, const QFont& font, int width)
    {
        for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
            const QString last = LastLineAfterBlank(paragraph, font, width);
            if (!last.isEmpty() && !last.contains(QLatin1Char(' ')) && !last.contains(QChar(0x00A0))) {
                m_findings.push_back(Name(widget, text) + " leaves \"" + last.toStdString() +
                                     "\" alone on its last line at " + std::to_string(width) + " px");
            }
        }
    }

    // A caption drawn over the button's image, three pixels in from the left and right edges, at the
    // button's own font (a smaller one drawn in its place is a text that does not fit): on one line, else
    // wrapped within the button.
    void CheckCaption(const CBitmapButtonEx* button)
    {
        const QString& caption = button->GetCaption();
        const QFontMetrics metrics(button->font());
        if (button->parentWidget() && button->parentWidget()->inherits("CDlgPanelMainTabBar")) {
            // A tab of the main window: its name on one line, clear of the tab's border at both sides.
            constexpr int kTabCaptionGap = 8;
            Note(button, caption, LineWidth(metrics, caption) + 2 * kTabCaptionGap, button->width(),
                 " clear of its border");
            return;
        }
        const QRect room = button->rect().adjusted(3, 0, -3, 0);
        if (LineWidth(metrics, caption) <= room.width() + 1) {
            return;
        }
        CheckText(button, caption, button->font(), room, Qt::AlignCenter | Qt::TextWordWrap);
    }

    void CheckOwnLabel(const CLabel* label)
    {
        const QString text = label->DrawnText();
        if (text.isEmpty()) {
            return;
        }
        CheckText(label, text, label->CurrentFont(), label->contentsRect(), label->TextFlags(text));
    }

    void CheckLabel(const QLabel* label)
    {
        if (label->text().isEmpty() || label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()))) {
            return;
        }
        const int margin = label->margin();
        const QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
        // A label draws "&" as a mnemonic only when it has a buddy.
        const QString drawn = label->buddy() ? Drawn(label->text()) : label->text();
        CheckText(label, drawn, label->font(), room,
                  int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0));
    }

    void CheckButton(const QAbstractButton* button)
    {
        if (button->text().isEmpty()) {
            return;
        }
        const QStyle* style = button->style();
        int chrome = 0;
        if (qobject_cast<const QCheckBox*>(button)) {
            chrome = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, button) +
                     style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, button);
        } else if (qobject_cast<const QRadioButton*>(button)) {
            chrome = style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, button) +
                     style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, button);
        } else if (qobject_cast<const QPushButton*>(button)) {
            chrome = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                     (button->icon().isNull() ? 0 : button->iconSize().width() + 4);
        } else {
            return;
        }
        Note(button, button->text(), chrome + LineWidth(QFontMetrics(button->font()), Drawn(button->text())),
             button->width());
    }

    void CheckTabs(const QTabBar* tabs)
    {
        const QFontMetrics metrics(tabs->font());
        // The style's room between a tab's text and its border.
        const int padding = tabs->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabs);
        for (int i = 0; i < tabs->count(); ++i) {
            Note(tabs, tabs->tabText(i), padding + LineWidth(metrics, Drawn(tabs->tabText(i))),
                 tabs->tabRect(i).width(), " clear of its border");
        }
    }

    void CheckHeader(const QHeaderView* header)
    {
        if (header->orientation() != Qt::Horizontal || !header->model()) {
            return;
        }
        const QFontMetrics metrics(header->font());
        const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int i = 0; i < header->count(); ++i) {
            if (header->isSectionHidden(i) || header->sectionSize(i) == 0) {
                continue;
            }
            const QString text = header->model()->headerData(i, Qt::Horizontal).toString();
            if (!text.isEmpty()) {
                Note(header, text, margin + LineWidth(metrics, text) + kColumnGap, header->sectionSize(i),
                     " clear of the next column");
            }
        }
    }

    // The cells of the rows a list shows (the first rows of a long one), as the delegate draws each in its
    // column; a column pushed out of sight is not looked at.
    void CheckCells(const QAbstractItemView* view)
    {
        const QAbstractItemModel* model = view->model();
        if (!model) {
            return;
        }
        constexpr int kRowsLookedAt = 100;
        const int rows = std::min(model->rowCount(), kRowsLookedAt);
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex index = model->index(row, column);
                const QRect cell = view->visualRect(index);
                const QString text = index.data(Qt::DisplayRole).toString();
                if (text.isEmpty() || cell.width() <= 0 || cell.left() >= view->viewport()->width()) {
                    continue;
                }
                // A text that fills its column to the last pixel touches the next one.
                const QFontMetrics metrics(CellFont(*view, index));
                Note(view, text, LineWidth(metrics, text) + kColumnGap, CellTextRoom(*view, index),
                     " clear of the next column");
            }
        }
    }

    // Each item as the box draws it when chosen: in the field left of the arrow, an icon before it.
    void CheckCombo(const QComboBox* combo)
    {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        option.frame = combo->hasFrame();
        const QRect field =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        // The field's text margins as the style draws the chosen item.
        const int margin = combo->isEditable() ? 4 : 2;
        const QFontMetrics metrics(combo->font());
        for (int i = 0; i < combo->count(); ++i) {
            const QString text = combo->itemText(i);
            if (text.isEmpty()) {
                continue;
            }
            const int icon = combo->itemIcon(i).isNull() ? 0 : combo->iconSize().width() + 4;
            Note(combo, text, margin + icon + LineWidth(metrics, text), field.width());
        }
    }

    std::vector<std::string>& m_findings;
};

} // namespace textfit_detail

// One finding per text that is wider than its room among the widgets the window shows; empty when
// every text fits. The window is laid out (shown, or its layout activated) before.
inline std::vector<std::string> TextsThatDoNotFit(const QWidget& window)
{
    std::vector<std::string> findings;
    textfit_detail::Finder finder(findings);
    if (window.isWindow() && !window.windowTitle().isEmpty()) {
        finder.Note(&window, window.windowTitle(), WindowTitleWidth(window.windowTitle()), window.width(),
                    " for its title");
    }
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        if (widget->isVisibleTo(&window) && widget->width() > 0) {
            finder.Check(widget);
        }
    }
    return findings;
}
