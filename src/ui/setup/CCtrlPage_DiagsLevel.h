#pragma once
// The level page of the paged diagnostics dialog: specific gravity, pressure offset, level reference
// and pressure reference, the labels naming the sensor's pressure and level units.

#include "ui/setup/CDiagnosticsPage.h"

namespace TWSystem {
class ISensor_PressureTempLevel;
}

class CCtrlPage_DiagsLevel : public CDiagnosticsPage
{
    Q_OBJECT

public:
    static constexpr int kSpecificGravityEdit = 1427;
    static constexpr int kPressureOffsetEdit = 2222;
    static constexpr int kLevelReferenceEdit = 2223;
    static constexpr int kPressureReferenceEdit = 2224;
    static constexpr int kPressureOffsetLabel = 2219;
    static constexpr int kLevelReferenceLabel = 2220;
    static constexpr int kPressureReferenceLabel = 2221;

    explicit CCtrlPage_DiagsLevel(QWidget* parent = nullptr);

    // Reads the units and every value once; nothing for a null sensor or a loaded page.
    void LoadValues(TWSystem::ISensor_PressureTempLevel* sensor);
};
