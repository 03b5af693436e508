#pragma once
// The Modbus channel's copy of the transport it is given: GetType, the matching cast, then the copy
// constructor of that front class. The copy shares the implementation (one reference more).

#include "transport/IIOAbstract.h"

#include <memory>

namespace TWTools {

// Null for a transport of another type or one whose cast gives nothing.
std::unique_ptr<IIOAbstract> CopyTransportByType(IIOAbstract& transport);

} // namespace TWTools
