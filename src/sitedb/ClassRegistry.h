#pragma once
// The serialisable classes that archives may name in a class description, with their schema numbers.

#include "sitedb/CObject.h"

#include <span>
#include <string_view>

// Every registered class, in registration order.
std::span<const CRuntimeClass> GetRegisteredClasses();
// The class of that exact name; null when none is registered under it.
const CRuntimeClass* FindRuntimeClass(std::string_view className);
// The class of that name, which must be registered (used by the classes for their own record).
const CRuntimeClass& RuntimeClassNamed(std::string_view className);
