/*
 * Looks up texts by id or by their English form and puts them on widgets and menu items.
 * MessageText is the lookup the setters by id share; SetControlText then chooses the property by
 * the widget's class, while menu items take a path of their own that mends a cut shortcut. The
 * setters do nothing for a null widget or menu. Other functions here measure text or adjust it for
 * wrapping.
 */
#include "controls/WidgetTexts.h"

#include "controls/ControlIds.h"
#include "foundation/TextFormat.h"
#include "foundation/TextTables.h"
#include "sitedb/MessageTexts.h"
#include "texts/ProgramTexts.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

QString ToQString(const CWideString& text)
{
    // The length goes with the data, so the text may hold a null character inside.
    const std::u16string_view view = text.View();
    return QString::fromUtf16(view.data(), qsizetype(view.size()));
}

CWideString ToWideString(const QString& text)
{
    return CWideString(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())));
}

QString MessageText(uint32_t id)
{
    // Ids from 10000 are the system table's; the message table has none of them. An id that neither
    // table has gets the message table's box.
    if (id >= kFirstSystemTextId) {
        const char16_t* text = GetTableTextBuffer(id);
        if (*text != u'\0') {
            return QString::fromUtf16(text);
        }
    }
    return ToQString(LoadMessageText(id));
}

QString ProgramTextString(const char16_t* english)
{
    return QString::fromUtf16(ProgramText(english));
}

QString ProgramTextWithCode(const char16_t* english, uint32_t code)
{
    // Looked up before the code is filled in, since the text is found by its English form with the
    // placeholder still there.
    return QString::fromStdU16String(FormatTextOf(ProgramText(english), code));
}

QString InvalidNameCharactersText()
{
    return ProgramTextString(u"The name cannot contain any of the following characters:") + u'\n' +
           QString(15, u' ') + QStringLiteral("\\ / : * ? \" < > |");
}

QString MessageTextWithSuffix(uint32_t id, int suffix)
{
    // Unlike SetDlgItemTextWithSuffix, this adds the colon or ellipsis even to an empty text.
    QString text = MessageText(id);
    if (suffix == 1) {
        text += MessageText(kTextColon);
    } else if (suffix == 2) {
        text += MessageText(kTextEllipsis);
    }
    return text;
}

void SetControlText(QWidget* control, const QString& text)
{
    if (!control) {
        return;
    }
    // Both kinds of editor take the text as plain, so markup in it shows as written. They need a
    // branch each, as neither class derives from the other.
    if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
        group->setTitle(text);
    } else if (auto* line = qobject_cast<QLineEdit*>(control)) {
        line->setText(text);
    } else if (auto* edit = qobject_cast<QTextEdit*>(control)) {
        edit->setPlainText(text);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
        plain->setPlainText(text);
    } else {
        control->setWindowTitle(text);
    }
}

int WindowTitleWidth(const QString& title)
{
    // The icon and the minimise, maximise and close buttons of a common title bar, with its margins.
    constexpr int kTitleBarChrome = 120;
    // Title bars commonly draw the title bold, in the desktop's title font or the application's: the
    // wider of the two, so a window manager never cuts it.
    QFont applicationFont = QApplication::font();
    applicationFont.setBold(true);
    QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    titleFont.setBold(true);
    // With bold widths of 200 and 230 pixels the result is 230 + 120 = 350.
    const int text = std::max(QFontMetrics(applicationFont).horizontalAdvance(title),
                              QFontMetrics(titleFont).horizontalAdvance(title));
    return text + kTitleBarChrome;
}

// Goes through the lines from the last to the first and makes the blank before each line's last
// word non-breaking, so wrapping cannot leave that word alone. In "Save the file" the last word
// ends at 13 and the blank found is at 8, so "the file" stays whole.
QString KeepLastWordsTogether(const QString& text)
{
    QString joined = text;
    qsizetype lineEnd = joined.size();
    while (lineEnd > 0) {
        const qsizetype lineStart = joined.lastIndexOf(QLatin1Char('\n'), lineEnd - 1) + 1;
        qsizetype lastWordEnd = lineEnd;
        while (lastWordEnd > lineStart && joined[lastWordEnd - 1].isSpace()) {
            --lastWordEnd;
        }
        // A line of nothing but spaces skips the search: at the start of the text it would begin
        // at -1, which Qt counts from the end.
        const qsizetype blank =
            lastWordEnd > lineStart ? joined.lastIndexOf(QLatin1Char(' '), lastWordEnd - 1) : -1;
        // The search may run back into an earlier line, or find the line's indent; neither is
        // joined. A blank after another space is left too, since the line could still break there.
        if (blank > lineStart && !joined[blank - 1].isSpace()) {
            joined[blank] = QChar(0x00A0);
        }
        // Steps onto the line feed before this line; the first line gives -1 and ends the loop.
        lineEnd = lineStart - 1;
    }
    return joined;
}

