#pragma once
// Where the program keeps its files on Linux, after the XDG base-directory rules.

#include <filesystem>

namespace platform {

// $XDG_STATE_HOME/Velmora (default ~/.local/state/Velmora): error log and device trace files,
// kept in the user's state folder rather than beside the program, which users cannot write to.
std::filesystem::path StateFolder();

// $VELMORA_CONFIG_DIR when set, else $XDG_CONFIG_HOME/Tarnix (default ~/.config/Tarnix): the registry hives.
std::filesystem::path ConfigFolder();

// $XDG_DATA_HOME (default ~/.local/share): the user's own application data.
std::filesystem::path DataFolder();

// The user's documents folder: XDG_DOCUMENTS_DIR of user-dirs.dirs, else ~/Documents.
std::filesystem::path DocumentsFolder();

// $HOME, or the password database's home folder.
std::filesystem::path HomeFolder();

} // namespace platform
