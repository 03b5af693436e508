#pragma once
// The base of every class stored in an archive, and the run-time class record through which an
// archive names and creates objects (the registry of the known classes is ClassRegistry.h).

#include <cstdint>
#include <memory>

class CArchive;
class CObject;

struct CRuntimeClass
{
    const char* className;
    uint16_t schema;
    // A versionable class accepts any stored schema; any other must find exactly its own.
    bool versionable;
    std::unique_ptr<CObject> (*create)();
};

class CObject
{
public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass& GetRuntimeClass() const = 0;
    // Writes or reads the object's own fields; throws CArchiveException on damaged input.
    virtual void Serialize(CArchive& archive) = 0;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};
