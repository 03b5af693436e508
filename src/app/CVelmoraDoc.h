#pragma once
// The document of the main window. It holds no data: its one task is the import of a ".vml" log the
// user opened from the shell, which is copied into "Site Data", filed under its site and remembered
// as the node My Data selects.
#include "foundation/CWideString.h"

#include <cstdint>

class ILocationMaster;
class ISettings;

inline constexpr uint16_t kTreeNodeLogFile = 9;

inline constexpr uint32_t kStartupModeNormal = 1;
inline constexpr uint32_t kStartupModeImported = 2;

// What the start-up learns from an import.
struct StartupState
{
    uint32_t startupMode = kStartupModeNormal; // imported: no start-up connection prompt
    bool importedFileSelected = false;         // My Data opens on the imported log
};

class CVelmoraDoc
{
public:
    CVelmoraDoc(ISettings& settings, ILocationMaster& sites, StartupState& state);

    // 0 when imported; 0x830101F5 an empty path or no ".vml" name, 0x830101F6 a missing file (no box
    // for these); the read's code after text 745 with why the file cannot be read, 0x80004005 without a
    // working folder, 0x83010202 after text 758 when the copy fails.
    uint32_t ImportOpenedFile(const CWideString& path);

private:
    // The copy over a temporary file of the destination's folder, put in place whole; an existing
    // destination is replaced only where the user said so, and one that appeared meanwhile is kept.
    static bool CopyIntoPlace(const CWideString& source, const CWideString& destination, bool replace);

    ISettings& m_settings;
    ILocationMaster& m_sites;
    StartupState& m_state;
};