// Lays the text out as one line, because characters the font lacks come from fallback fonts that
// may be taller. The font's own height is the least returned.
int DrawnLineHeight(const QFont& font, const QString& text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setNumColumns(static_cast<int>(text.size()));
    }
    layout.endLayout();
    const int own = QFontMetrics(font).height();
    return line.isValid() ? std::max(own, static_cast<int>(std::ceil(line.height()))) : own;
}

void SetDlgItemTextWithSuffix(QWidget* parent, int controlId, const QString& text, int suffix)
{
    // An empty text leaves the control as it is, rather than showing a lone colon or ellipsis.
    if (!parent || text.isEmpty()) {
        return;
    }
    QString shown = text;
    if (suffix == 1) {
        shown += MessageText(kTextColon);
    } else if (suffix == 2) {
        shown += MessageText(kTextEllipsis);
    }
    SetControlText(FindControl<QWidget>(parent, controlId), shown);
}

void SetDlgItemTextById(QWidget* parent, int controlId, uint32_t textId, int suffix)
{
    SetDlgItemTextWithSuffix(parent, controlId, MessageText(textId), suffix);
}

void SetWindowTextById(QWidget* window, uint32_t textId)
{
    if (!window) {
        return;
    }
    const QString text = MessageText(textId);
    if (text.isEmpty()) {
        return;
    }
    if (window->isWindow()) {
        window->setWindowTitle(text);
    } else {
        SetControlText(window, text);
    }
}

namespace {

// Searches depth first in menu order, so of items sharing an id the first one met wins.
QAction* FindMenuAction(const QMenu* menu, int id)
{
    for (QAction* action : menu->actions()) {
        if (GetControlId(action) == id) {
            return action;
        }
        if (action->menu()) {
            if (QAction* inner = FindMenuAction(action->menu(), id)) {
                return inner;
            }
        }
    }
    return nullptr;
}

// A table's menu text whose shortcut is cut ("Ctrl+Alt+") or missing takes the shortcut of the item's
// own text, which names the key the program binds.
QString WithWholeShortcut(const QString& text, const QString& ownText)
{
    const qsizetype ownTab = ownText.indexOf(u'\t');
    if (ownTab < 0) {
        return text;
    }
    const qsizetype tab = text.indexOf(u'\t');
    const QString shortcut = tab < 0 ? QString() : text.mid(tab + 1).trimmed();
    if (!shortcut.isEmpty() && !shortcut.endsWith(u'+')) {
        return text;
    }
    // "Export\tCtrl+Alt+" on an item reading "Export\tCtrl+Alt+E" keeps the table's label and
    // takes "\tCtrl+Alt+E".
    return (tab < 0 ? text : text.left(tab)) + ownText.mid(ownTab);
}

} // namespace

void SetMenuItemTextById(QMenu* menu, int item, uint32_t textId, bool byPosition, bool ellipsis)
{
    if (!menu) {
        return;
    }
    QString text = MessageText(textId);
    // Some tables start an item with a tab: the label comes first, the shortcut after the first tab.
    while (!text.isEmpty() && (text.front() == u'\t' || text.front() == u' ')) {
        text.remove(0, 1);
    }
    if (ellipsis) {
        const qsizetype tab = text.indexOf(u'\t');
        // The ellipsis belongs to the label, so it goes before the tab. Leading tabs must be gone
        // by now, or it would land ahead of the label.
        text.insert(tab < 0 ? text.size() : tab, MessageText(kTextEllipsis));
    }
    QAction* action = nullptr;
    if (byPosition) {
        // Positions count separators and this menu's own items only, while a search by id also
        // enters submenus.
        const QList<QAction*> actions = menu->actions();
        action = item >= 0 && item < actions.size() ? actions[item] : nullptr;
    } else {
        action = FindMenuAction(menu, item);
    }
    if (action) {
        action->setText(WithWholeShortcut(text, action->text()));
    }
}

void RedrawControlInParent(QWidget* control)
{
    if (!control || !control->parentWidget()) {
        return;
    }
    // The geometry is in the parent's coordinates, as repaint expects; the parent's background
    // behind the control is drawn again at once.
    control->parentWidget()->repaint(control->geometry());
}
