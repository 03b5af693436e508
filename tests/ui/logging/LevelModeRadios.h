#pragma once
// The radio of a level measurement mode, as the wizards' mode pages share them.

#include "ui/setup/CDlgWizardLevelSetupMeasurementMode.h"

#include <cstdint>

// 0 for a mode without a radio.
inline int LevelModeRadio(uint16_t mode)
{
    for (const auto& choice : CDlgWizardLevelSetupMeasurementMode::kModeRadios) {
        if (choice.mode == mode) {
            return choice.radioId;
        }
    }
    return 0;
}
