#pragma once
// Texts by id on windows, dialog controls and menu items.

#include "foundation/CWideString.h"

#include <QString>

#include <cstdint>

class QFont;
class QMenu;
class QWidget;

inline constexpr uint32_t kTextColon = 921;    // ":"
inline constexpr uint32_t kTextEllipsis = 922; // "..."

QString ToQString(const CWideString& text);
CWideString ToWideString(const QString& text);
// The message text of an id in the selected language (LoadMessageText), or the system text of an id from
// 10000; a row the language's table keeps in English shows the program's own form of it where it has one.
QString MessageText(uint32_t id);
// A text this program adds without a table row, in the selected language (ProgramText).
QString ProgramTextString(const char16_t* english);
// A text of the program's table whose one placeholder takes a result or error code, in the selected
// language.
QString ProgramTextWithCode(const char16_t* english, uint32_t code);
// The box text that names the nine characters a name of a file, log, site or instrument cannot hold, in the
// selected language.
QString InvalidNameCharactersText();
// The same with suffix 1 ":" or 2 "..." appended, as the labels of the dialogs take them.
QString MessageTextWithSuffix(uint32_t id, int suffix);

// The width a window needs to show its whole title in a title bar: the text in bold at the application's
// font or the desktop's title font, whichever is wider, beside the window's icon and its three buttons. A
// dialog whose title may be longer than its controls takes it as its least width.
int WindowTitleWidth(const QString& title);

// The height one line of the text takes when drawn in the font: glyphs that the font lacks come from a
// fallback font (Japanese in Arial, say), whose line may be taller than the font's own.
int DrawnLineHeight(const QFont& font, const QString& text);

// The text with the last two words of each line joined by a no-break space, so that a wrapped line never
// ends with one word alone on its last line.
QString KeepLastWordsTogether(const QString& text);

// A control's own text: a label's or button's text, a group box's title, an edit's contents, or the
// title of a window.
void SetControlText(QWidget* control, const QString& text);

// Sets the text of the parent's control of that id, with suffix 1 ":" or 2 "..." appended; an empty
// text, a null parent or a missing control changes nothing.
void SetDlgItemTextWithSuffix(QWidget* parent, int controlId, const QString& text, int suffix);
void SetDlgItemTextById(QWidget* parent, int controlId, uint32_t textId, int suffix);
// A control's text from the message table, for a table of them.
struct ControlTextId
{
    int controlId;
    uint32_t textId;
};
// The texts of the parent's controls, without a suffix.
template <typename Table> void SetDlgItemTextsById(QWidget* parent, const Table& texts)
{
    for (const ControlTextId& text : texts) {
        SetDlgItemTextById(parent, text.controlId, text.textId, 0);
    }
}
// The window's own text from the message table; an empty text leaves it as it is.
void SetWindowTextById(QWidget* window, uint32_t textId);
// The text of a menu item, by position among the menu's actions or by its control id (submenus
// included), with "..." appended when asked.
void SetMenuItemTextById(QMenu* menu, int item, uint32_t textId, bool byPosition, bool ellipsis);

// Repaints the parent under the control at once, for controls that show the parent through.
void RedrawControlInParent(QWidget* control);
