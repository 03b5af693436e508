#pragma once
// Finds texts of a window that stand in English although the selected language's tables translate them:
// a label, button, group box, combo box item, column header, tab caption or window title whose text
// (without its mnemonic mark and its ":" or "..." suffix) is an English row of the message or system
// table that another text of the language's tables translates, or a text of the program's own table
// that has its form in the language. A text that a row shows as it stands in the language, by the
// tables' own rules (a row the language keeps in English, a symbol, the language's own word that reads
// like another English row), is that row's text and no finding. Each finding names the widget, its text
// and the translation.

#include "controls/CBitmapButtonEx.h"
#include "controls/CLabel.h"
#include "controls/WidgetTexts.h"
#include "foundation/TextTables.h"
#include "texts/ProgramTexts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QSet>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

namespace englishtexts_detail {

// The text as its table row would read: no mnemonic mark, no label suffix, no surrounding blanks.
inline QString RowText(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    text = text.trimmed();
    for (const QString& suffix : {QStringLiteral("..."), QStringLiteral(":")}) {
        if (text.endsWith(suffix)) {
            text.chop(suffix.size());
            text = text.trimmed();
        }
    }
    return text;
}

// Blanks kept together on a wrapped label read as the blanks of the row.
inline QString WithPlainBlanks(QString text)
{
    return text.replace(QChar(0x00A0), QLatin1Char(' '));
}

// Every text that a row of the message and system tables shows in the selected language, as a window
// that takes the row by id shows it (MessageText).
inline QSet<QString> TextsTheTablesShow()
{
    QSet<QString> shown;
    for (const auto& rows : {GetBuiltInEnglishMessageStrings(), GetBuiltInEnglishSystemStrings()}) {
        for (const StringTableEntry& row : rows) {
            const std::u16string_view text = TableRowText(row.id, GetTableTextBuffer(row.id));
            shown.insert(WithPlainBlanks(QString::fromUtf16(text.data(), qsizetype(text.size()))));
        }
    }
    return shown;
}

class Finder
{
public:
    explicit Finder(std::vector<std::string>& findings) : m_findings(findings) {}

    // Whether a row of the tables shows the text as it stands in the selected language; the rows are read
    // at the first text that asks.
    bool IsShownByARow(const QString& shown)
    {
        if (!m_tableTexts) {
            m_tableTexts = TextsTheTablesShow();
        }
        return m_tableTexts->contains(WithPlainBlanks(shown));
    }

    void Note(const QWidget* widget, const QString& shown)
    {
        const QString english = RowText(shown);
        if (english.isEmpty()) {
            return;
        }
        QString translated = ToQString(TranslateEnglishText(english.toStdU16String()));
        // The program's own table has rows of its own and rows that keep their label's suffix.
        for (const QString& form : {shown.trimmed(), english}) {
            const std::u16string text = form.toStdU16String();
            if (const char16_t* own = ProgramText(text.c_str());
                own != text.c_str() && QString::fromUtf16(own) != form && translated == english) {
                translated = QString::fromUtf16(own);
            }
        }
        if (translated != english && !IsShownByARow(shown)) {
            const QVariant id = widget->property("controlId");
            m_findings.push_back(std::string(widget->metaObject()->className()) +
                                 (id.isValid() ? " id " + std::to_string(id.toInt()) : std::string()) + " \"" +
                                 shown.toStdString() + "\" where the tables have \"" +
                                 translated.toStdString() + "\"");
        }
    }

    void Check(const QWidget* widget)
    {
        if (widget->isWindow()) {
            Note(widget, widget->windowTitle());
        }
        if (const auto* ownLabel = qobject_cast<const CLabel*>(widget)) {
            Note(widget, ownLabel->text());
        } else if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            if (label->textFormat() != Qt::RichText) {
                Note(widget, label->text());
            }
        } else if (const auto* bitmap = qobject_cast<const CBitmapButtonEx*>(widget);
                   bitmap && !bitmap->GetCaption().isEmpty()) {
            Note(widget, bitmap->GetCaption());
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            Note(widget, button->text());
        } else if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
            Note(widget, group->title());
        } else if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
            for (int i = 0; i < combo->count(); ++i) {
                Note(widget, combo->itemText(i));
            }
        } else if (const auto* header = qobject_cast<const QHeaderView*>(widget);
                   header && header->orientation() == Qt::Horizontal && header->model()) {
            for (int i = 0; i < header->count(); ++i) {
                if (!header->isSectionHidden(i)) {
                    Note(widget, header->model()->headerData(i, Qt::Horizontal).toString());
                }
            }
        }
    }

private:
    std::vector<std::string>& m_findings;
    std::optional<QSet<QString>> m_tableTexts;
};

} // namespace englishtexts_detail

// One finding per shown text of the window (itself included) that stays English where the selected
// language's tables hold its translation; empty when there is none.
inline std::vector<std::string> TextsLeftInEnglish(const QWidget& window)
{
    std::vector<std::string> findings;
    englishtexts_detail::Finder finder(findings);
    finder.Check(&window);
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        if (widget->isVisibleTo(&window)) {
            finder.Check(widget);
        }
    }
    return findings;
}
