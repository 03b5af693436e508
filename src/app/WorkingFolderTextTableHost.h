#pragma once
// The text tables' host in the program: their override and dump files live in the "Translate" folder
// of the working folder, made when missing.

#include "foundation/TextTableHost.h"

class WorkingFolderTextTableHost : public ITextTableHost
{
public:
    // Empty when the folder can be neither found nor made.
    std::filesystem::path GetTranslateFolder() override;
};
