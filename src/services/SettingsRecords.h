#pragma once
// Records that the settings store fills for its callers: per-parameter display records, the
// data-view (export) options, the main window's placement and one Tools-menu entry.

#include "foundation/CWideString.h"

#include <cstdint>
#include <memory>
#include <vector>

struct CParameterDisplaySetting_st
{
    uint16_t parameterId = 0;
    uint32_t shown = 1; // 0 or 1
};

struct CParameterDigitSetting_st
{
    uint16_t parameterId = 0;
    uint16_t digits = 0;
};

struct CParameterColorSetting_st
{
    uint16_t parameterId = 0;
    uint32_t colour = 0; // COLORREF
};

// The callers own the records of these arrays.
template <class T> using ParameterSettingArray = std::vector<std::unique_ptr<T>>;

template <class T> void FreeParameterSettingArray(ParameterSettingArray<T>& settings)
{
    settings.clear();
}

// 1 and the digits of the first record of that parameter; 0 (digits unchanged) when none.
int LookupParameterSetting(uint16_t parameterId, uint16_t* digits,
                           const ParameterSettingArray<CParameterDigitSetting_st>& settings);

// The export and data-view options.
struct DataViewSettings_s
{
    CWideString listSeparator = u",";
    uint32_t showFileInformation = 1;
    uint32_t showDeviceInformation = 1;
    uint32_t showLogConfiguration = 1;
    uint32_t showLogNotes = 1;
    uint32_t elapsedTime = 1;
    uint32_t timeFormat = 0;
    CWideString customDateFormat = u"";
    CWideString customTimeFormat = u"";
    uint32_t twoColumnsDateAndTime = 0;
    uint32_t useGmt = 1;
    uint32_t ignoreDaylightSaving = 1;
};

struct PlacementPoint
{
    int32_t x = 0;
    int32_t y = 0;
};

struct PlacementRect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// The main window's placement as the application keeps it.
struct WINDOWPLACEMENT
{
    uint32_t length = 0;
    uint32_t flags = 0;
    uint32_t showCommand = 0;
    PlacementPoint minimisedPosition;
    PlacementPoint maximisedPosition;
    PlacementRect normalPosition;
};
// The length a filled placement carries.
inline constexpr uint32_t kWindowPlacementLength = 44;

// One external tool of the Tools menu.
struct ToolsMenuItem_s
{
    CWideString menuName = u"";
    CWideString menuShortCut = u"";
    CWideString menuTip = u"";
    CWideString path = u"";
    CWideString toolName = u"";
    CWideString toolType = u"";
    uint32_t reserved = 0;
};
