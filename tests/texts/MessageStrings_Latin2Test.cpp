/*
 * Tests the German, Italian and Portuguese message tables against English, one record of facts per
 * language in Languages(). The main fixture reads the arrays directly; its tests gather the ids
 * whose blanks, line feeds or wording depart from English and compare them with the record's range
 * strings. Two separate tests look closer at the Italian runs of English rows and at the
 * Portuguese characters beyond Latin-1. The last fixture adds the text table sandbox and goes
 * through the selected language, so that lookups and the dump are shown to deliver the same rows
 * as the arrays.
 */
#include "texts/Texts.h"

#include "foundation/MessageStringTable.h"

#include "TextTableChecks.h"
#include "TextTableSandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

// The German, Italian and Portuguese message tables, each checked against the English table by the
// facts of its language: which rows stay English, where blanks and line feeds differ, the menu access
// letters and the rows whose wording is fixed.

namespace {

// The text is a view, which is fine for the string literals used here; a string built on the fly
// would be gone by the time a test reads it.
struct Latin2QuotedRow
{
    uint32_t id;
    std::u16string_view text;
};

// The records are filled by position and have a row of string fields side by side, so the order of
// the members is part of the contract: a new field in the middle would shift the later strings
// without a compiler error.
struct Latin2Facts
{
    const char* name;
    int languageIndex;
    std::span<const StringTableEntry> (*array)();
    std::string_view englishRows;
    // Stated apart from the ranges so that an edit to table and list together still needs a
    // deliberate change here.
    size_t englishRowCount;
    // Rows that end in a blank where the English row does not.
    std::string_view addedEndBlanks;
    // Rows whose leading blanks differ in number from the English row's.
    std::string_view otherLeadingBlanks;
    // Compares counts, so a feed that merely moved within a row does not show up here. An empty
    // string demands that no row falls short, as for Portuguese.
    std::string_view fewerLineFeeds;
    std::string_view moreLineFeeds;
    // Menu rows without an access letter; every other menu row marks exactly one.
    std::string_view menuRowsWithoutAccessLetter;
    // Menu rows whose key names after the tab are not the English ones.
    std::string_view otherAccelerators;
    // Wordings checked twice: once against the array and once through the lookup with the language
    // selected.
    std::vector<Latin2QuotedRow> quoted;
};

// GoogleTest finds this by argument-dependent lookup and prints the language name instead of the
// raw bytes of the record.
void PrintTo(const Latin2Facts& facts, std::ostream* out)
{
    *out << facts.name;
}

const std::vector<Latin2Facts>& Languages()
{
    // Built on the first call and then shared. Both suites at the end take their parameters from
    // this list, so a record added here is picked up by each of them.
    static const std::vector<Latin2Facts> languages = {
        {
            "German",
            5,
            &MessageStrings_German,
            "0-1, 15-16, 25, 40-41, 43-53, 61-66, 69-75, 97, 102, 107-109, 111-112, 124-125, 140, 143-144, "
            "149, 159, 176, 186, 188, 191-192, 194, 196-198, 205-209, 217-220, 229, 238-241, 243-244, 246, "
            "249-255, 257, 259-260, 265-266, 268-269, 275, 277-279, 281-292, 295-296, 319-326, 330-333, "
            "346, 351, 353-354, 359-360, 362-364, 367-368, 378-383, 385-387, 389, 391, 393, 395, 397, 399, "
            "402, 404, 406, 409-411, 413-415, 417, 419, 421, 423, 425, 427-429, 431, 433, 435, 437, 439, "
            "452, 454, 457, 463-464, 466-467, 469, 471, 474, 476, 478, 480, 482, 484, 486, 488, 490-493, "
            "495-496, 498, 501-502, 504, 510-511, 513, 515, 517, 519, 522, 524, 526, 528-531, 533-536, "
            "540-542, 544, 546, 548-550, 552, 554-555, 557, 559-561, 563-570, 572, 574-580, 588, 590, 594, "
            "596, 598-602, 605-607, 609, 618, 620, 629-636, 650, 652-657, 672-673, 675, 677-678, 681, 683, "
            "685, 687-690, 700, 702, 704, 706-707, 709-722, 727-733, 735, 737-739, 741-744, 747, 752-753, "
            "762, 766, 775, 779-786, 788, 791, 794-844, 847-863, 866-867, 874, 884-887, 893-895, 901-909, "
            "920-922, 924-928, 948, 954-955, 957-962, 983, 986, 990, 998-999, 1014, 1018-1019, 1034, 1057, "
            "1076-1077, 1085, 1092, 1095-1097, 1101, 1116, 1127, 1141-1142, 1152-1153, 1155-1157, 1166, "
            "1168, 1176-1177, 1185, 1187-1188, 1192-1194, 1201, 1208-1209, 1231-1233, 1240-1241, 1254-1256, "
            "1259, 1263-1264, 1274-1275, 1284, 1294, 1296-1297, 1303, 1307, 1309-1313, 1316, 1322, "
            "1329-1330, 1332-1334, 1336, 1352-1373",
            528,
            "18, 27, 106, 245, 356, 666, 669, 670, 1038, 1120, 1299, 1304, 1321, 1323",
            "128, 597, 736",
            "91, 150, 151, 199, 200, 202, 458, 459, 460, 461, 537, 538, 1112, 160, 162, 164, 216, 581",
            "141, 776, 777, 778",
            "1237",
            "1237",
            {
                {787, u"%StandortName%"},
                {788, u"%LogName%"},
                {789, u"%ErstellungsDatum%"},
                {790, u"%ErstellungsDatumZeit%"},
                {791, u"%LogType%"},
                {792, u"%SerienNum%"},
                {793, u"%GerätTyp%"},
                {1220, u"&Datei"},
                {355, u"&Werkzeuge"},
                {1224, u"Standort &Notiz...\tCtrl+Alt+S"},
                {1222, u"Standort & Gruppe"},
                {1237, u"Eigenschaften...\tAlt+Eingabe"},
                {1230, u"&Drucken...\tCtrl+P"},
            },
        },
        {
            "Italian",
            7,
            &MessageStrings_Italian,
            "0-1, 8, 15-16, 25, 39-41, 43-53, 61-66, 69-75, 94, 97-98, 102, 107-109, 111-112, 116-119, 140, "
            "142-144, 149, 159, 176, 186, 188, 191-192, 194, 196-198, 205-209, 217-225, 227, 229, 236-241, "
            "243-244, 246, 249-255, 257, 259-260, 265-266, 268-269, 275, 277-279, 281-293, 295-296, 298, "
            "319-326, 330-333, 343, 346-347, 351, 353-354, 359-360, 362-364, 367-370, 372-376, 378-383, "
            "385-439, 451-454, 457, 463-464, 466-467, 469, 471, 474, 476, 478, 480-482, 484, 486, 488-493, "
            "495-498, 501-502, 504-505, 510-519, 522, 524, 526, 528-531, 533-536, 540-542, 544, 546, "
            "548-550, 552, 554-555, 557-561, 563-570, 572, 574-580, 588, 590, 594, 596, 598-602, 605-607, "
            "609, 611, 614-615, 617-618, 620, 625, 629-636, 639, 650, 652-657, 669-670, 672-673, 675, "
            "677-683, 685-690, 700, 702, 704, 706-707, 709-722, 727-733, 735, 737-744, 747, 752-753, 762, "
            "766, 775, 779-786, 794-839, 841-863, 866-867, 878-879, 883-887, 892-897, 901-909, 911, "
            "920-922, 924-928, 935-938, 943, 954-955, 957-962, 983, 985-986, 990, 998-999, 1012-1024, 1034, "
            "1057, 1060, 1076, 1078-1089, 1092, 1095-1097, 1101, 1110, 1116, 1127, 1138, 1141-1142, 1146, "
            "1152-1153, 1155-1157, 1166, 1168, 1176-1177, 1184-1185, 1187-1188, 1192-1194, 1201, 1208-1209, "
            "1211-1212, 1220, 1232-1233, 1239-1241, 1243, 1246, 1249-1256, 1259, 1263-1264, 1266, 1268, "
            "1274-1275, 1281, 1284-1287, 1294, 1296-1297, 1303, 1306-1317, 1319-1320, 1322, 1327-1334, "
            "1336-1337, 1352-1373",
            664,
            "539, 726, 898-900, 948, 974, 1067, 1071, 1108, 1126",
            "122-125, 128, 129, 258, 276, 350, 736, 1299, 1300",
            "4-6, 79, 81, 91, 141, 150, 151, 153-156, 160, 162, 164, 199, 200, 202, 226, 340, 440-449, "
            "458-461, 472, 507, 537, 538, 581, 583, 584, 918, 1109, 1112, 1203",
            "",
            "1237",
            "1225",
            {
                {787, u"%NomeDelSito%"},
                {788, u"%NomeDelLog%"},
                {789, u"%DataDiCreazione%"},
                {790, u"%OraDiCreazione%"},
                {791, u"%TipoDiLog%"},
                {792, u"%NumSeriale%"},
                {793, u"%TipoDiSonda%"},
                {297, u"inserire un valore per l'EOS della sonda tra 5 e 10"},
                {1221, u"&Nuovo"},
                {1230, u"&Stampa...\tCtrl+P"},
                {1231, u"E&sci"},
                {1237, u"Propeietà...\tAlt+Enter"},
                {1225, u"&Log Note...\tCtrl+Alt+"},
                {1238, u"&Vedi"},
                {300, u"Impostazioni sito"},
                {874, u"Nome sito: %s"},
            },
        },
        {
            "Portuguese",
            3,
            &MessageStrings_Portuguese,
            "25, 39, 41, 52, 65-66, 75, 94, 98, 116-119, 129, 142, 144, 284-288, 291-292, 297-298, 330, "
            "332, 343, 347, 369-370, 398-439, 464, 466-467, 469, 471, 474, 476, 478, 480-482, 484, 486, "
            "490-491, 493, 496-498, 502, 504-505, 510-519, 522, 524, 526, 528, 530, 533-536, 540, 542, 544, "
            "546, 548-550, 552, 554-555, 557, 559, 561, 564-570, 572, 574, 576, 588, 590, 594, 596, 598, "
            "600-602, 611, 614, 617-618, 634, 639, 652, 669-670, 685-686, 690, 700, 709, 717-719, 727-729, "
            "733, 738-740, 744, 762, 775, 795-798, 800-802, 816-833, 835-837, 839-840, 845-846, 866, 878, "
            "883-884, 893, 896-897, 902-904, 906-909, 911, 920-922, 948, 954, 1013-1021, 1060, 1076, 1092, "
            "1096-1097, 1146, 1152, 1184, 1211-1212, 1239, 1241, 1254, 1268, 1281, 1285-1287, 1319-1320, "
            "1327-1328, 1330, 1337, 1363-1373",
            268,
            "80, 164, 183, 197-198, 200, 204-208, 226, 232, 237, 247-248, 281, 337, 339-340, 376, 440-443, "
            "445-448, 450, 458, 520, 585, 604-605, 625, 644-645, 668, 675, 684, 702, 750, 752-754, 758, "
            "760, 767, 769, 773, 780-781, 784, 849, 916-917, 926-927, 931-933, 936, 938, 940-944, 962-965, "
            "973, 988, 990-993, 1000-1004, 1006-1007, 1009-1012, 1023-1028, 1031, 1033, 1036, 1038-1047, "
            "1051, 1053-1054, 1057, 1059, 1061, 1063, 1065, 1070, 1075, 1079-1080, 1090, 1093, 1095, "
            "1102-1104, 1108, 1117, 1119, 1129-1130, 1134-1135, 1140, 1143, 1148, 1150-1151, 1154, "
            "1158-1160, 1162, 1164-1165, 1167-1171, 1173, 1175-1176, 1178, 1181-1182, 1186-1188, 1196, "
            "1198, 1204-1207, 1214-1217, 1273, 1278, 1283, 1291, 1295-1296, 1299-1300, 1309, 1314, 1325, "
            "1341, 1350",
            "",
            "",
            "",
            "",
            "",
            {
                {787, u"%Nome Local%"},
                {788, u"%Nome do Registro%"},
                {789, u"%Data de Criação%"},
                {790, u"%Hora da Criação%"},
                {791, u"%Tipo de Registro%"},
                {792, u"%Num.Série%"},
                {793, u"%Tipo de Instrumento%"},
                {1233, u"Cor&tar\tCtrl+X"},
                {1234, u"&Copiar\tCtrl+C"},
                {1235, u"&Colar\tCtrl+V"},
                {1246, u"&Configuração da Comunicação"},
                {1248, u"&Configuração dos Grãficos"},
                {1249, u"&Configuração da Visualização"},
                {1250, u"&Configuração da Visualização de Dados"},
                {1239, u"&Home"},
                {1241, u"&Sensor"},
            },
        },
    };
    return languages;
}

// The projection compares names by content, since a string_view on one side turns the stored
// pointer into text. The result is dereferenced unchecked, so the name has to be one that
// Languages() holds.
const Latin2Facts& FactsOf(std::string_view name)
{
    return *std::ranges::find(Languages(), name, &Latin2Facts::name);
}

// The index of the first other character is the number of blanks before it: "  T" gives 2. A text
// of nothing but blanks counts in full, and an empty one gives 0.
size_t LeadingBlanks(std::u16string_view text)
{
    const size_t first = text.find_first_not_of(u' ');
    return first == std::u16string_view::npos ? text.size() : first;
}

// Tests of this fixture belong to it alone: the derived fixture inherits the helpers, not the
// tests, and therefore needs an instantiation and a test of its own.
class TranslatedMessageTable : public ::testing::TestWithParam<Latin2Facts>
{
protected:
    std::span<const StringTableEntry> Entries() const { return GetParam().array(); }
    // Builds a new map on each call. Looping over the result directly is fine, as the loop keeps
    // it alive, but a test that holds references to rows has to store the map first.
    std::map<uint32_t, std::u16string> Rows() const { return RowsById(Entries()); }
    const std::map<uint32_t, std::u16string> english = RowsById(MessageStrings_English());
};

TEST_P(TranslatedMessageTable, HoldsEveryIdOnceInTheEnglishSlotOrder)
{
    const auto entries = Entries();
    const auto englishEntries = MessageStrings_English();
    ASSERT_EQ(entries.size(), kMessageStringCount);
    for (size_t slot = 0; slot < entries.size(); ++slot) {
        // Fatal, because a single row out of place would make the slots after it fail as well.
        ASSERT_EQ(entries[slot].id, englishEntries[slot].id) << "slot " << slot;
        const std::u16string_view text = entries[slot].text.View();
        // No row may be empty in these three languages, and there is no list of exceptions for it.
        EXPECT_FALSE(text.empty()) << entries[slot].id;
        EXPECT_FALSE(text.starts_with(u'\t')) << entries[slot].id;
    }
    // Equal slot and map sizes rule out a repeated id. The line below compares addresses, so the
    // language index must hand out this same array and not a copy.
    EXPECT_EQ(Rows().size(), kMessageStringCount);
    EXPECT_EQ(GetBuiltInMessageStrings(GetParam().languageIndex).data(), entries.data());
}

TEST_P(TranslatedMessageTable, RowsEqualToEnglishAreExactlyTheListedOnes)
{
    std::set<uint32_t> same;
    for (const auto& [id, text] : Rows()) {
        if (text == english.at(id)) {
            same.insert(id);
        }
    }
    // Whole sets are compared, so a row translated since and a row fallen back to English both
    // fail. The count that follows then has to agree with the record, for instance 528 for German.
    EXPECT_EQ(same, ParseIdRanges(GetParam().englishRows));
    EXPECT_EQ(same.size(), GetParam().englishRowCount);
}

TEST_P(TranslatedMessageTable, EveryFormatTakesTheArgumentsOfItsEnglishRow)
{
    // These rows are names between percent signs, such as "%LogName%", and not formats. Reading
    // them as conversions would report differences that mean nothing, so they are left to the
    // quoted rows.
    const std::set<uint32_t> titleTokens = ParseIdRanges("787-793");
    for (const auto& [id, text] : Rows()) {
        if (!titleTokens.contains(id)) {
            // No exceptions are listed for these languages. A caller passes the same arguments
            // whichever language is selected, so a conversion of another type or in another place
            // would read the wrong argument.
            EXPECT_EQ(PrintfConversions(text), PrintfConversions(english.at(id))) << id;
        }
    }
}

TEST_P(TranslatedMessageTable, BlanksAtTheEndsDifferOnlyInTheListedRows)
{
    std::set<uint32_t> addedEnd;
    std::set<uint32_t> otherLeading;
    for (const auto& [id, text] : Rows()) {
        const std::u16string& englishText = english.at(id);
        // Losing a closing blank is never allowed, whereas adding one is allowed in the listed
        // rows; that is why the two directions are treated differently.
        EXPECT_FALSE(englishText.ends_with(u' ') && !text.ends_with(u' ')) << id;
        if (text.ends_with(u' ') && !englishText.ends_with(u' ')) {
            addedEnd.insert(id);
        }
        // Compares the number of blanks and not just their presence, so a row that begins with
        // three instead of four is caught too.
        if (LeadingBlanks(text) != LeadingBlanks(englishText)) {
            otherLeading.insert(id);
        }
    }
    EXPECT_EQ(addedEnd, ParseIdRanges(GetParam().addedEndBlanks));
    EXPECT_EQ(otherLeading, ParseIdRanges(GetParam().otherLeadingBlanks));
}

TEST_P(TranslatedMessageTable, LineFeedsDifferOnlyInTheListedRows)
{
    std::set<uint32_t> fewer;
    std::set<uint32_t> more;
    for (const auto& [id, text] : Rows()) {
        // The counts are signed, as ranges::count returns a difference type; both sides come from
        // the same call, so the comparisons do not mix signed and unsigned.
        const auto count = std::ranges::count(text, u'\n');
        const auto englishCount = std::ranges::count(english.at(id), u'\n');
        if (count < englishCount) {
            fewer.insert(id);
        } else if (count > englishCount) {
            more.insert(id);
        }
        // Carriage returns and tabs stand as in English.
        EXPECT_EQ(std::ranges::count(text, u'\r'), std::ranges::count(english.at(id), u'\r')) << id;
        // An equal number of tabs leaves the text between them free to differ; the key names
        // behind the tab are compared in the menu test.
        EXPECT_EQ(std::ranges::count(text, u'\t'), std::ranges::count(english.at(id), u'\t')) << id;
    }
    EXPECT_EQ(fewer, ParseIdRanges(GetParam().fewerLineFeeds));
    EXPECT_EQ(more, ParseIdRanges(GetParam().moreLineFeeds));
}

TEST_P(TranslatedMessageTable, MenuRowsMarkOneAccessLetterAndKeepTheEnglishKeyNames)
{
    // Kept in a local because the loop takes references into it; calling Rows() for each id would
    // leave them pointing into a map already destroyed.
    const auto rows = Rows();
    const std::set<uint32_t> withoutAccessLetter = ParseIdRanges(GetParam().menuRowsWithoutAccessLetter);
    const std::set<uint32_t> otherAccelerators = ParseIdRanges(GetParam().otherAccelerators);
    for (const uint32_t id : ParseIdRanges("355, 1220-1253, 1308")) {
        const std::u16string& text = rows.at(id);
        EXPECT_EQ(std::ranges::count(text, u'&'), withoutAccessLetter.contains(id) ? 0 : 1) << id;
        // An ampersand marks the character after it, so one at the very end would be counted above
        // and still mark nothing.
        EXPECT_FALSE(text.ends_with(u'&')) << id;
        const std::u16string& englishText = english.at(id);
        const size_t tab = englishText.find(u'\t');
        // Requires the tab in both texts or in neither. Being fatal, it also protects the substr()
        // below, which throws if the text has no tab to start from.
        ASSERT_EQ(text.find(u'\t') == std::u16string::npos, tab == std::u16string::npos) << id;
        // An exempted row still has to have its tab, as the check above ran first. German row 1237
        // is such a case: it ends in "Alt+Eingabe".
        if (tab != std::u16string::npos && !otherAccelerators.contains(id)) {
            EXPECT_EQ(text.substr(text.find(u'\t')), englishText.substr(tab)) << id;
        }
    }
}

TEST_P(TranslatedMessageTable, QuotedRowsStandAsQuoted)
{
    const auto rows = Rows();
    for (const Latin2QuotedRow& row : GetParam().quoted) {
        EXPECT_EQ(rows.at(row.id), row.text) << row.id;
    }
}

// Italian lists its English rows only by their longest stretches; each is a whole run of English rows.
TEST(ItalianMessageTable, LongestEnglishStretchesAreWholeRuns)
{
    const auto italian = RowsById(MessageStrings_Italian());
    const auto english = RowsById(MessageStrings_English());
    // The first and last id of each run, both included. 794-839 and 841-863 are parted by row 840
    // alone, which is checked from both sides as the successor of one and the predecessor of the
    // other.
    const std::pair<uint32_t, uint32_t> stretches[] = {{794, 839}, {841, 863},   {1352, 1373}, {709, 722},
                                                       {281, 293}, {1012, 1024}, {1078, 1089}, {1306, 1317}};
    for (const auto& [first, last] : stretches) {
        for (uint32_t id = first; id <= last; ++id) {
            EXPECT_EQ(italian.at(id), english.at(id)) << id;
        }
        // The row before a run has to differ, or the run would begin earlier than stated. The
        // smallest first id is 281, so the subtraction cannot wrap below zero.
        EXPECT_NE(italian.at(first - 1), english.at(first - 1)) << first;
        // 1373 is the highest id, so the run that ends there has no successor; at() would throw
        // for 1374.
        if (last < 1373) {
            EXPECT_NE(italian.at(last + 1), english.at(last + 1)) << last;
        }
    }
    // The texts that lose their line breaks lose every one of them.
    for (const uint32_t id : ParseIdRanges(FactsOf("Italian").fewerLineFeeds)) {
        // Stricter than the comparison of counts: a listed row that kept even one of several
        // breaks would pass there and fail here.
        EXPECT_EQ(italian.at(id).find(u'\n'), std::u16string::npos) << id;
    }
}

// Beyond Latin-1 the Portuguese texts use only the right single quotation mark and the en dash, each in
// its own rows.
TEST(PortugueseMessageTable, CharactersBeyondLatin1StandInTheirRows)
{
    std::set<uint32_t> quotationMarks;
    std::set<uint32_t> enDashes;
    for (const auto& [id, text] : RowsById(MessageStrings_Portuguese())) {
        // Walks the characters one by one, so a row with both marks would enter both sets, and
        // repeated marks in a row add its id once.
        for (const char16_t c : text) {
            if (c == u'\u2019') {
                quotationMarks.insert(id);
            } else if (c == u'\u2013') {
                enDashes.insert(id);
            } else {
                // Whatever is neither of the two marks has to fit in Latin-1, whose last code is
                // 0xFF.
                EXPECT_LE(c, 0xFF) << id;
            }
        }
    }
    EXPECT_EQ(quotationMarks, ParseIdRanges("198, 622, 627, 640-643, 645, 1120, 1131, 1137"));
    EXPECT_EQ(enDashes, ParseIdRanges("755, 849, 1049, 1290, 1291"));
}

// The selected language reaches the lookups and the dump, in the common slot order.
class TranslatedMessageTableSelected : public TranslatedMessageTable, protected TextTableSandbox
{
};

TEST_P(TranslatedMessageTableSelected, LookupsAndDumpFollowTheSelectedLanguage)
{
    // Comes first because the lookups, the table reference and the dump below depend on which
    // language is selected.
    ASSERT_EQ(SelectMessageStringTable(GetParam().languageIndex), 0u);
    for (const Latin2QuotedRow& row : GetParam().quoted) {
        EXPECT_EQ(std::u16string(GetMessageString(row.id).View()), row.text) << row.id;
    }
    const StringTable& table = GetMessageStringTable();
    EXPECT_EQ(table.GetCount(), kMessageStringCount);
    // Follows from the slot order: row 1371 stands between 1323 and 1324, so an id cannot be used
    // as a slot number.
    EXPECT_FALSE(table.HasConsecutiveIds());

    ASSERT_TRUE(DumpMessageStringTable());
    std::vector<std::u16string> ids;
    for (const std::u16string& line : DumpLines(dir.Path() / kMessageStringTableFileName)) {
        ids.push_back(IdOfLine(line));
    }
    // Fatal, since the ranges below reach up to begin() + 1326 and back from the end, and would be
    // invalid on a shorter list.
    ASSERT_EQ(ids.size(), kMessageStringCount);
    EXPECT_EQ(std::vector<std::u16string>(ids.begin() + 1323, ids.begin() + 1326),
              (std::vector<std::u16string>{u"1323", u"1371", u"1324"}));
    // The end of the dump shows the other side of the displaced row: 1371 is absent between 1370
    // and 1372, having been written in slot 1324.
    EXPECT_EQ(std::vector<std::u16string>(ids.end() - 3, ids.end()),
              (std::vector<std::u16string>{u"1370", u"1372", u"1373"}));
    // A host that recorded a box would mean that a lookup or the dump had reported something to
    // the user.
    EXPECT_TRUE(host->boxes.empty());
}

std::string LanguageName(const ::testing::TestParamInfo<Latin2Facts>& info)
{
    return info.param.name;
}

// Each fixture needs its own line, because instantiating the base does not cover the derived one.
// With LanguageName the cases are told apart by language rather than by number.
INSTANTIATE_TEST_SUITE_P(Latin2, TranslatedMessageTable, ::testing::ValuesIn(Languages()), LanguageName);
INSTANTIATE_TEST_SUITE_P(Latin2, TranslatedMessageTableSelected, ::testing::ValuesIn(Languages()),
                         LanguageName);

} // namespace
