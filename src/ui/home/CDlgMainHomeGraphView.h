#pragma once
// The Home panel's real-time graph view. For now it shows no plot: it takes the readings handed to it
// and draws nothing; reset, refresh, copy and print do nothing.

#include "ui/home/CDlgMainHomeViewBase.h"

class CDlgMainHomeGraphView : public CDlgMainHomeViewBase
{
    Q_OBJECT

public:
    CDlgMainHomeGraphView(IHomeViewHost& host, QWidget* parent = nullptr);

    int ShowReading(CSensorReadingForAnInstance* reading) override;
    // Reloads the settings and rebuilds the channels (a reset of the readings).
    void ResetGraph();
    // Reloads the settings and redraws from the cache.
    void RefreshGraph();
    void CopyGraph();
    // Always true: a plot that cannot print reports it itself.
    bool PrintGraph();
};
