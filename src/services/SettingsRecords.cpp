/*
 * Finds a parameter's digit setting by a linear scan that skips null records; a null digits
 * pointer only asks whether one exists.
 */
#include "services/SettingsRecords.h"

int LookupParameterSetting(uint16_t parameterId, uint16_t* digits,
                           const ParameterSettingArray<CParameterDigitSetting_st>& settings)
{
    for (const auto& setting : settings) {
        if (setting && setting->parameterId == parameterId) {
            if (digits) {
                *digits = setting->digits;
            }
            return 1;
        }
    }
    return 0;
}
