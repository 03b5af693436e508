/*
 * Turns a transport known only by its interface into a separately owned front of the same class,
 * choosing the copy constructor from the reported type.
 */
#include "transport/TransportCopy.h"

#include "transport/CHidComm.h"
#include "transport/CIPComm.h"
#include "transport/CModemComm.h"
#include "transport/CSerialComm.h"

#include <new>

namespace TWTools {

namespace {

// Null covers both a cast that gave nothing and memory running out, so callers cannot tell the two
// apart.
template <typename Front> std::unique_ptr<IIOAbstract> CopyOf(Front* front)
{
    if (!front) {
        return nullptr;
    }
    try {
        return std::make_unique<Front>(*front);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

std::unique_ptr<IIOAbstract> CopyTransportByType(IIOAbstract& transport)
{
    switch (transport.GetType()) {
    case kTransportTypeSerial:
        return CopyOf(transport.AsSerial());
    case kTransportTypeModem:
        return CopyOf(transport.AsModem());
    case kTransportTypeIP:
        return CopyOf(transport.AsIP());
    case kTransportTypeHid:
        return CopyOf(transport.AsHid());
    default:
        return nullptr;
    }
}

} // namespace TWTools
