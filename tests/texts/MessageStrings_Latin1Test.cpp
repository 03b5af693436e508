/*
 * Holds the Danish, French and Spanish message tables to one record of facts per language. The
 * parameterised tests read a table straight from its array, gather the ids that depart from
 * English in some way and compare them with the range strings in kLanguages. A second group goes
 * through the selected table instead: it looks up quoted rows, formats messages and reads what the
 * recording host was shown, so a language has to be selected before each lookup. The last tests
 * cover the characters French may use and the list of title token spellings that is drawn from the
 * built-in tables.
 */
#include "texts/Texts.h"

#include "foundation/CWideString.h"
#include "foundation/MessageBoxes.h"
#include "foundation/MessageStringTable.h"
#include "foundation/TextTables.h"

#include "support/RecordingTextTableHost.h"
#include "support/TempDir.h"
#include "support/Utf16File.h"

#include "TextTableSandbox.h"
#include "TextTableChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

// The Danish, French and Spanish message tables against the facts each language must keep. Every list is
// a range string so that it reads as the table's own record of its rows.

namespace {

// An empty range string is itself a claim: it says that no row of the language has the property.
// Since the tests compare whole sets, a row that gains or loses a property has to be entered or
// removed here.
struct LanguageFacts
{
    const char* name;
    int languageIndex;
    // A function rather than a span, so the array is asked for when a test runs and not while the
    // constant records are being set up.
    std::span<const StringTableEntry> (*table)();
    const char* englishRows;
    // Checked against the number of ids the range string yields, which catches a slip in the
    // string itself. For Spanish, 240 + 451 + 53 + 220 + 406 gives 1370; the four ids left out,
    // 240, 692, 746 and 967, are quoted further down with their own wording.
    size_t englishRowCount;
    const char* emptyRows;
    // Rows whose printf conversions differ from the English row's (the title tokens 787 to 793 always may).
    const char* otherPlaceholders;
    const char* rowsEndingInBlanks;
    // These ids stand in rowsEndingInBlanks too, since a row with two closing blanks is counted in
    // both sets; Danish row 198 is an example.
    const char* rowsEndingInTwoBlanks;
    const char* rowsBeginningWithBlanks;
    const char* fewerLineFeeds;
    const char* moreLineFeeds;
    const char* menuRowsWithoutAmpersand;
    // Menu rows whose key names after the tab differ from the English ones.
    const char* otherAcceleratorTexts;
};

// clang-format off
const LanguageFacts kLanguages[] = {
    {.name = "Danish",
     .languageIndex = 12,
     .table = &MessageStrings_Danish,
     .englishRows =
         "8, 25, 39, 41, 52, 61-66, 71, 75, 109, 144, 221-225, 227, 236-237, 239-241, 243, 260, 269, 279, "
         "281-282, 284-292, 295-296, 331-332, 346, 353-354, 360, 362-364, 367-370, 372-376, 378-383, 385, "
         "387, 389, 391, 393, 395, 397, 399, 402, 404, 406, 409-411, 413-415, 417, 419, 421, 423, 425, "
         "427-429, 431, 433, 435, 437, 439, 452, 454, 457, 461, 463-464, 466-467, 469, 471, 474, 476, 478, "
         "480, 482, 484, 486, 488-493, 495-496, 498, 501-502, 504, 510-511, 513, 515, 517, 519, 522, 524, "
         "526, 528-531, 533-536, 540-542, 544, 546, 548-550, 552, 554-555, 557-559, 561, 563-570, 572, "
         "574-580, 588, 590, 594, 596, 598-602, 605, 609, 611, 615, 618, 625, 632, 634-636, 650, 657, 672, "
         "675, 677-680, 682-683, 685, 690, 700, 702, 704, 707, 709-722, 727-733, 735, 737-744, 747, "
         "752-753, 766, 775, 783-784, 786, 791, 795-803, 809, 816-839, 841-844, 847-863, 866-867, 879, "
         "884, 892-893, 902-903, 906-909, 920-922, 926-928, 935-938, 943, 948, 954, 961-962, 985, 998-999, "
         "1013-1019, 1034, 1057, 1076-1077, 1085, 1090, 1092, 1095-1097, 1110, 1116, 1138, 1153, 1184, "
         "1193, 1231, 1233, 1241, 1263-1264, 1266, 1268, 1285, 1303, 1311, 1322, 1329-1331, 1334, 1336, "
         "1354-1356, 1359-1373",
     .englishRowCount = 390,
     .emptyRows = "",
     .otherPlaceholders = "38, 318",
     .rowsEndingInBlanks =
         "22, 24, 59, 68, 79-80, 83, 85-90, 92-96, 100, 110, 112, 114, 118, 120-121, 135-139, 141, 147, "
         "158, 160, 167-168, 174, 179-180, 183-185, 189-191, 198, 201, 214, 235, 249, 261-264, 270-274, "
         "301, 303-306, 310-311, 313, 315, 317, 335, 349-350, 356, 371, 377, 388, 390, 396, 401, 405, "
         "407-408, 416, 420, 422, 424, 426, 430, 432, 434, 436, 438, 449, 451, 453, 472, 494, 500, 503, "
         "505, 545, 556, 562, 571, 581, 587, 589, 592-593, 595, 604, 621, 628, 638, 641-643, 645, 647, "
         "649, 658, 660-664, 670, 676, 686, 699, 705, 708, 724-725, 736, 756-757, 761-762, 764, 774, 864, "
         "875-877, 880-881, 896, 899, 910, 967, 969, 977, 1022, 1084, 1099-1100, 1108-1109, 1112, 1124, "
         "1131, 1134, 1148, 1154, 1156, 1161, 1170, 1210, 1227, 1262, 1288, 1292, 1295, 1312, 1326, 1346, "
         "1352, 1357",
     .rowsEndingInTwoBlanks = "198, 249, 645, 705, 1112, 1131",
     .rowsBeginningWithBlanks = "252, 253, 258, 260, 262, 268, 269, 348",
     .fewerLineFeeds =
         "4, 5, 6, 10, 79, 81, 91, 95, 141, 150, 151, 153, 154, 155, 156, 160, 162, 164, 199, 200, 202, "
         "216, 226, 440-449, 458, 459, 460, 472, 507, 537, 538, 581, 583, 584, 918, 1112, 1203",
     .moreLineFeeds = "",
     .menuRowsWithoutAmpersand = "1237, 1252",
     .otherAcceleratorTexts = "1225, 1230"},
    {.name = "French",
     .languageIndex = 2,
     .table = &MessageStrings_French,
     .englishRows =
         "16, 41, 65, 67, 69, 71, 97, 219, 240-241, 244, 278, 331-332, 542, 566-569, 700, 709, 717-718, "
         "727-728, 733, 738, 795-803, 811-812, 814, 816-837, 839-840, 845-846, 866, 886, 893-895, 901-904, "
         "906-909, 920-922, 954, 959, 961, 995, 998-999, 1037, 1057, 1067, 1092, 1095-1097, 1128, "
         "1141-1142, 1146, 1201, 1211-1212, 1218, 1223, 1264, 1294, 1303, 1307, 1330, 1358-1373",
     .englishRowCount = 124,
     .emptyRows = "0",
     .otherPlaceholders = "368",
     .rowsEndingInBlanks = "935, 967, 1073, 1171",
     .rowsEndingInTwoBlanks = "",
     .rowsBeginningWithBlanks =
         "128-129, 252-253, 258, 260-264, 267-274, 276, 280-281, 348, 350, 736, 1026-1028, 1299-1300",
     .fewerLineFeeds = "79, 81, 91, 141, 160, 162, 164, 199, 200, 202, 461, 584, 1203",
     .moreLineFeeds = "582, 767, 931, 953",
     .menuRowsWithoutAmpersand = "1237",
     .otherAcceleratorTexts = ""},
    {.name = "Spanish",
     .languageIndex = 4,
     .table = &MessageStrings_Spanish,
     .englishRows = "0-239, 241-691, 693-745, 747-966, 968-1373",
     .englishRowCount = 1370,
     .emptyRows = "",
     .otherPlaceholders = "",
     .rowsEndingInBlanks = "",
     .rowsEndingInTwoBlanks = "",
     .rowsBeginningWithBlanks =
         "122-125, 128-129, 252-253, 258, 260-264, 267-274, 276, 348, 350, 736, 1026-1028, 1299-1300",
     .fewerLineFeeds = "",
     .moreLineFeeds = "",
     .menuRowsWithoutAmpersand = "",
     .otherAcceleratorTexts = ""},
};
// clang-format on

void PrintTo(const LanguageFacts& facts, std::ostream* os)
{
    *os << facts.name;
}

// Shared by the menu checks. The ids are not one run, because rows 355 and 1308 lie outside the
// 1220-1253 block.
constexpr const char* kMenuRows = "355, 1220-1253, 1308";

// Becomes part of the test's name, where GoogleTest accepts letters, digits and underscores and
// requires each name to be unique.
std::string NameOf(const ::testing::TestParamInfo<LanguageFacts>& info)
{
    return info.param.name;
}

// GoogleTest builds a fresh fixture for each test, so both maps are made anew and no test can
// disturb another's rows.
class LatinTable : public ::testing::TestWithParam<LanguageFacts>
{
protected:
    std::map<uint32_t, std::u16string> english = RowsById(MessageStrings_English());
    std::map<uint32_t, std::u16string> rows = RowsById(GetParam().table());
};

size_t CountOf(std::u16string_view text, char16_t c)
{
    return static_cast<size_t>(std::ranges::count(text, c));
}

// Gives 2 for "ab  ": the last other character is at index 1, and 4 - 1 - 1 is 2. A text made up
// of blanks counts in full, and an empty one gives 0.
size_t TrailingBlanks(std::u16string_view text)
{
    const size_t last = text.find_last_not_of(u' ');
    return last == std::u16string_view::npos ? text.size() : text.size() - 1 - last;
}

} // namespace

