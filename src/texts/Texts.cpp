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
    case 2: // French
        return SystemStringTable_French();
    case 4: // Spanish
        return SystemStringTable_Spanish();
    case 5: // German
        return SystemStringTable_German();
    case 7: // Italian
        return SystemStringTable_Italian();
    case 12: // Danish
        return SystemStringTable_Danish();
    case 3: // Portuguese
        return SystemStringTable_Portuguese();
    case 14: // Russian
        return SystemStringTable_Russian();
    case 1: // Japanese
        return SystemStringTable_Japanese();
    case 0:  // English
    case 6:  // Chinese_CHS
    case 13: // Chinese_CHT
        return SystemStringTable_English();
    default:
        return {};
    }
}

std::span<const StringTableEntry> GetBuiltInMessageStrings(int /*languageIndex*/)
{
    return MessageStrings_English();
}
