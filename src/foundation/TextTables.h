#pragma once
// Any text of the built-in tables by id, as a window, a menu, a box, a list, a report or a file shows it:
// ids below 10000 are messages, the others system texts.
//
// The selected table's text is shown, with three mends of what a translated table holds:
// - a leading tab that the English row of the id does not have is left out (the table keeps it, so a dump
//   writes it back unchanged);
// - an id whose text is empty or missing shows its English row, and so does a text that is only its
//   English row in quotes;
// - a text that a translated table keeps in English while another row translates the same English text
//   shows that translation ("Start Time" of the messages as the system texts translate it); a font face
//   and a symbol ("°C", "%") are no such texts, and a sensor type's name lends its translation only to
//   another sensor type's name (the pH sensor's, never the parameter's or the unit's);
// - a text kept in English that no other row translates shows the program's own form of it, where the
//   layer of the texts has installed one (SetKeptEnglishRowForm).

#include "foundation/CWideString.h"
#include "foundation/MessageStringTable.h"
#include "foundation/SystemStringTable.h"

#include <cstdint>
#include <string_view>

inline constexpr uint32_t kFirstSystemTextId = 10000;

// The shown form of a row whose selected text is its English text: the program's own form of it, or the
// text itself. Its result is null-terminated and lives as long as the program or as the text.
using KeptEnglishRowForm = const char16_t* (*)(uint32_t id, const char16_t* englishText);
// Installs the form (null removes it); the built-in tables install theirs at start-up.
void SetKeptEnglishRowForm(KeptEnglishRowForm form);

// Never null; empty for an id that neither the selected nor the English table holds. Valid until the
// table is selected again.
const char16_t* GetTableTextBuffer(uint32_t id);
// A copy of the same text.
CWideString GetTableText(uint32_t id);

// The selected language's text of an English text that is a row of the message or system table (the
// first such row the language translates, a sensor type's name only for its own row); the English text
// itself when no row holds it or no table translates it.
CWideString TranslateEnglishText(std::u16string_view english);
