#pragma once
// The SystemSettings values of HKCU "Software\Tarnix\Velmora\SystemSettings": display of dates and
// times, custom formats, list separator, log-file options, language and the per-parameter display
// records. Each has a built-in default and a process-wide cache.
//
// Until the first ReloadSystemSettings every getter reads the registry (keeping its cached value when
// the value is missing or unreadable); after it, getters return the cached values until the next
// reload. A setter creates the key, writes the value and, only when the write succeeded, updates the
// cache; it returns the Win32 result of the write. Every function may be called from any thread: a
// reader sees either the values before a reload or those after it, never a mixture within one value.

#include "foundation/CDynArray.h"
#include "foundation/CWideString.h"
#include "foundation/ParamCfg.h"

#include <cstdint>

inline constexpr char16_t kVelmoraKeyPath[] = u"Software\\Tarnix\\Velmora";
inline constexpr char16_t kSystemSettingsKeyPath[] = u"Software\\Tarnix\\Velmora\\SystemSettings";

// Booleans are stored as REG_DWORD 0 or 1; any stored value other than 0 reads as true.
bool GetShowDateAndTime(); // default true
uint32_t SetShowDateAndTime(bool value);
bool GetTwoColsDateAndTime(); // default false
uint32_t SetTwoColsDateAndTime(bool value);
bool GetUseUTC(); // default false
uint32_t SetUseUTC(bool value);
bool GetIgnoreDST(); // default false
uint32_t SetIgnoreDST(bool value);
bool GetUseCustomDateFormat(); // default false
uint32_t SetUseCustomDateFormat(bool value);
bool GetUseCustomTimeFormat(); // default false
uint32_t SetUseCustomTimeFormat(bool value);
bool GetShowElapsedTime(); // default true
uint32_t SetShowElapsedTime(bool value);
bool GetAppendLogFiles(); // default true
uint32_t SetAppendLogFiles(bool value);
bool GetLogMemAndBattOnStart(); // default true
bool GetLogMemAndBattOnStop();  // default true

// Texts (REG_SZ); a stored empty text keeps the cached one. A null text is written as an empty one.
CWideString GetCustomDateFormat(); // default empty
uint32_t SetCustomDateFormat(const char16_t* format);
CWideString GetCustomTimeFormat(); // default empty
uint32_t SetCustomTimeFormat(const char16_t* format);

// 1 milliseconds, 2 seconds, 3 minutes, 4 hours, 5 days, 6 months, 7 years; default 2. A stored (or
// set) 0 or value above 7 reads as 3.
uint32_t GetElapsedTimeUnits();
uint32_t SetElapsedTimeUnits(uint32_t units);

// The effective list separator: the stored CustomListSeparator when not empty, else the user locale's.
CWideString GetCustomListSeparator();
uint32_t SetCustomListSeparator(const char16_t* separator);
// True when the effective list separator differs from the user locale's.
bool IsCustomListSeparator();
// First character of the effective list separator (',' when that is empty).
char16_t GetListSeparatorChar();

uint32_t GetLocaleId();       // HKCU, else HKLM; default 1033
uint32_t GetExtractOptions(); // default 0xFFFFFFFF
uint32_t GetDebugLevel();     // read at every call, never cached; default 0

// Fills records with the stored records (those that parse, with a parameter id of 1 to 5001 and a unit
// other than 0, parameter 15 excepted), then the built-in record of every default parameter id still
// missing. The list is cached on first use; the reload does not refresh it. Returns 0.
uint32_t GetParamCfgs(CDynArray<ParamCfg_s>& records);
// Merges records into the cached list (a record replaces the first one of its parameter id, or is
// appended) and writes the whole list as "ParamCfgs". A failed write leaves the cached list unchanged.
uint32_t SetParamCfgs(const CDynArray<ParamCfg_s>& records);

// Re-reads every cached value (not the parameter records) and marks the caches loaded.
void ReloadSystemSettings();

// Back to the built-in defaults, nothing loaded: for tests, and for starting over with another registry.
void ResetSystemSettingsCache();
