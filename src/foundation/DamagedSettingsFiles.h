#pragma once
// Settings files that the registry store kept beside themselves as damaged copies in this run, to be
// told to the user on screen. The error log names each at once; the teller, once the program has one,
// tells each in a box.

#include <filesystem>
#include <functional>

struct DamagedSettingsFile
{
    std::filesystem::path file; // the settings file, as it now stands
    std::filesystem::path copy; // its bytes as they were before the rewrite
};

using DamagedSettingsTeller = std::function<void(const DamagedSettingsFile&)>;

// Sets who tells each damaged settings file (on the writing thread, no lock held). Those kept before a
// teller was set are told to it at once, in the order they were kept; without a teller they wait.
void SetDamagedSettingsTeller(DamagedSettingsTeller teller);

// Hands a kept copy to the teller, or keeps it for the next one.
void TellDamagedSettingsFile(const DamagedSettingsFile& damaged);

// Keeps each settings file (both hives) that has lines the program cannot read as its damaged copy now,
// as its next write would, so that the damage is named and told at the start rather than at the first
// save; a damage kept before is not kept or told again.
void KeepDamagedSettingsFiles();
