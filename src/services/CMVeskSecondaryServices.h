#pragma once
// The one store object of the process: settings and saved connections, the site database, the
// wizard state, the trace file and export lines, reached through five interfaces by number. Made at
// start-up by CreateSecondaryServices and deleted by ReleaseSecondaryServices; the interface pointers
// handed out stay valid until then.

#include "services/CExportData.h"
#include "services/CSettingsStore.h"
#include "services/CSiteStore.h"
#include "services/CTraceLog.h"
#include "services/CWizardStateStore.h"

// Numbers of GetSecondaryServiceInterface.
inline constexpr int kTraceLogInterface = 1;
inline constexpr int kExportDataInterface = 2;
inline constexpr int kSettingsInterface = 3;
inline constexpr int kLocationMasterInterface = 4;
inline constexpr int kLogDataHandlerInterface = 5;

class CMVeskSecondaryServices
{
public:
    CMVeskSecondaryServices();
    CMVeskSecondaryServices(const CMVeskSecondaryServices&) = delete;
    CMVeskSecondaryServices& operator=(const CMVeskSecondaryServices&) = delete;

    ITraceLog& TraceLog() { return m_traceLog; }
    IExportData& ExportData() { return m_exportData; }
    ISettings& Settings() { return m_settings; }
    ILocationMaster& LocationMaster() { return m_sites; }
    ILogDataHandler& LogDataHandler() { return m_wizardState; }
    // The concrete settings store, for the text values by id.
    CSettingsStore& SettingsStore() { return m_settings; }

private:
    CTraceLog m_traceLog;
    CExportData m_exportData;
    CSettingsStore m_settings;
    CSiteStore m_sites;
    CWizardStateStore m_wizardState;
};

// Makes the process-wide object when there is none: 1 when it exists afterwards, 0 when it could not
// be made.
int CreateSecondaryServices();
// For ids 1 to 5: true, and the interface of that number (null before the object is made), to be cast
// back to that interface type. Any other id: false, null.
bool GetSecondaryServiceInterface(int id, void** out);
// Typed forms of the lookup; null before the object is made.
ITraceLog* GetTraceLogInterface();
IExportData* GetExportDataInterface();
ISettings* GetSettingsInterface();
ILocationMaster* GetLocationMasterInterface();
ILogDataHandler* GetLogDataHandlerInterface();
// Deletes the object (also when there is none); 1.
int ReleaseSecondaryServices();
