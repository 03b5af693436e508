#pragma once
// Where wizard records get the connected instrument's supported log file types. The layer that owns
// the connection installs a source; without one, nothing is read and the lists stay empty.

#include "device/CDeviceCache.h"
#include "foundation/CDynArray.h"

class ISupportedFileTypesSource
{
public:
    virtual ~ISupportedFileTypesSource() = default;
    // False when no instrument is connected or the list cannot be read; may block on the instrument.
    virtual bool ReadSupportedFileTypes(CDynArray<SupportedFileType_s>& fileTypes) = 0;
};

// Installs a source (not owned; null removes it) and returns the previous one.
ISupportedFileTypesSource* SetSupportedFileTypesSource(ISupportedFileTypesSource* source);
ISupportedFileTypesSource* GetSupportedFileTypesSource();
