#pragma once
// The Home panel as its views see it: the readings cache, the per-parameter digit and display
// settings, the polling state and the services. Everything here runs on the user-interface thread.

#include "services/SettingsRecords.h"
#include "sitedb/SensorReading_s.h"

#include <cstdint>
#include <vector>

class CMVesk;
class ISettings;

class IHomeViewHost
{
public:
    virtual ~IHomeViewHost() = default;

    // Copies of the cached readings, oldest first.
    virtual void CopyCache(std::vector<CSensorReadingForAnInstance>& out) const = 0;
    // The decimals shown for the parameter: its digit record, 0 without one.
    virtual uint16_t GetParameterDigits(uint16_t parameterId) const = 0;
    // Copies of the display records, in the user's order.
    virtual ParameterSettingArray<CParameterDisplaySetting_st> CopyDisplaySettings() const = 0;
    virtual bool IsPolling() const = 0;
    virtual CMVesk& Services() = 0;
    virtual ISettings& Settings() = 0;
    // The graph view's data panel option: the list view sits under the graph while it is set.
    virtual void SetDataPanel(bool shown) = 0;
    // Lays the views out again (after the graph view changed its settings).
    virtual void LayOutViews() = 0;
};
