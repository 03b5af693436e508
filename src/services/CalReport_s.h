#pragma once
// The report of one calibration, filled by the engine's BuildReport and shown, printed or saved by the
// summary page. Lines are preformatted for people (the language's decimal sign); copies are deep.

#include "foundation/CWideString.h"

#include <vector>

struct CalReport_s
{
    CWideString title;
    std::vector<CWideString> headerLines;                    // one per probe and sensor fact
    std::vector<std::vector<CWideString>> calibrationPoints; // the lines of each point, in calibration order
    std::vector<CWideString> footerLines;                    // the results, such as the new coefficients

    void Clear()
    {
        title = CWideString();
        calibrationPoints.clear();
        headerLines.clear();
        footerLines.clear();
    }
};
