#include "texts/Texts.h"

#include "foundation/MessageStringTable.h"
#include "foundation/SystemStringTable.h"

// Until the translated arrays are in, every language that has tables shows the English texts.

void InstallBuiltInTextTables()
{
    SetBuiltInSystemStringTables(&GetBuiltInSystemStrings);
    SetBuiltInMessageStringTables(&GetBuiltInMessageStrings);
}

std::span<const StringTableEntry> GetBuiltInSystemStrings(int languageIndex)
{
    switch (languageIndex) {
    case 0:  // English
    case 1:  // Japanese
    case 2:  // French
    case 3:  // Portuguese
    case 4:  // Spanish
    case 5:  // German
    case 6:  // Chinese_CHS
    case 7:  // Italian
    case 12: // Danish
    case 13: // Chinese_CHT
    case 14: // Russian
        return SystemStringTable_English();
    default:
        return {};
    }
}

std::span<const StringTableEntry> GetBuiltInMessageStrings(int languageIndex)
{
    switch (languageIndex) {
    case 1:
        return MessageStrings_Japanese();
    case 3:
        return MessageStrings_Portuguese();
    case 5:
        return MessageStrings_German();
    case 6:
        return MessageStrings_Chinese_CHS();
    case 7:
        return MessageStrings_Italian();
    case 13:
        return MessageStrings_Chinese_CHT();
    case 14:
        return MessageStrings_Russian();
    default:
        return MessageStrings_English();
    }
}
