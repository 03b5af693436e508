#pragma once
// The optical DO page of the paged diagnostics dialog: the barometric pressure and salinity the
// sensor compensates with, its stored calibration and the state of its cap.

#include "ui/setup/CDiagnosticsPage.h"

namespace TWSystem {
class ISensor_Zephal;
}

class CCtrlPage_DiagsOlvar : public CDiagnosticsPage
{
    Q_OBJECT

public:
    static constexpr int kCapStatusEdit = 2290;

    explicit CCtrlPage_DiagsOlvar(QWidget* parent = nullptr);

    // Reads every value once; nothing for a null sensor or a loaded page.
    void LoadValues(TWSystem::ISensor_Zephal* sensor);
};
