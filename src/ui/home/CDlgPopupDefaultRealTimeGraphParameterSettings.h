#pragma once
// "Graph Configuration": the graph settings of the Home real-time graph (the default graph list), or in
// log-graph mode those of one downloaded log, which OK writes into the log's graph file (or deletes it
// when the settings equal the defaults). It can also save the list as a template or as the new
// defaults, and reset it to the defaults.

#include "ui/home/CGraphSettingsDialogBase.h"

#include <QString>

class CDlgPopupDefaultRealTimeGraphParameterSettings : public CGraphSettingsDialogBase
{
    Q_OBJECT

public:
    enum ButtonId : int
    {
        kLoadTemplate = 1162,
        kSaveTemplate = 1197,
        kResetToDefaults = 1190,
        kSaveNewDefaults = 1196,
    };

    explicit CDlgPopupDefaultRealTimeGraphParameterSettings(QWidget* parent = nullptr);

    // Set before the dialog runs. In log-graph mode the display records are not edited.
    void SetLogGraphMode(bool logGraph);
    // The log's path under "Site Data", without ".vml" (stored names keep "\").
    void SetLogName(const QString& logName) { m_logName = logName; }
    // Default mode: OK also stores the list as the default template, and stays open when that fails.
    void StoreAsDefaultsOnOk(bool store) { m_storeDefaultsOnOk = store; }

private:
    void OnOkButton();
    bool WriteLogGraphFile();
    void OnSaveTemplate();
    void OnSaveNewDefaults();
    void OnResetToDefaults();

    bool m_logGraph = false;
    QString m_logName;
    bool m_storeDefaultsOnOk = false;
};
