/*
 * Builds six log set-ups from a table of presets and stores them after a single word. No count is
 * written, so the number and order of the set-ups are part of the stored form. Reading replaces
 * the constructor's defaults in place.
 */
#include "sitedb/CPersistWizard.h"

#include "sitedb/CArchive.h"
#include "sitedb/ClassRegistry.h"

namespace {

struct WizardPreset
{
    uint32_t intervalMs; // 0: no interval
    uint16_t sampleCount;
    uint16_t secondCount;
};

// Per log type 1 to 6.
constexpr std::array<WizardPreset, 6> kPresets = {{
    {60000, 0, 0}, // linear
    {60000, 2, 1}, // linear average
    {1000, 0, 0},  // fast linear
    {0, 0, 0},     // step linear
    {60000, 0, 0}, // logarithmic
    {0, 0, 0},     // event
}};

} // namespace

CPersistWizard::CPersistWizard()
{
    // Index i stands for log type i + 1, which is set in the set-up and again in its sampling
    // settings. At i = 1, type 2 gets an interval of 60000 ms, 2 samples and 1 second.
    for (std::size_t i = 0; i < configurations.size(); ++i) {
        CDataLogConfiguration& configuration = configurations[i];
        const auto logType = static_cast<uint16_t>(i + 1);
        configuration.logType = logType;
        configuration.sampling.logType = logType;
        // Step linear and event have a 0 here and get no interval added.
        if (kPresets[i].intervalMs != 0) {
            configuration.sampling.intervals.Add(LogIntervalSetting{kPresets[i].intervalMs, 0});
        }
        configuration.sampling.linearAverageSampleCount = kPresets[i].sampleCount;
        configuration.sampling.linearAverageSecondCount = kPresets[i].secondCount;
    }
}

const CRuntimeClass& CPersistWizard::GetRuntimeClass() const
{
    return RuntimeClassNamed("CPersistWizard");
}

void CPersistWizard::Serialize(CArchive& archive)
{
    if (archive.IsStoring()) {
        archive.WriteWord(word);
    } else {
        word = archive.ReadWord();
    }
    for (CDataLogConfiguration& configuration : configurations) {
        configuration.Serialize(archive);
    }
}
