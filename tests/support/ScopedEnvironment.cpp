/*
 * Changes or, for a null value, removes an environment variable and restores its former state on
 * destruction.
 */
#include "support/ScopedEnvironment.h"

#include <cstdlib>
#include <ctime>

ScopedEnvironment::ScopedEnvironment(const char* name, const char* value) : m_name(name)
{
    if (const char* old = std::getenv(name)) {
        // Copied, because setenv may invalidate the pointer from getenv.
        m_previous = old;
    }
    if (value) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
    // Makes a changed TZ take effect.
    tzset();
}

ScopedEnvironment::~ScopedEnvironment()
{
    if (m_previous) {
        setenv(m_name.c_str(), m_previous->c_str(), 1);
    } else {
        unsetenv(m_name.c_str());
    }
    tzset();
}