TEST_P(LatinTable, HoldsEveryIdOnceInTheSlotOrderOfEnglish)
{
    const auto table = GetParam().table();
    const auto reference = MessageStrings_English();
    ASSERT_EQ(table.size(), kMessageStringCount);
    std::set<uint32_t> empty;
    for (size_t slot = 0; slot < table.size(); ++slot) {
        ASSERT_EQ(table[slot].id, reference[slot].id) << "slot " << slot;
        // Null and empty are kept apart: an empty row is allowed where the record lists it, a null
        // one nowhere.
        EXPECT_FALSE(table[slot].text.IsNull()) << table[slot].id;
        if (table[slot].text.View().empty()) {
            empty.insert(table[slot].id);
        }
    }
    // The map holds an id once, so a repeated id in the array would make it smaller than the
    // number of slots.
    EXPECT_EQ(rows.size(), kMessageStringCount);
    EXPECT_EQ(empty, ParseIdRanges(GetParam().emptyRows));
}

TEST_P(LatinTable, RowsEqualToEnglishAreExactlyTheListedOnes)
{
    std::set<uint32_t> equal;
    for (const auto& [id, text] : rows) {
        if (text == english.at(id)) {
            equal.insert(id);
        }
    }
    const std::set<uint32_t> listed = ParseIdRanges(GetParam().englishRows);
    EXPECT_EQ(listed.size(), GetParam().englishRowCount);
    std::vector<uint32_t> translatedByMistake;
    // set_difference needs both inputs sorted, which std::set guarantees. Two one-way differences
    // are taken rather than one comparison, so a failure names just the offending rows and not two
    // lists of hundreds of ids.
    std::ranges::set_difference(equal, listed, std::back_inserter(translatedByMistake));
    std::vector<uint32_t> notEnglish;
    std::ranges::set_difference(listed, equal, std::back_inserter(notEnglish));
    EXPECT_EQ(translatedByMistake, std::vector<uint32_t>{}) << "rows left in English";
    EXPECT_EQ(notEnglish, std::vector<uint32_t>{}) << "rows that must be English";
}

