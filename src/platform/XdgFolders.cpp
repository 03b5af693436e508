/*
 * Resolves the user's folders from environment variables, the password database and
 * user-dirs.dirs, each with a fallback so that some path comes back. The paths are only composed:
 * nothing here creates a folder or checks that it exists. No result is cached, so each call reads
 * the environment again.
 */
#include "platform/XdgFolders.h"

#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace platform {

namespace {

std::filesystem::path FromEnvironment(const char* name, const std::filesystem::path& fallback)
{
    const char* value = std::getenv(name);
    // XDG: relative values are invalid and ignored.
    if (value && *value == '/') {
        return value;
    }
    return fallback;
}

} // namespace

std::filesystem::path HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home) {
        return home;
    }
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) {
        return entry->pw_dir;
    }
    return "/tmp";
}

std::filesystem::path StateFolder()
{
    return FromEnvironment("XDG_STATE_HOME", HomeFolder() / ".local" / "state") / "Velmora";
}

std::filesystem::path ConfigFolder()
{
    // The override is taken as it stands: nothing is appended to it, and a relative value is
    // accepted, unlike the XDG variables.
    if (const char* over = std::getenv("VELMORA_CONFIG_DIR"); over && *over) {
        return over;
    }
    return FromEnvironment("XDG_CONFIG_HOME", HomeFolder() / ".config") / "Tarnix";
}

std::filesystem::path DocumentsFolder()
{
    const std::filesystem::path home = HomeFolder();
    const std::filesystem::path dirs = FromEnvironment("XDG_CONFIG_HOME", home / ".config") / "user-dirs.dirs";
    std::ifstream in(dirs);
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=";
    // A file that cannot be opened gives no lines, so the default at the end applies.
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) != 0) {
            continue;
        }
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        // "$HOME/Papers" leaves "/Papers" after the five characters; relative_path drops its
        // slash, because joining an absolute path would discard home.
        if (value.rfind("$HOME", 0) == 0) {
            return home / std::filesystem::path(value.substr(5)).relative_path();
        }
        if (!value.empty() && value.front() == '/') {
            return value;
        }
    }
    return home / "Documents";
}

} // namespace platform
