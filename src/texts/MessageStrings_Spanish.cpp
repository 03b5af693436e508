#include "texts/Texts.h"
#include "texts/TranslatedTable.h"

// The Spanish message table carries the English texts but for four rows with their own wording.

namespace {

// clang-format off
constexpr BuiltInText kSpanishMessages[] = {
    {240, u"NOT Used"},
    {692, u"Start Polling"},
    {746, u"Another file with the same name exists in the 'Site Data' folder.\nDo you want to overwrite existing file\n%s and continue?"},
    {967, u"Currrent Working Directory is set to"},
};
// clang-format on

constexpr TextIdRange kSpanishMessagesKeptInEnglish[] = {
    {0, 239}, {241, 691}, {693, 745}, {747, 966}, {968, 1373},
};

} // namespace

std::span<const StringTableEntry> MessageStrings_Spanish()
{
    static const std::vector<StringTableEntry> entries =
        AssembleTranslatedTable(MessageStrings_English(), {kSpanishMessages, kSpanishMessagesKeptInEnglish});
    return entries;
}
