/*
 * Keeps one record of wizard choices per log type, with the type itself as the index. The stored
 * form is the last saved index followed by all seven records, record 0 included, without a count.
 */
#include "sitedb/CPersistWizard2.h"

#include "sitedb/CArchive.h"
#include "sitedb/ClassRegistry.h"

namespace {

constexpr WizardInterval_s kFifteenMinutes = {0, 0, 15};

} // namespace

CPersistWizard2::CPersistWizard2()
{
    // Starts at 1 so that record 0 stays untouched. Types 4 and 6 get only their type number; the
    // others also get intervals below.
    for (uint16_t index = 1; index < records.size(); ++index) {
        records[index].logType = index;
    }
    records[1].linearInterval = kFifteenMinutes;
    records[2].linearAverageInterval = kFifteenMinutes;
    records[2].averagingMinutes = 0;
    records[2].averagingSeconds = 2;
    records[2].averagingSampleCount = 2;
    records[3].fastLinearValue = 1;
    records[3].fastLinearUnit = 1; // seconds
    records[5].logarithmicInterval = kFifteenMinutes;
}

const CRuntimeClass& CPersistWizard2::GetRuntimeClass() const
{
    return RuntimeClassNamed("CPersistWizard2");
}

void CPersistWizard2::Serialize(CArchive& archive)
{
    if (archive.IsStoring()) {
        archive.WriteWord(lastSavedIndex);
    } else {
        lastSavedIndex = archive.ReadWord();
    }
    for (CLogConfigurationData_s& record : records) {
        record.Serialize(archive);
    }
}
