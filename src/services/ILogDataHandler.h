#pragma once
// The saved choices of the log set-up and level set-up wizards, in the per-user application-data
// folder. Results: 0, or the store codes (services/StoreResultCodes.h); -1 without that folder. A
// damaged file is set aside beside itself by the read that finds it (1005, services/StoreFiles.h), so
// the defaults come back and the damaged bytes stay. Used by the
// wizard pages on the user-interface thread; two of these calls must not run at once.

#include "sitedb/CLevelConfigurationData_s.h"
#include "sitedb/CLogConfigurationData_s.h"

#include <cstdint>

class ILogDataHandler
{
public:
    virtual ~ILogDataHandler() = default;

    // Stores the entry of a log type (0 to 6; a larger index changes no entry) and remembers the
    // index as the one saved last. 1007 / 1006 when the file cannot be made / written.
    virtual int SaveLogSetupWizardData(uint16_t index, const CLogConfigurationData_s& data) = 0;
    // The entry of a log type; index 0 asks for the one saved last; an index above 6 gives the record
    // defaults. 1001 no file, 1004 cannot be opened, 1005 damaged.
    virtual int LoadLogSetupWizardData(uint16_t index, CLogConfigurationData_s& data) = 0;
    virtual int SaveLevelSetupWizardData(const CLevelConfigurationData_s& data) = 0;
    virtual int LoadLevelSetupWizardData(CLevelConfigurationData_s& data) = 0;
};
