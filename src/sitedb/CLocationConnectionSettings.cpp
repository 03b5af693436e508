/*
 * Stores and loads one connection record of the older file and copies its settings into a
 * CConnectionParams. Serialize handles both directions through the archive, with one fixed field
 * order that the storing and loading halves must share. ConvertTo then works on the loaded fields
 * and touches neither the archive nor this record.
 */
#include "sitedb/CLocationConnectionSettings.h"

#include "sitedb/CArchive.h"
#include "sitedb/CConnectionParams.h"
#include "sitedb/ClassRegistry.h"

const CRuntimeClass& CLocationConnectionSettings::GetRuntimeClass() const
{
    return RuntimeClassNamed("CLocationConnectionSettings");
}

void CLocationConnectionSettings::Serialize(CArchive& archive)
{
    if (archive.IsStoring()) {
        archive.WriteWord(kVersion);
        archive.WriteString(name);
        archive.WriteDWord(connectionMethod);
        archive.WriteWord(deviceAddress);
        archive.WriteWord(retryCount);
        // Eleven double words in file order; the pointer list in the loading half must name the
        // same fields in the same order, or values land in the wrong members.
        for (uint32_t value : {transmissionDelay, serialPort, transmissionModeIndex, baudIndex, dataBitsIndex,
                               parityIndex, stopBitsIndex, dtr, rts, reserved1, reserved2}) {
            archive.WriteDWord(value);
        }
        archive.WriteString(ipAddress);
        archive.WriteWord(ipPort);
        archive.WriteDWord(reserved3);
        archive.WriteString(idText);
        return;
    }
    version = archive.ReadWord();
    name = archive.ReadString();
    connectionMethod = archive.ReadDWord();
    deviceAddress = archive.ReadWord();
    retryCount = archive.ReadWord();
    for (uint32_t* value :
         {&transmissionDelay, &serialPort, &transmissionModeIndex, &baudIndex, &dataBitsIndex, &parityIndex,
          &stopBitsIndex, &dtr, &rts, &reserved1, &reserved2}) {
        *value = archive.ReadDWord();
    }
    ipAddress = archive.ReadString();
    ipPort = archive.ReadWord();
    reserved3 = archive.ReadDWord();
    // A version 1 record ends before the id text, so reading it there would consume bytes of
    // whatever follows; idText then keeps its earlier value.
    if (version >= 2) {
        idText = archive.ReadString();
    }
}

// The version and the three reserved values have no counterpart here and are dropped.
void CLocationConnectionSettings::ConvertTo(CConnectionParams& connection) const
{
    connection.defaultConnection = 0;
    connection.idText = idText;
    connection.name = name;
    connection.connectionMethod = connectionMethod;
    connection.deviceAddress = deviceAddress;
    connection.retryCount = retryCount;
    connection.transmissionDelay = transmissionDelay;
    connection.serialPort = serialPort;
    connection.baudIndex = baudIndex;
    connection.dataBitsIndex = dataBitsIndex;
    connection.parityIndex = parityIndex;
    connection.stopBitsIndex = stopBitsIndex;
    connection.dtr = dtr;
    connection.rts = rts;
    connection.transmissionModeIndex = transmissionModeIndex;
    connection.ipAddress = ipAddress;
    connection.ipPort = ipPort;
    connection.maxPacketSize = 1024;
}
