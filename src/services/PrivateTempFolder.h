#pragma once
// A folder of temporary files that only the current user can reach: the copied connection, the
// copied log set-up and the services' working copies of logs. Other users cannot read them, swap them
// or plant links in their place.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

// $XDG_RUNTIME_DIR/velmora, else <temporary folder>/velmora-<uid>, made with mode 0700. False when it
// cannot be made, or is a link, not a folder or not the user's own.
bool GetPrivateTempFolder(std::filesystem::path& folder);
// Names the private temporary folder as $XDG_RUNTIME_DIR where the environment names none (a terminal
// after su, a login without a session): Qt and the desktop's helpers keep their sockets and locks there,
// and Qt would otherwise guess a folder of its own and say so at every start. Called before the
// application object is made; false when the variable stays unset.
bool ProvideRuntimeFolder();
// A new empty file "<prefix>XXXXXX" (mode 0600, a name no other file had) in the folder; false when
// none can be made.
bool MakeUniqueFileIn(const std::filesystem::path& folder, std::string_view prefix, std::filesystem::path& file);
// A name "<prefix>XXXXXX" in the private temporary folder that no file has yet, for a file that its
// writer makes itself (a download): a writer killed before it made the file leaves nothing behind.
// False when the folder cannot be had.
bool MakePrivateTempName(std::string_view prefix, std::filesystem::path& file);

// Writes the whole file (mode 0600) through a temporary file in the same folder; a link at the path
// is replaced, never followed. False on failure, the old file then kept.
bool WritePrivateFile(const std::filesystem::path& path, std::span<const uint8_t> bytes);
// The bytes of a regular file, opened without following a link; false when it cannot be read.
bool ReadPrivateFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes);
