#pragma once
// What the program asks the system about itself: the calling thread's id, the program file and the
// loaded object that holds an address.

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

namespace platform {

// The kernel's id of the calling thread (as the trace headers show it).
uint32_t CurrentThreadId();

// The running program's file; empty with error set when the system does not tell.
std::filesystem::path ProgramPath(std::error_code& error);

// The loaded object whose segments hold the address: isProgram for the program itself, else its file
// name in name. False when no loaded object holds it.
bool FindLoadedObject(const void* address, bool& isProgram, std::string& name);

} // namespace platform