TEST_P(LatinTable, PlaceholdersFollowTheEnglishRows)
{
    std::set<uint32_t> exceptions = ParseIdRanges(GetParam().otherPlaceholders);
    // The title tokens are excused from matching but not obliged to differ. The Spanish ones equal
    // the English, while French and Danish have wordings of their own.
    exceptions.merge(ParseIdRanges("787-793"));
    std::set<uint32_t> differing;
    for (const auto& [id, text] : rows) {
        if (PrintfConversions(text) != PrintfConversions(english.at(id))) {
            differing.insert(id);
        }
    }
    std::vector<uint32_t> unexpected;
    std::ranges::set_difference(differing, exceptions, std::back_inserter(unexpected));
    EXPECT_EQ(unexpected, std::vector<uint32_t>{});
    std::vector<uint32_t> listedButEqual;
    // The reverse check leaves the title tokens out on purpose. It finds entries of
    // otherPlaceholders that have gone stale because the row now takes the same conversions as
    // English.
    std::ranges::set_difference(ParseIdRanges(GetParam().otherPlaceholders), differing,
                                std::back_inserter(listedButEqual));
    EXPECT_EQ(listedButEqual, std::vector<uint32_t>{});
}

TEST_P(LatinTable, BlanksAtTheEndsAreExactlyTheListedOnes)
{
    std::set<uint32_t> endingInBlanks;
    std::set<uint32_t> twoBlanks;
    std::set<uint32_t> leading;
    for (const auto& [id, text] : rows) {
        const size_t trailing = TrailingBlanks(text);
        // Caps the count, because the two sets below tell one blank from two but would not show a
        // third.
        EXPECT_LE(trailing, 2u) << id;
        if (trailing > 0) {
            endingInBlanks.insert(id);
        }
        if (trailing == 2) {
            twoBlanks.insert(id);
        }
        // The test for an empty text has to come first: front() on an empty string is undefined,
        // and the French record does list an empty row.
        if (!text.empty() && text.front() == u' ') {
            leading.insert(id);
        }
        EXPECT_FALSE(text.starts_with(u'\t')) << id;
    }
    EXPECT_EQ(endingInBlanks, ParseIdRanges(GetParam().rowsEndingInBlanks));
    EXPECT_EQ(twoBlanks, ParseIdRanges(GetParam().rowsEndingInTwoBlanks));
    EXPECT_EQ(leading, ParseIdRanges(GetParam().rowsBeginningWithBlanks));
}

