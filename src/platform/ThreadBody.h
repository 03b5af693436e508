#pragma once
// Thread bodies must never let an exception out: it would end the whole program. RunCatching runs a
// body and hands what escaped it to the thread, which reports it and does its own clean-up.

#include <exception>
#include <string>

namespace platform {

// True when the body returned; false with a description of what it threw otherwise.
template <typename Body> bool RunCatching(Body&& body, std::string& failure) noexcept
{
    try {
        body();
        return true;
    } catch (const std::exception& error) {
        try {
            failure = error.what();
        } catch (...) {
        }
    } catch (...) {
        try {
            failure = "unknown exception";
        } catch (...) {
        }
    }
    return false;
}

} // namespace platform
