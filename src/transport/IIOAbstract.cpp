/*
 * Supplies the defaults a transport inherits: an empty name and null casts, so a front overrides
 * only its own cast.
 */
#include "transport/IIOAbstract.h"

namespace TWTools {

CWideString IIOAbstract::GetName() const
{
    return CWideString();
}

CSerialComm* IIOAbstract::AsSerial()
{
    return nullptr;
}

CModemComm* IIOAbstract::AsModem()
{
    return nullptr;
}

CIPComm* IIOAbstract::AsIP()
{
    return nullptr;
}

CHidComm* IIOAbstract::AsHid()
{
    return nullptr;
}

} // namespace TWTools