TEST_P(LatinTable, LineFeedsDifferFromEnglishOnlyInTheListedRows)
{
    std::set<uint32_t> fewer;
    std::set<uint32_t> more;
    for (const auto& [id, text] : rows) {
        const size_t own = CountOf(text, u'\n');
        const size_t reference = CountOf(english.at(id), u'\n');
        // A row lands in one set at most, and equal counts go in neither. French row 767 has a
        // single line feed and is listed as having more, so its English row has none.
        if (own < reference) {
            fewer.insert(id);
        } else if (own > reference) {
            more.insert(id);
        }
        EXPECT_EQ(CountOf(text, u'\r'), CountOf(english.at(id), u'\r')) << id;
    }
    EXPECT_EQ(fewer, ParseIdRanges(GetParam().fewerLineFeeds));
    EXPECT_EQ(more, ParseIdRanges(GetParam().moreLineFeeds));
}

TEST_P(LatinTable, MenuRowsMarkOneAccessLetterAndKeepTheEnglishKeyNames)
{
    const std::set<uint32_t> withoutAmpersand = ParseIdRanges(GetParam().menuRowsWithoutAmpersand);
    const std::set<uint32_t> otherKeys = ParseIdRanges(GetParam().otherAcceleratorTexts);
    for (const uint32_t id : ParseIdRanges(kMenuRows)) {
        const std::u16string& text = rows.at(id);
        // Counts the ampersands but does not look at what follows them, so this fixes how many
        // marks a row has and not which letter is marked.
        EXPECT_EQ(CountOf(text, u'&'), withoutAmpersand.contains(id) ? 0u : 1u) << id;
        const std::u16string& reference = english.at(id);
        const size_t tab = reference.find(u'\t');
        // Rows without a key name have nothing to compare, and the listed exceptions are dealt
        // with in the loop below.
        if (tab == std::u16string::npos || otherKeys.contains(id)) {
            continue;
        }
        // Searches from the end, so what is compared is the part after the row's last tab. A
        // missing tab has to stop the test here, since substr() throws when given npos.
        const size_t ownTab = text.rfind(u'\t');
        ASSERT_NE(ownTab, std::u16string::npos) << id;
        EXPECT_EQ(text.substr(ownTab), reference.substr(tab)) << id;
    }
    for (const uint32_t id : otherKeys) {
        // Keeps the exception list honest: a listed row whose key text matches English again
        // fails. The comparison is case-sensitive, so Danish "CTRL+P" counts as different from
        // "Ctrl+P". A listed id needs a tab in both tables, or substr() throws.
        EXPECT_NE(rows.at(id).substr(rows.at(id).rfind(u'\t')),
                  english.at(id).substr(english.at(id).find(u'\t')))
            << id;
    }
}

