#include "sitedb/ClassRegistry.h"

#include "sitedb/CConnectionHeader.h"
#include "sitedb/CConnectionParams.h"
#include "sitedb/CLocationConnectionSettings.h"

#include <array>
#include <cstdlib>

namespace {

template <class T>
std::unique_ptr<CObject> Create()
{
    return std::make_unique<T>();
}

constexpr bool kFixed = false;
constexpr bool kVersionable = true;

// Registration order and schema numbers of every class that an archive may name.
const std::array kClasses = {
    CRuntimeClass{"CConnectionParams", 2, kFixed, &Create<CConnectionParams>},
    CRuntimeClass{"CLocationConnectionSettings", 1, kFixed, &Create<CLocationConnectionSettings>},
    CRuntimeClass{"CConnectionHeader", 2, kFixed, &Create<CConnectionHeader>},
};

} // namespace

std::span<const CRuntimeClass> GetRegisteredClasses()
{
    return kClasses;
}

const CRuntimeClass* FindRuntimeClass(std::string_view className)
{
    for (const CRuntimeClass& entry : kClasses) {
        if (className == entry.className) {
            return &entry;
        }
    }
    return nullptr;
}

const CRuntimeClass& RuntimeClassNamed(std::string_view className)
{
    const CRuntimeClass* entry = FindRuntimeClass(className);
    if (!entry) {
        std::abort(); // a class of this layer that is missing from the table: a build fault
    }
    return *entry;
}
