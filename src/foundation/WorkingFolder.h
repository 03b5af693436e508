#pragma once
// The working folder, where the program keeps its data, and its fixed sub-folders. Each function
// returns 0 and the folder, creating it with its parents when it is not an existing folder; when it
// cannot be created the result is the failure (0x8007nnnn) and folder still names where it should be.
// Nothing is cached: every call looks at the disk.

#include <cstdint>
#include <filesystem>

// The value WorkingDir (HKCU "Software\Tarnix\Velmora", else HKLM) when it names an existing folder
// (an absolute path); else "Velmora Data" in the user's documents folder.
[[nodiscard]] uint32_t GetWorkingDirectory(std::filesystem::path& folder);
// Writes WorkingDir under HKCU and HKLM, creating the keys; a null path is written as an empty text.
// Returns the Win32 result of the HKCU write.
uint32_t SetWorkingDirectory(const char16_t* path);

[[nodiscard]] uint32_t GetCabsFolder(std::filesystem::path& folder);          // "CABs"
[[nodiscard]] uint32_t GetConfigurationFolder(std::filesystem::path& folder); // "Configuration"
[[nodiscard]] uint32_t GetSiteImagesFolder(std::filesystem::path& folder);    // "Configuration/Site Images"
[[nodiscard]] uint32_t GetExportedDataFolder(std::filesystem::path& folder);  // "Exported Data"
[[nodiscard]] uint32_t GetFirmwareFolder(std::filesystem::path& folder);      // "Firmware"
[[nodiscard]] uint32_t GetManualsFolder(std::filesystem::path& folder);       // "Manuals"
[[nodiscard]] uint32_t GetSiteDataFolder(std::filesystem::path& folder);      // "Site Data": downloaded logs
[[nodiscard]] uint32_t GetArchiveFolder(std::filesystem::path& folder);       // "Site Data/Archive"
[[nodiscard]] uint32_t GetCalReportsFolder(std::filesystem::path& folder);    // "CalReports"
[[nodiscard]] uint32_t GetTranslateFolder(std::filesystem::path& folder);     // "Translate": text overrides
