/*
 * Answers three separate questions about the running process from Linux itself, using a raw system
 * call, the /proc/self/exe link and a walk over the loaded ELF objects. Nothing is kept between
 * calls.
 */
#include "platform/ProcessInfo.h"

#include <link.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

uint32_t CurrentThreadId()
{
    return static_cast<uint32_t>(::syscall(SYS_gettid));
}

std::filesystem::path ProgramPath(std::error_code& error)
{
    return std::filesystem::read_symlink("/proc/self/exe", error);
}

bool FindLoadedObject(const void* address, bool& isProgram, std::string& name)
{
    struct Search
    {
        uintptr_t address;
        int index = 0;
        int found = -1;
        std::string name;
    } search{reinterpret_cast<uintptr_t>(address), 0, -1, {}};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& segment = info->dlpi_phdr[i];
                // Segment addresses are relative to the load base: base 0x7000, p_vaddr 0x1000 and
                // p_memsz 0x200 cover 0x8000 up to, but not including, 0x8200.
                const uintptr_t start = info->dlpi_addr + segment.p_vaddr;
                if (segment.p_type == PT_LOAD && s->address >= start && s->address < start + segment.p_memsz) {
                    s->found = s->index;
                    s->name = info->dlpi_name ? info->dlpi_name : "";
                    // A nonzero return ends the walk with index still at the matching object.
                    return 1;
                }
            }
            ++s->index;
            return 0;
        },
        &search);
    // The first object of the list is the program itself.
    isProgram = search.found == 0;
    name = search.name;
    return search.found >= 0;
}

} // namespace platform
