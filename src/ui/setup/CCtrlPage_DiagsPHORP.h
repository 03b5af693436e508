#pragma once
// The pH/ORP page of the paged diagnostics dialog: the pH calibration points in use (at most three)
// with their slope and offset segments (at most two), and the ORP calibration point, slope and offset.

#include "ui/setup/CDiagnosticsPage.h"

namespace TWSystem {
class ISensor_pHORP;
}

class CCtrlPage_DiagsPHORP : public CDiagnosticsPage
{
    Q_OBJECT

public:
    static constexpr int kPointCountEdit = 2245;
    // pH value, mV response, temperature of points 1 to 3.
    static constexpr int kPointEdits[3][3] = {{2246, 2247, 2248}, {2249, 2250, 2251}, {2252, 2253, 2254}};
    // Slope, offset of segments 1 and 2.
    static constexpr int kSegmentEdits[2][2] = {{2255, 2256}, {2257, 2258}};
    static constexpr int kOrpSolutionEdit = 2158;
    static constexpr int kOrpPointEdits[3] = {2259, 2260, 2156};
    static constexpr int kOrpSlopeEdit = 1469;
    static constexpr int kOrpOffsetEdit = 2261;

    explicit CCtrlPage_DiagsPHORP(QWidget* parent = nullptr);

    // Reads the values in use once; nothing for a null sensor or a loaded page.
    void LoadValues(TWSystem::ISensor_pHORP* sensor);

    // The pH points and segments shown for a count of calibration points.
    static int ShownPoints(int pointCount);
    static int ShownSegments(int pointCount);
};
