#include "platform/DamagedCopies.h"

#include "platform/StagedFile.h"

#include <cerrno>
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
    for (int number = 1; number <= kMaxDamagedCopies; ++number) {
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
    std::filesystem::path latest;
    for (int number = 1; number <= kMaxDamagedCopies && Exists(DamagedCopyName(file, number)); ++number) {
        latest = DamagedCopyName(file, number);
    }
    return latest;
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
