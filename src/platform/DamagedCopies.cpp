#include "platform/DamagedCopies.h"

#include "platform/StagedFile.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <string>
#include <system_error>

namespace platform {

namespace {

// So many damaged copies of one file mean something else is wrong; no more are made.
constexpr int kMaxDamagedCopies = 1000;

std::filesystem::path DamagedCopyName(const std::filesystem::path& file, int number)
{
    std::filesystem::path kept = file;
    kept += number == 1 ? std::string(".damaged") : ".damaged-" + std::to_string(number);
    return kept;
}

// The highest number of a damaged copy of the file in its folder; 0 when none is kept (or the folder
// cannot be listed).
int HighestDamagedCopyNumber(const std::filesystem::path& file)
{
    const std::string first = file.filename().string() + ".damaged";
    const std::string numbered = first + "-";
    int highest = 0;
    std::error_code error;
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        int number = 0;
        if (name == first) {
            number = 1;
        } else if (name.size() > numbered.size() && name.size() <= numbered.size() + 4 &&
                   name.compare(0, numbered.size(), numbered) == 0 &&
                   std::all_of(name.begin() + static_cast<std::ptrdiff_t>(numbered.size()), name.end(),
                               [](char c) { return c >= '0' && c <= '9'; })) {
            number = std::stoi(name.substr(numbered.size()));
        }
        // Only the names this file gives its copies ("-01" is none of them).
        if (number > 0 && number <= kMaxDamagedCopies && DamagedCopyName(file, number).filename() == name) {
            highest = std::max(highest, number);
        }
    }
    return highest;
}

bool Exists(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found;
}

// Tries place on each free damaged name in turn until it succeeds or fails for another reason than a
// name taken meanwhile.
template <class Place>
bool PlaceOnFreeName(const std::filesystem::path& file, std::filesystem::path& kept, Place place)
{
    // Above every copy kept, so that the highest number is always the newest copy.
    for (int number = HighestDamagedCopyNumber(file) + 1; number <= kMaxDamagedCopies; ++number) {
        const std::filesystem::path name = DamagedCopyName(file, number);
        if (Exists(name)) {
            continue;
        }
        if (place(name)) {
            kept = name;
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    errno = EEXIST;
    return false;
}

} // namespace

std::filesystem::path LatestDamagedCopyOf(const std::filesystem::path& file)
{
    const int highest = HighestDamagedCopyNumber(file);
    return highest > 0 ? DamagedCopyName(file, highest) : std::filesystem::path();
}

bool MoveDamagedFileAside(const std::filesystem::path& file, std::filesystem::path& kept)
{
    kept.clear();
    return PlaceOnFreeName(
        file, kept, [&](const std::filesystem::path& name) { return MoveWithoutReplacing(file, name); });
}

bool WriteDamagedCopy(const std::filesystem::path& file, std::string_view bytes, int mode,
                      std::filesystem::path& kept)
{
    kept.clear();
    return PlaceOnFreeName(file, kept, [&](const std::filesystem::path& name) {
        StagedFile copy;
        return copy.Open(name, static_cast<mode_t>(mode), StagedFile::Permissions::AlwaysGiven) &&
               copy.Write(bytes.data(), bytes.size()) && copy.CommitNew();
    });
}

} // namespace platform