TEST_P(LatinTable, DumpListsTheSlotOrder)
{
    TempDir dir;
    // Takes the path of dir, so the directory has to be created first and outlive the reading of
    // the dump.
    auto host = std::make_shared<RecordingTextTableHost>(dir.Path());
    InstallBuiltInTextTables();
    SetTextTableHost(host);
    // Selection comes after installing the tables and before the dump, because the dump writes
    // whichever table is selected at that moment.
    ASSERT_EQ(SelectMessageStringTable(GetParam().languageIndex), 0u);
    ASSERT_TRUE(DumpMessageStringTable());
    std::vector<std::u16string> ids;
    for (const std::u16string& line : DumpLines(dir.Path() / kMessageStringTableFileName)) {
        ids.push_back(IdOfLine(line));
    }
    SetTextTableHost(nullptr);
    ASSERT_EQ(ids.size(), kMessageStringCount);
    // Parentheses matter: they build a vector from the iterator range, whereas braces would make a
    // vector of two iterators. The three ids show row 1371 sitting in slot 1324, ahead of row
    // 1324.
    EXPECT_EQ(std::vector(ids.begin() + 1323, ids.begin() + 1326),
              (std::vector<std::u16string>{u"1323", u"1371", u"1324"}));
    EXPECT_EQ(std::vector(ids.end() - 3, ids.end()),
              (std::vector<std::u16string>{u"1370", u"1372", u"1373"}));
}

INSTANTIATE_TEST_SUITE_P(Languages, LatinTable, ::testing::ValuesIn(kLanguages), NameOf);

namespace {

// Where a quoted text must stand in its row.
enum class Place
{
    Whole,
    Start,
    End,
    Inside,
    Nowhere
};

struct QuotedRow
{
    int languageIndex;
    uint32_t id;
    std::u16string text;
    // Most entries quote a complete row and leave this out. The other places allow a row to be
    // pinned by a fragment, and more than one entry may name the same row, as Danish 335 does to
    // require " og " and rule out "&".
    Place place = Place::Whole;
};

// The entries cover more than the three languages of kLanguages: one names language 5, as the
// order is free and the test selects the language afresh for each entry.
const QuotedRow kQuotedRows[] = {
    {2, 0, u""},
    {2, 368, u"Impossible de lire les unit\u00E9s accept\u00E9es par le param\u00E8tre num\u00E9ro %d !"},
    {2, 787, u"%Nom de site%"},
    {2, 788, u"%Nom d'enregistrement%"},
    {2, 789, u"%Date de cr\u00E9ation%"},
    {2, 790, u"%Date et heure de cr\u00E9ation%"},
    {2, 791, u"%Type d'enregistrement%"},
    {2, 792, u"%N\u00B0 de s\u00E9rie%"},
    {2, 793, u"%Type de sonde%"},
    {2, 767,
     u"Impossible d'effacer, la sonde connect\u00E9e ayant un enregistrement en cours ou en pause pour ce "
     u"site\n\"%s\""},
    {2, 931, u"R\u00E9glage\n de l'horloge"},
    {2, 953, u"R\u00E9initialisation\naux valeurs usine"},
    {2, 582, u"\n", Place::Start},
    {2, 583, u"\n", Place::Start},
    {2, 1232, u"Editio&n"},
    {2, 1233, u"&Couper\tCtrl+X"},
    {2, 1234, u"&Copier\tCtrl+C"},
    {2, 1235, u"&Coller\tCtrl+V"},
    {2, 1237, u"Propri\u00E9t\u00E9s...\tAlt+Enter"},
    {2, 1224, u"N&ote sur un Site \tCtrl+Alt+S"},
    {2, 1225, u"Note sur un &Enregistrement \tCtrl+Alt+L"},
    {2, 1026, u"      T", Place::Start},
    {2, 1027, u"      T", Place::Start},
    {2, 1028, u"      T", Place::Start},
    {2, 1299, u"    M", Place::Start},
    {2, 1300, u"    A", Place::Start},
    {2, 755, u" \u2013 ", Place::Inside},
    {12, 0, u"Error"},
    {12, 38, u"%u of %u bytes"},
    {12, 318, u"Behage postere en v\u00E6rdi nemlig opstemthed imellem %0.2f og %0.2f."},
    {12, 19, u"%d%%", Place::End},
    {12, 20, u"%d%%", Place::End},
    {12, 124, u"Offline"},
    {12, 125, u"Online"},
    {12, 129, u"On"},
    {12, 787, u"%LokalitetNavn%"},
    {12, 788, u"%LogNavn%"},
    {12, 789, u"%LavDato%"},
    {12, 790, u"%LavDatoTid%"},
    {12, 791, u"%LogType%"},
    {12, 792, u"%SerieNum%"},
    {12, 793, u"%InstrumentType%"},
    {12, 262, u" M", Place::Start},
    {12, 440, u"E:", Place::Start},
    {12, 448, u"W:", Place::Start},
    {12, 246, u".", Place::End},
    {12, 1020, u":", Place::Nowhere},
    {12, 1021, u":", Place::Nowhere},
    {12, 1202, u":", Place::Nowhere},
    {12, 1056, u"Komma ("},
    {12, 335, u" og ", Place::Inside},
    {12, 782, u" og ", Place::Inside},
    {12, 335, u"&", Place::Nowhere},
    {12, 782, u"&", Place::Nowhere},
    {12, 384, u"\u2026", Place::End},
    {5, 384, u"Getrennt.", Place::End},
    {12, 1220, u"&Fil"},
    {12, 1221, u"&Ny"},
    {12, 1223, u"&Lokalitet"},
    {12, 1226, u"&Tilslut"},
    {12, 1222, u"Lokalitet & Gruppe"},
    {12, 1229, u"Eksport til & tekst"},
    {12, 1237, u"Egenskaber...\tAlt+Enter"},
    {12, 1252, u"Velmora og Hj\u00E6lp"},
    {12, 1224, u"\u2026\tCtrl+Alt+S", Place::End},
    {12, 1225, u"\u2026\tCtrl+Alt+", Place::End},
    {12, 1230, u"\u2026\tCTRL+P", Place::End},
    {4, 240, u"NOT Used"},
    {4, 692, u"Start Polling"},
    {4, 746,
     u"Another file with the same name exists in the 'Site Data' folder.\nDo you want to overwrite existing "
     u"file\n%s and continue?"},
    {4, 967, u"Currrent Working Directory is set to"},
    {4, 787, u"%SiteName%"},
    {4, 792, u"%SerialNum%"},
};

using SelectedLanguage = SelectedTextTables;

} // namespace

