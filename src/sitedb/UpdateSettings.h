#pragma once
// Where the update check looks for new versions: text values of the key
// "Software\Tarnix\Velmora Software Manager". The server and the FTP password are read under the
// current user first, then the machine; the folder and the list name under the machine only. A missing
// value, or one that is not a text, leaves the default.

#include "foundation/CWideString.h"

inline constexpr const char16_t* kUpdateSettingsKey = u"Software\\Tarnix\\Velmora Software Manager";
// No update server exists under this reserved name; an installation sets "WebUpdateServer".
inline constexpr const char16_t* kDefaultWebUpdateServer = u"updates.tarnix.example";
inline constexpr const char16_t* kDefaultWebUpdateFileName = u"TarnixFTPSiteMap.txt";
inline constexpr const char16_t* kDefaultWebUpdateDirectory = u"Software";
inline constexpr const char16_t* kDefaultWebUpdatePassword = u"Bol-Kern Tramsile Obverak";
// The FTP login name.
inline constexpr const char16_t* kWebUpdateUser = u"anonymous";

CWideString GetWebUpdateServer();    // "WebUpdateServer": host, or host:port
CWideString GetWebUpdateFileName();  // "WebUpdateFileName"
CWideString GetWebUpdateDirectory(); // "WebUpdateDirectory"
CWideString GetWebUpdatePassword();  // "WebUpdatePassword"; never traced or shown
