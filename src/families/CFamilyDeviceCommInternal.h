#pragma once
// Shared by the sources of the family classes: the shape of a family operation.

#include "device/CDeviceCommInternal.h"
#include "families/CFamilyDeviceComm.h"

namespace TWSystem {

template <typename F>
uint32_t CFamilyDeviceComm::FamilyOperation(uint32_t familyTag, F&& body, uint32_t exceptionCode)
{
    if (!HasFamilyTag(this, familyTag)) {
        return kDevInvalidObject;
    }
    return Guarded(false, [&]() -> uint32_t {
        try {
            return body();
        } catch (...) {
            return exceptionCode;
        }
    });
}

} // namespace TWSystem
