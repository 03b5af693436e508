#pragma once
// The conductivity page of the paged diagnostics dialog: cell offset and constant, the TDS factor and
// the specific-conductance compensation (reference temperature, linear and eight curve coefficients).

#include "ui/setup/CDiagnosticsPage.h"

namespace TWSystem {
class ISensor_ConductivityPTL;
}

class CCtrlPage_DiagsCond : public CDiagnosticsPage
{
    Q_OBJECT

public:
    static constexpr int kCellOffsetEdit = 2206;
    static constexpr int kCellConstantEdit = 2073;
    static constexpr int kTdsFactorEdit = 2207;
    static constexpr int kReferenceTemperatureEdit = 2208;
    static constexpr int kAlphaEdit = 2209;
    static constexpr int kFirstBetaEdit = 2210;
    static constexpr int kBetaCount = 8;

    explicit CCtrlPage_DiagsCond(QWidget* parent = nullptr);

    // Reads every value once; nothing for a null sensor or a loaded page.
    void LoadValues(TWSystem::ISensor_ConductivityPTL* sensor);
};
