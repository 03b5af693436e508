#include "texts/Texts.h"

#include "foundation/MessageStringTable.h"
#include "foundation/SystemStringTable.h"

// Until the translated message arrays are in, every language shows the English messages.

void InstallBuiltInTextTables()
{
    SetBuiltInSystemStringTables(&GetBuiltInSystemStrings);
    SetBuiltInMessageStringTables(&GetBuiltInMessageStrings);
}

std::span<const StringTableEntry> GetBuiltInSystemStrings(int languageIndex)
{
    switch (languageIndex) {
    case 0: // English
        return SystemStringTable_English();
    case 1: // Japanese
        return SystemStringTable_Japanese();
    case 2: // French
        return SystemStringTable_French();
    case 3: // Portuguese
        return SystemStringTable_Portuguese();
    case 4: // Spanish
        return SystemStringTable_Spanish();
    case 5: // German
        return SystemStringTable_German();
    case 6: // Chinese_CHS
        return SystemStringTable_Chinese_CHS();
    case 7: // Italian
        return SystemStringTable_Italian();
    case 12: // Danish
        return SystemStringTable_Danish();
    case 13: // Chinese_CHT
        return SystemStringTable_Chinese_CHT();
    case 14: // Russian
        return SystemStringTable_Russian();
    default:
        return {};
    }
}

std::span<const StringTableEntry> GetBuiltInMessageStrings(int /*languageIndex*/)
{
    return MessageStrings_English();
}
