// Feeds arbitrary bytes to the log-file readers: as a file (container or tagged text, read every
// way the program does) and straight to the configuration-block parser.

#include "logfile/LogFileExercise.h"

#include "foundation/CByteBuffer.h"
#include "logfile/CTWLogFileCfg.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::filesystem::path g_file;

void PrepareFolder()
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("velmora-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "state");
    // The error log goes to the fuzz folder, not the user's.
    setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
    g_file = folder / "input.vml";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (g_file.empty()) {
        PrepareFolder();
    }
    {
        std::ofstream out(g_file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    logtest::ExerciseLogFile(CWideString::FromUtf8(g_file.string()));

    TWSystem::CTWLogFileCfg cfg;
    const CByteBuffer block(data, static_cast<uint32_t>(size));
    if (cfg.ParseCfgBlock(block) == 0) {
        CByteBuffer rebuilt;
        cfg.BuildCfgBlock(rebuilt);
    }
    return 0;
}
