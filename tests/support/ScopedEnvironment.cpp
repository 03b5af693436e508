#include "support/ScopedEnvironment.h"

#include <cstdlib>
#include <ctime>

ScopedEnvironment::ScopedEnvironment(const char* name, const std::string& value) : m_name(name)
{
    if (const char* old = std::getenv(name)) {
        m_previous = old;
    }
    setenv(name, value.c_str(), 1);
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
