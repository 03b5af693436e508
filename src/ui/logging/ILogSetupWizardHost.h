#pragma once
// The log set-up wizard as its pages see it: the instrument and settings it works with, the clock that
// gives "now", and the frame operations a page may start (loading last used entries, ending the wizard).
// The frame owns the configuration the pages edit and outlives every page. User-interface thread only.

#include "foundation/SystemTypes.h"

#include <cstdint>

class CLevelConfigurationData_s;
class CMVesk;
class ISettings;

class ILogSetupWizardHost
{
public:
    virtual ~ILogSetupWizardHost() = default;

    virtual CMVesk& Vesk() = 0;
    virtual ISettings& Settings() = 0;
    // The current display time (local time as the IgnoreDST setting wants it).
    virtual SYSTEMTIME Now() = 0;

    // True while the wizard edits an existing log rather than making a new one.
    virtual bool IsEditMode() const = 0;
    // The edited log, or the number the new log received; 0xFFFF before it has one.
    virtual uint16_t GetLogNumber() const = 0;

    // 0 the common entries, 1 to 6 those of that log type, from "LgCfgWizard.dat" or their defaults,
    // into the configuration. Returns 1.
    virtual int LoadLastUsedEntries(int index) = 0;
    // The last used level set-up ("LevelCfgWizard.dat"), or the level defaults, into the record. Returns 1.
    virtual int LoadLevelSetupEntries(CLevelConfigurationData_s& record) = 0;
    // Ends the whole wizard with that result (QDialog::Rejected for Cancel).
    virtual void EndWizard(int result) = 0;
};
