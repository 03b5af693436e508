/*
 * Copies each transport through its base reference and checks that the copy has the same type and
 * shares one reference-counted implementation, and that an invalid front still copies.
 */
#include "transport/TransportCopy.h"

#include "support/FakeHidDevice.h"
#include "transport/CIPComm.h"
#include "transport/CModemComm.h"
#include "transport/CSerialComm.h"

#include <gtest/gtest.h>

using namespace TWTools;

TEST(TransportCopy, CopiesEachFrontByItsTypeAndSharesTheImplementation)
{
    CIPComm ip;
    CModemComm modem;
    auto state = std::make_shared<FakeHidState>();
    CHidComm hid(std::make_unique<FakeHidDevice>(state), u"hid", FakeHidTiming(state));
    IIOAbstract* transports[] = {&ip, &modem, &hid};
    for (IIOAbstract* transport : transports) {
        std::unique_ptr<IIOAbstract> copy = CopyTransportByType(*transport);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetType(), transport->GetType());
        // Read from the original, the count goes from 1 to 2 only if the copy joined its
        // implementation; a deep copy would leave it at 1.
        EXPECT_EQ(transport->GetRefCount(), 2u);
        copy.reset();
        EXPECT_EQ(transport->GetRefCount(), 1u);
    }

    // An invalid serial front copies into an invalid one.
    CSerialComm serial;
    std::unique_ptr<IIOAbstract> copy = CopyTransportByType(serial);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->IsValid());
    // The invalid copy can still be called: Write reports an error code.
    EXPECT_EQ(copy->Write(CByteBuffer(), 0), 0x81000011u);
}