TEST_F(SelectedLanguage, QuotedRowsStandAsQuoted)
{
    for (const QuotedRow& row : kQuotedRows) {
        // Adds the language and row to any failure below, which the bare comparison of two texts
        // would not reveal.
        SCOPED_TRACE(testing::Message() << "language " << row.languageIndex << ", row " << row.id);
        ASSERT_EQ(SelectMessageStringTable(row.languageIndex), 0u);
        // Reads through the selected table rather than the array, so this also proves that the
        // language index leads lookups to the right texts.
        const std::u16string text(GetMessageString(row.id).View());
        switch (row.place) {
        case Place::Whole:
            EXPECT_EQ(text, row.text);
            break;
        case Place::Start:
            EXPECT_TRUE(text.starts_with(row.text));
            break;
        case Place::End:
            EXPECT_TRUE(text.ends_with(row.text));
            break;
        case Place::Inside:
            EXPECT_NE(text.find(row.text), std::u16string::npos);
            break;
        case Place::Nowhere:
            EXPECT_EQ(text.find(row.text), std::u16string::npos);
            break;
        }
    }
}

namespace {

// A message formatted from the selected table with the English row's arguments, shown in a box.
std::u16string ShownMessage(const RecordingTextTableHost& host, uint32_t id, const auto&... args)
{
    // The pointer comes from a temporary CWideString, which lives until the end of this full
    // expression and so until the call has returned.
    ShowInfoMessageBox(CWideString(GetMessageStringBuffer(id), args...).View().data());
    // Takes the latest box, since a test may show several. If none was shown, the empty result
    // makes the caller's comparison fail instead of reading from an empty list.
    return host.boxes.empty() ? std::u16string() : host.boxes.back().text;
}

} // namespace

TEST_F(SelectedLanguage, DanishElevationPromptShowsTheBoundsWithoutTheUnit)
{
    ASSERT_EQ(SelectMessageStringTable(12), 0u);
    // Three arguments go in as for the English row, but the Danish text has two %0.2f conversions.
    // Those take the bounds, giving -3000.00 and 30000.00, and the trailing unit is left unread.
    EXPECT_EQ(ShownMessage(*host, 318, -3000.0, 30000.0, u"ft"),
              u"Behage postere en v\u00E6rdi nemlig opstemthed imellem -3000.00 og 30000.00.");
}

