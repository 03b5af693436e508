// A Tools-menu plug-in for the launcher tests: each export appends its name to the file named by
// VELMORA_PLUGIN_CALLS. Built once whole and once without PLC_Uninitialize.

#include <cstdio>
#include <cstdlib>

namespace {

void Record(const char* name)
{
    const char* path = std::getenv("VELMORA_PLUGIN_CALLS");
    if (!path) {
        return;
    }
    if (std::FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%s\n", name);
        std::fclose(file);
    }
}

} // namespace

extern "C" {
__attribute__((visibility("default"))) void PLC_Initialize()
{
    Record("PLC_Initialize");
}
__attribute__((visibility("default"))) void PLC_Launch()
{
    Record("PLC_Launch");
}
#ifndef WITHOUT_UNINITIALIZE
__attribute__((visibility("default"))) void PLC_Uninitialize()
{
    Record("PLC_Uninitialize");
}
#endif
}