TEST_F(SelectedLanguage, DanishUploadProgressShowsTheDigitsOfEnglish)
{
    // The largest 32-bit value, 2^32 - 1, shows that the conversion is unsigned; read as signed it
    // would print as -1.
    const uint32_t sent = 4294967295u;
    const uint32_t total = 65536u;
    ASSERT_EQ(SelectMessageStringTable(0), 0u);
    // The English text is kept before the switch, because the next lookup reads the Danish table.
    // Row 38 is listed with conversions of its own, so equal output has to be shown by formatting
    // and not by comparing the rows.
    const std::u16string english = ShownMessage(*host, 38, sent, total);
    ASSERT_EQ(SelectMessageStringTable(12), 0u);
    EXPECT_EQ(ShownMessage(*host, 38, sent, total), english);
    EXPECT_EQ(english, u"4294967295 of 65536 bytes");
}

TEST_F(SelectedLanguage, FrenchUnitsMessageShowsTheParameterNumberAndNoSensorSlot)
{
    ASSERT_EQ(SelectMessageStringTable(2), 0u);
    // The French row has one %d, which takes the 7; the 3 stays unused because surplus arguments
    // are ignored.
    EXPECT_EQ(ShownMessage(*host, 368, 7, 3),
              u"Impossible de lire les unit\u00E9s accept\u00E9es par le param\u00E8tre num\u00E9ro 7 !");
    // 1374 is one above the highest id, and looking it up is expected to yield the same text as
    // row 0.
    EXPECT_EQ(std::u16string(GetMessageString(0).View()), std::u16string(GetMessageString(1374).View()));
}

TEST(FrenchTable, StaysWithinLatin1ButForTheEnDashOf755)
{
    for (const StringTableEntry& e : MessageStrings_French()) {
        for (const char16_t c : e.text.View()) {
            // 0xFF is the last Latin-1 code. Any character above it has to be the en dash and has
            // to stand in row 755; one of the two alone is not enough.
            if (c > 0xFF) {
                EXPECT_TRUE(e.id == 755 && c == u'\u2013') << e.id;
            }
        }
    }
}

TEST(TitleTokenSpellings, ListEveryTablesTokenOnceUpperCasedEnglishFirst)
{
    // The table indices whose tokens must be recognised. A new language has to be added by hand,
    // or its spellings go unchecked.
    const int languages[] = {0, 1, 2, 3, 4, 5, 6, 7, 12, 13, 14};
    for (uint32_t id = 787; id <= 793; ++id) {
        const std::vector<std::u16string> spellings = BuiltInTitleTokenSpellings(id);
        ASSERT_FALSE(spellings.empty()) << id;
        CWideString english(RowsById(MessageStrings_English()).at(id).c_str());
        english.MakeUpper();
        // The English spelling has to come first, and in upper case, so the expected text is
        // raised the same way before comparing.
        EXPECT_EQ(spellings.front(), english.View()) << id;
        // Building a set drops repeats, so equal sizes prove the spellings distinct. Languages do
        // share tokens: the Danish record lists row 791 as equal to English, and that spelling may
        // appear just once.
        EXPECT_EQ(std::set(spellings.begin(), spellings.end()).size(), spellings.size()) << id;
        for (const int language : languages) {
            CWideString own(RowsById(GetBuiltInMessageStrings(language)).at(id).c_str());
            own.MakeUpper();
            EXPECT_TRUE(std::ranges::find(spellings, own.View()) != spellings.end()) << language << " " << id;
        }
    }
    EXPECT_EQ(BuiltInTitleTokenSpellings(787).front(), u"%SITENAME%");
    EXPECT_EQ(BuiltInTitleTokenSpellings(793).front(), u"%DEVICETYPE%");
    // A French default title and a Danish one are recognised as the site-name token.
    const std::vector<std::u16string> siteName = BuiltInTitleTokenSpellings(787);
    EXPECT_TRUE(std::ranges::find(siteName, u"%NOM DE SITE%") != siteName.end());
    EXPECT_TRUE(std::ranges::find(siteName, u"%LOKALITETNAVN%") != siteName.end());
    // 786 and 794 are the neighbours on either side of the token range, 0 and 1373 the ends of the
    // table. An id that is no token has to give an empty list.
    for (const uint32_t id : {0u, 786u, 794u, 1373u}) {
        EXPECT_TRUE(BuiltInTitleTokenSpellings(id).empty()) << id;
    }
}
